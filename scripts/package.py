#!/usr/bin/python3
"""package.py VAEL_DLL VAEL_HOST_EXE OUT_DIR: packs a built vael.dll into the release a renderer
user takes, OUT_DIR/vael-VERSION-win32.zip (VERSION from resources/version.h), and prints its
path, size and SHA-256; scripts/package.sh builds first and calls this. The zip holds one folder
named after it, vael-VERSION-win32/, with the DLL and vael-host.exe as built, README.txt,
LICENSE and SHA256SUMS, with one fixed time in a fixed order, so one commit always gives the
same bytes.

README.txt is made here from README.md, which stays the only copy of the text: everything
before "For developers", less what concerns building in this repository, as plain text with
Windows line ends. Left out are pictures; paragraphs, list items and tables that name the
repository's folders (scripts/, build/, docs/, tests/, .ci/); and shell blocks other than those
that only run the stand-in renderer, which become command-prompt lines (scripts/vael-host turns
into vael-host.exe, a trailing backslash into a caret), together with a paragraph that only
leads into a block left out. Debian's markdown-it-py parses the README (hence Debian's Python
in the first line); the plain text is written here, since no small library writes it.
"""
import hashlib
import pathlib
import re
import sys
import textwrap
import zipfile

from markdown_it import MarkdownIt
from markdown_it.tree import SyntaxTreeNode

ROOT = pathlib.Path(__file__).resolve().parent.parent
WIDTH = 78
# The earliest time a zip entry can carry: no file's own time reaches the archive.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
REPOSITORY_PATH = re.compile(r"(?<![\w.])(scripts|build|docs|tests|\.ci)/")
PLAIN_CHARACTERS = {"\u00d7": "x", "\u2013": "-", "\u2014": "--", "\u2019": "'",
                    "\u201c": '"', "\u201d": '"', "\u2026": "..."}


def version():
    header = (ROOT / "resources" / "version.h").read_text()
    found = re.search(r'^#define VAEL_VERSION "([^"]+)"$', header, re.MULTILINE)
    if not found:
        sys.exit("package: no VAEL_VERSION in resources/version.h")
    return found.group(1)


def source(node):
    """The Markdown a block was written with, to see whether it names the repository."""
    return "\n".join(part.content for part in node.walk() if part.type in ("inline", "fence"))


def ascii_text(text):
    for fancy, simple in PLAIN_CHARACTERS.items():
        text = text.replace(fancy, simple)
    if not text.isascii():
        sys.exit(f"package: README text that has no plain form: {text!r}")
    return text


def inline_text(node):
    parts = []
    for child in node.children:
        if child.type in ("text", "code_inline"):
            parts.append(child.content)
        elif child.type in ("softbreak", "hardbreak"):
            parts.append(" ")
        elif child.type == "link":
            parts.append(f"{inline_text(child)} ({child.attrs['href']})")
        elif child.type != "image":  # emphasis: its words, plainly
            parts.append(inline_text(child))
    return ascii_text("".join(parts))


def wrap(text, first_indent="", later_indent=""):
    return textwrap.fill(text, WIDTH, initial_indent=first_indent, subsequent_indent=later_indent,
                         break_long_words=False, break_on_hyphens=False)


def list_text(node):
    lines = []
    for number, item in enumerate(node.children, start=1):
        if REPOSITORY_PATH.search(source(item)):
            continue
        marker = f"{number}. " if node.type == "ordered_list" else "- "
        text = " ".join(inline_text(part.children[0]) for part in item.children)
        lines.append(wrap(text, marker, " " * len(marker)))
    return "\n".join(lines)


def table_text(node):
    """Each row as its first cell, then the others as "Heading: cell" beneath it."""
    rows = [[inline_text(cell.children[0]) for cell in row.children]
            for part in node.children for row in part.children]
    records = []
    for row in rows[1:]:
        lines = [wrap(row[0])]
        lines += [wrap(f"{name}: {cell}", "    ", "      ")
                  for name, cell in zip(rows[0][1:], row[1:]) if cell]
        records.append("\n".join(lines))
    return "\n\n".join(records)


def windows_commands(node):
    """A code block's lines for a command prompt, or None where it is not for a release's user."""
    lines = node.content.rstrip("\n").split("\n")
    if node.info == "sh":
        lines = [re.sub(r" \\$", " ^", line.replace("scripts/vael-host", "vael-host.exe"))
                 for line in lines]
        if any(REPOSITORY_PATH.search(line) or "$" in line for line in lines):
            return None
    return "\n".join("    " + ascii_text(line) for line in lines)


def readme_text(markdown, release_version):
    root = SyntaxTreeNode(MarkdownIt("commonmark").enable("table").parse(markdown))
    out = []
    leads_in = False  # the last paragraph kept ends with a colon
    for node in root.children:
        text = None
        if node.type == "heading":
            title = inline_text(node.children[0])
            if title == "For developers":
                break
            if node.tag == "h1":
                title = f"{title} {release_version}"
            text = title + "\n" + ("=" if node.tag == "h1" else "-") * len(title)
        elif node.type in ("fence", "code_block"):
            text = windows_commands(node)
            if text is None and leads_in:
                out.pop()
        elif REPOSITORY_PATH.search(source(node)):
            pass
        elif node.type == "paragraph":
            text = wrap(inline_text(node.children[0])) or None  # a picture alone leaves nothing
        elif node.type in ("bullet_list", "ordered_list"):
            text = list_text(node)
        elif node.type == "table":
            text = table_text(node)
        if text:
            out.append(text)
        leads_in = bool(text) and node.type == "paragraph" and text.endswith(":")
    return "\r\n".join("\n\n".join(out).split("\n")) + "\r\n"


def pack(dll, host, out_dir):
    release_version = version()
    readme = readme_text((ROOT / "README.md").read_text(encoding="utf-8"), release_version)
    licence = (ROOT / "LICENSE").read_text().replace("\n", "\r\n")
    files = [
        ("vael.dll", dll.read_bytes()),
        ("vael-host.exe", host.read_bytes()),
        ("README.txt", readme.encode("ascii")),
        ("LICENSE", licence.encode("ascii")),
    ]
    sums = "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n" for name, data in files)
    files.append(("SHA256SUMS", sums.encode("ascii")))

    out_dir.mkdir(parents=True, exist_ok=True)
    folder = f"vael-{release_version}-win32"
    path = out_dir / f"{folder}.zip"
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in files:
            entry = zipfile.ZipInfo(f"{folder}/{name}", date_time=FIXED_TIME)
            entry.create_system = 3  # Unix, so that unpacking there gives readable files
            entry.external_attr = 0o100644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data, compresslevel=9)
    return path


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: package.py VAEL_DLL VAEL_HOST_EXE OUT_DIR")
    path = pack(*(pathlib.Path(argument) for argument in sys.argv[1:]))
    data = path.read_bytes()
    print(f"{path}: {len(data)} bytes, SHA-256 {hashlib.sha256(data).hexdigest()}")


if __name__ == "__main__":
    main()
