#!/usr/bin/python3
# Stands in for the IQFeed program: appends its arguments, one line per start, to the file it is
# given first, then ends. A test that has already finished has removed the folder: nothing to do.
import sys

try:
    with open(sys.argv[1], "a", encoding="utf-8") as out:
        out.write(" ".join(sys.argv[2:]) + "\n")
except OSError:
    pass
