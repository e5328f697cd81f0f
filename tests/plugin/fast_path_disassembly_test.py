#!/usr/bin/python3
"""fast_path_disassembly_test.py VAEL_DLL: the machine code that _ExternalTextureProcedure runs
for the usual samples reads and writes no floating-point control register. Followed from the
export through every jump but into no call (the samplers and the general path are calls), the
code holds none of the instructions that touch MXCSR or the x87 control word; the general path
that the calls reach does touch MXCSR, which shows that the walk sees such instructions.
"""
import re
import shutil
import subprocess
import sys
import unittest

DLL = None  # from the command line
OBJDUMP = shutil.which("i686-w64-mingw32-objdump") or "i686-w64-mingw32-objdump"
CONTROL_REGISTER = {"stmxcsr", "ldmxcsr", "fnstcw", "fstcw", "fldcw", "fnstenv", "fstenv",
                    "fldenv", "fxsave", "fxrstor", "fnsave", "frstor"}
EXPORT = "_ExternalTextureProcedure"
LINE = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$")
DIRECT_TARGET = re.compile(r"^0x([0-9a-f]+)\b")


def disassembly(dll):
    """Every instruction of the DLL by address: (mnemonic, operands, next address)."""
    text = subprocess.run([OBJDUMP, "-d", "--no-show-raw-insn", dll], check=True,
                          capture_output=True, text=True).stdout
    listed = []
    for line in text.splitlines():
        match = LINE.match(line)
        if match:
            listed.append((int(match.group(1), 16), match.group(2), match.group(3).strip()))
    return {address: (mnemonic, operands, listed[i + 1][0] if i + 1 < len(listed) else None)
            for i, (address, mnemonic, operands) in enumerate(listed)}


def export_address(dll, name):
    headers = subprocess.run([OBJDUMP, "-p", dll], check=True, capture_output=True,
                             text=True).stdout
    base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", headers, re.M).group(1), 16)
    rvas = re.findall(r"^\s*\[\s*(\d+)\] \+base\[\s*\d+\]\s+([0-9a-f]+) Export RVA", headers, re.M)
    names = re.findall(r"^\s*\[\s*(\d+)\] (\S+)$",
                       headers.split("[Ordinal/Name Pointer] Table", 1)[1], re.M)
    ordinal = next(index for index, exported in names if exported == name)
    return base + int(dict(rvas)[ordinal], 16)


def walk(code, start):
    """The instructions reached from start through jumps and fall-throughs, and the direct
    calls made from them."""
    reached, calls, pending = set(), set(), [start]
    while pending:
        address = pending.pop()
        while address is not None and address not in reached:
            reached.add(address)
            mnemonic, operands, following = code[address]
            target = DIRECT_TARGET.match(operands)
            if mnemonic.startswith("call"):
                if target:
                    calls.add(int(target.group(1), 16))
            elif mnemonic.startswith("j"):
                if not target:
                    raise AssertionError(f"an indirect jump at {address:x} cannot be followed")
                pending.append(int(target.group(1), 16))
                if mnemonic.startswith("jmp"):
                    break
            elif mnemonic.startswith("ret"):
                break
            address = following
    return reached, calls


class FastPath(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.code = disassembly(DLL)
        cls.reached, cls.calls = walk(cls.code, export_address(DLL, EXPORT))

    def mnemonics(self, addresses):
        return {self.code[address][0] for address in addresses}

    def test_the_entry_points_own_code_touches_no_control_register(self):
        touching = sorted(f"{address:x}: {self.code[address][0]}" for address in self.reached
                          if self.code[address][0] in CONTROL_REGISTER)
        self.assertEqual(touching, [], "control-register instructions on the fast path")

    def test_the_general_path_it_calls_reads_mxcsr(self):
        beyond = set()
        for call in self.calls:
            beyond |= walk(self.code, call)[0]
        self.assertIn("stmxcsr", self.mnemonics(beyond))


if __name__ == "__main__":
    DLL = sys.argv.pop(1)
    unittest.main()
