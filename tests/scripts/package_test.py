#!/usr/bin/python3
"""package_test.py VAEL_DLL VAEL_HOST_EXE: the release zip that scripts/package.py makes
from this build, as a renderer user unpacks it: its files in order in one folder named after
the zip, the DLL and the program byte for byte as built, the sums, Windows texts, the same
bytes from a second run, and vael-host.exe rendering a preview under Wine from the unpacked
folder with the vael.dll beside it. Runs inside scripts/wine-session.sh, as the win32 tests
do, with Debian's Python, which scripts/setup.sh installs with what package.py needs.
"""
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
DLL = HOST = None  # the build's files, from the command line
FILES = ["vael.dll", "vael-host.exe", "README.txt", "LICENSE", "SHA256SUMS"]
# What a renderer user must find in README.txt: the settings by their dialog labels, the
# sections on installing, the string, the shared set and the promises, and vael-host.exe.
README_MUST_SAY = ["Installing", '"X Scale [L/R]"', '"Y Scale [F/B]"', '"Z Scale [U/D] "',
                   '"Threshold [0.0-1.0]"', '"Sharpeness[0.0-1.0]"', '"Color"',
                   "The parameter string", "# 1.00 1.00 1.00 0.20 0.80 120.00 128.00 128.00",
                   "One parameter set for all materials", "What the plug-in promises",
                   "vael-host.exe preview", "MIT licence"]
# What belongs to building in this repository, and Markdown that plain text must not show.
README_MUST_NOT_SAY = ["scripts/", "build/", "docs/", "`", "](", "|---"]


def file_version(dll_bytes):
    """The FileVersion string of the DLL's version block: the version the DLL states itself."""
    key = "FileVersion\0".encode("utf-16-le")
    at = dll_bytes.index(key) + len(key)
    at += (4 - at % 4) % 4  # the value starts on a 32-bit boundary
    end = at
    while dll_bytes[end:end + 2] != b"\0\0":
        end += 2
    return dll_bytes[at:end].decode("utf-16-le")


def pack(out_dir):
    run = subprocess.run([sys.executable, str(ROOT / "scripts" / "package.py"), str(DLL), str(HOST),
                          str(out_dir)], capture_output=True, text=True, timeout=120, check=True)
    return run.stdout


class ReleasePackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        scratch = pathlib.Path(cls.scratch.name)
        cls.printed = pack(scratch / "first")
        pack(scratch / "second")
        cls.zips = [sorted((scratch / run).iterdir()) for run in ("first", "second")]
        unpacked = scratch / "unpacked"
        with zipfile.ZipFile(cls.zips[0][0]) as archive:
            cls.entries = archive.infolist()
            archive.extractall(unpacked)
        cls.folder = cls.zips[0][0].stem
        cls.unpacked = unpacked / cls.folder

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_one_zip_named_for_the_version_the_dll_states(self):
        self.assertEqual(len(self.zips[0]), 1, self.zips[0])
        zip_path = self.zips[0][0]
        version = file_version(DLL.read_bytes())
        self.assertEqual(zip_path.name, f"vael-{version}-win32.zip")
        data = zip_path.read_bytes()
        self.assertIn(f"{zip_path}: {len(data)} bytes, SHA-256 ", self.printed)

    def test_two_runs_give_the_same_bytes(self):
        self.assertEqual(self.zips[0][0].read_bytes(), self.zips[1][0].read_bytes())

    def test_files_in_one_folder_named_after_the_zip_in_fixed_order_with_one_fixed_time(self):
        self.assertEqual([entry.filename for entry in self.entries],
                         [f"{self.folder}/{name}" for name in FILES])
        for entry in self.entries:
            self.assertEqual(entry.date_time, (1980, 1, 1, 0, 0, 0), entry.filename)

    def test_dll_and_program_are_the_builds_byte_for_byte(self):
        self.assertEqual((self.unpacked / "vael.dll").read_bytes(), DLL.read_bytes())
        self.assertEqual((self.unpacked / "vael-host.exe").read_bytes(), HOST.read_bytes())

    def test_sums_check_out_with_sha256sum(self):
        sums = (self.unpacked / "SHA256SUMS").read_text()
        self.assertEqual(re.findall(r"^[0-9a-f]{64}  (\S+)$", sums, re.MULTILINE), FILES[:-1])
        check = subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"],
                               cwd=self.unpacked, capture_output=True, text=True, timeout=60)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_texts_are_plain_ascii_with_windows_line_ends(self):
        for name in ("README.txt", "LICENSE"):
            data = (self.unpacked / name).read_bytes()
            self.assertTrue(data.isascii(), name)
            self.assertTrue(data.endswith(b"\r\n"), name)
            self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), name)
            self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), name)
        licence = (ROOT / "LICENSE").read_bytes().replace(b"\n", b"\r\n")
        self.assertEqual((self.unpacked / "LICENSE").read_bytes(), licence)

    def test_readme_tells_a_renderer_user_what_the_readme_does_and_nothing_of_building(self):
        readme = (self.unpacked / "README.txt").read_text()
        for text in README_MUST_SAY:
            self.assertIn(text, readme)
        for text in README_MUST_NOT_SAY:
            self.assertEqual([line for line in readme.splitlines() if text in line], [], text)

    def test_host_previews_from_the_unpacked_folder_with_the_dll_beside_it(self):
        # The output goes to a file, not a pipe: a Wine process that the program starts (the
        # desktop) may inherit it and outlive the program.
        log_path = self.unpacked.parent / "preview.log"
        with open(log_path, "w") as log:
            run = subprocess.run([str(ROOT / "scripts" / "wine-run.sh"), "vael-host.exe",
                                  "preview", "--size", "64x48", "--out", "preview.png"],
                                 cwd=self.unpacked, stdout=log, stderr=subprocess.STDOUT,
                                 timeout=120)
        output = log_path.read_text()
        self.assertEqual(run.returncode, 0, output)
        changed = re.search(r"([0-9]+) changed", output)
        self.assertIsNotNone(changed, output)
        self.assertGreater(int(changed.group(1)), 0, output)
        png = (self.unpacked / "preview.png").read_bytes()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", png[16:24]), (64, 48))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: package_test.py VAEL_DLL VAEL_HOST_EXE")
    DLL, HOST = (pathlib.Path(argument).resolve() for argument in sys.argv[1:])
    unittest.main(argv=sys.argv[:1], verbosity=2)
