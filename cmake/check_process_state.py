#!/usr/bin/env python3
"""Fails when a writable object with static storage is defined in more than one binary the programs
load together (the programs, the shared libraries, the servers and controls), unless the allow-list
names it as per-module by design.

A static library linked into several modules gives each module a hidden copy of its globals. For
module state that is intended; for a table that one module fills and another reads it is a fault that
no test linking everything into one program can show.

    check_process_state.py --build-dir <dir> --allow <file> [binary...]

Without binaries the programs in bin/, the libraries in lib/ and the modules in lib/zeva/ are read.
The allow-list holds one regular expression a line, matched against the whole demangled name;
"skip <file name>" leaves out a module that no program loads; '#' starts a comment line.
"""
import argparse
import collections
import glob
import os
import re
import subprocess
import sys

PROGRAMS = ("ZEVA", "Fetchdesk", "Patchpilot")
# Sections of writable data: what a module can change at run time.
WRITABLE = {".data", ".bss", ".tdata", ".tbss"}
# objdump -t: address, seven flag characters, section, tab, size, name.
# What the compiler, the linker and the C runtime put into every module.
RUNTIME = re.compile(r"__dso_handle|__TMC_END__|completed\.\d+|DW\.ref\..*|__cpu_model|__cpu_features2")
LINE = re.compile(r"^[0-9a-f]+ (.{7}) (\S+)\t[0-9a-f]+\s+(?:\.hidden )?(.*)$")


def writable_objects(path):
    out = subprocess.run(["objdump", "-t", "-C", path], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        m = LINE.match(line)
        if m and m.group(1)[6] == "O" and m.group(2) in WRITABLE and not RUNTIME.fullmatch(m.group(3).strip()):
            found[m.group(3).strip()] = m.group(2)
    return found


def read_allow(path):
    patterns, skipped = [], set()
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("skip "):
                skipped.add(line[5:].strip())
                continue
            try:
                patterns.append((re.compile(line), f"{path}:{number}"))
            except re.error as e:
                sys.exit(f"{path}:{number}: not a regular expression: {e}")
    return patterns, skipped


def loaded_binaries(build_dir, skipped):
    files = [os.path.join(build_dir, "bin", p) for p in PROGRAMS]
    files += sorted(glob.glob(os.path.join(build_dir, "lib", "*.so")))
    files += sorted(glob.glob(os.path.join(build_dir, "lib", "zeva", "*.so")))
    return [f for f in files if os.path.basename(f) not in skipped]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir")
    parser.add_argument("--allow", required=True)
    parser.add_argument("binaries", nargs="*")
    args = parser.parse_args()
    patterns, skipped = read_allow(args.allow)
    binaries = args.binaries or loaded_binaries(args.build_dir, skipped)
    missing = [b for b in binaries if not os.path.isfile(b)]
    if missing or len(binaries) < 2:
        sys.exit("not built: " + (", ".join(missing) or "fewer than two binaries"))

    where = collections.defaultdict(list)
    for binary in binaries:
        for name in writable_objects(binary):
            where[name].append(os.path.basename(binary))
    used = set()
    faults = []
    for name, owners in sorted(where.items()):
        # The programs are never loaded together: a copy counts twice only when a library or a
        # module has one too.
        if len([o for o in owners if o not in PROGRAMS]) + any(o in PROGRAMS for o in owners) < 2:
            continue
        allowed = next((origin for rx, origin in patterns if rx.fullmatch(name)), None)
        if allowed:
            used.add(allowed)
        else:
            faults.append((name, owners))

    for _, origin in patterns:
        if origin not in used:
            print(f"note: {origin} allows nothing any more")
    for name, owners in faults:
        print(f"defined in {len(owners)} binaries: {name}\n    {' '.join(sorted(owners))}")
    if faults:
        print(f"{len(faults)} objects exist once per module; make each one per process "
              "(platform/core/ProcessObject.h) or, when per-module by design, allow it in " + args.allow)
        return 1
    print(f"{len(binaries)} binaries: every object two of them define is allowed per module")
    return 0


if __name__ == "__main__":
    sys.exit(main())
