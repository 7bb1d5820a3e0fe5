#!/usr/bin/env python3
"""The process-state check over small binaries built here: it names an object two loaded binaries
each define, and lets through constants, allowed names and copies only the programs hold."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "check_process_state.py")
CC = os.environ.get("CC", "cc")

# A writable table and a constant each module compiled from this source holds.
SOURCE = """
static int table[16];
static const int limits[4] = {1, 2, 3, 4};
int *Table(void) { return table; }
const int *Limits(void) { return limits; }
"""


class ProcessStateCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.src = os.path.join(self.dir.name, "state.c")
        with open(self.src, "w") as f:
            f.write(SOURCE)

    def build(self, name, shared=True):
        path = os.path.join(self.dir.name, name)
        cmd = [CC, "-O0", "-fPIC", self.src, "-o", path]
        cmd += ["-shared"] if shared else ["-x", "c", "-", "-x", "none"]
        main = "int main(void) { return 0; }\n"
        subprocess.run(cmd, input=None if shared else main, text=True, check=True)
        return path

    def check(self, binaries, allow=""):
        allow_file = os.path.join(self.dir.name, "allow.txt")
        with open(allow_file, "w") as f:
            f.write(allow)
        return subprocess.run([sys.executable, CHECK, "--allow", allow_file] + binaries, capture_output=True,
                              text=True)

    def test_cases(self):
        cases = [
            # (binaries, allow-list, fails, names the table)
            (["A.so", "B.so"], "", True, True),
            (["A.so", "B.so"], "# per module by design\ntable\n", False, False),
            (["A.so", "B.so"], "tab\n", True, True),  # a pattern matches the whole name only
            (["ZEVA", "Fetchdesk"], "", False, False),  # two programs never share a process
            (["ZEVA", "A.so"], "", True, True),
        ]
        for names, allow, fails, named in cases:
            with self.subTest(names=names, allow=allow):
                binaries = [self.build(n, shared=n.endswith(".so")) for n in names]
                r = self.check(binaries, allow)
                self.assertEqual(r.returncode != 0, fails, r.stdout + r.stderr)
                self.assertEqual("defined in 2 binaries: table" in r.stdout, named, r.stdout)
                # A constant is read-only in every module: never a fault.
                self.assertNotIn("limits", r.stdout)

    def test_a_binary_not_built_fails(self):
        a = self.build("A.so")
        r = self.check([a, os.path.join(self.dir.name, "B.so")])
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("not built", r.stdout + r.stderr)


if __name__ == "__main__":
    unittest.main()
