#!/usr/bin/python3
"""Lists a running program's windows and controls as the accessibility bus (AT-SPI) reports them:
one line per object, indented by depth, with its role, its name in quotes and, on request, its
states and its place on the screen.

    a11y_dump.py [--app ZEVA] [--timeout 60] [--showing] [--states] [--extents] [--depth N]

The program must run on the same session bus with its accessibility on (for a Qt program
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1). The dump waits until the program has a window on the bus,
up to the time-out, and exits 1 when it never shows one.
"""

import argparse
import sys
import time

import pyatspi


def find_app(name, timeout):
    """The program's application object, once it has at least one window; None after the time-out."""
    deadline = time.monotonic() + timeout
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name == name and app.childCount > 0:
                    return app
            except Exception:  # an application leaving the bus while we look
                continue
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.2)  # polling the bus for a condition, bounded by the deadline


def states_of(acc):
    names = []
    try:
        for s in acc.getState().getStates():
            names.append(pyatspi.stateToString(s).replace(" ", "-"))
    except Exception:
        pass
    return names


def extents_of(acc):
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return f"@{e.x},{e.y} {e.width}x{e.height}"
    except Exception:
        return ""


def dump(acc, depth, args, out):
    try:
        role = acc.getRoleName()
        name = acc.name or ""
    except Exception:
        return
    states = states_of(acc)
    if args.showing and depth > 0 and "showing" not in states:
        return
    line = "  " * depth + f'{role} "{name}"'
    if args.states:
        line += " [" + " ".join(sorted(states)) + "]"
    if args.extents:
        line += " " + extents_of(acc)
    out.append(line)
    if args.depth is not None and depth >= args.depth:
        return
    try:
        count = acc.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            dump(child, depth + 1, args, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", default="ZEVA", help="the application's name on the bus")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds to wait for its first window")
    parser.add_argument("--showing", action="store_true", help="only objects on the screen now")
    parser.add_argument("--states", action="store_true", help="each object's states")
    parser.add_argument("--extents", action="store_true", help="each object's place on the screen")
    parser.add_argument("--depth", type=int, default=None, help="how deep to go")
    args = parser.parse_args()
    app = find_app(args.app, args.timeout)
    if app is None:
        print(f"no application {args.app!r} with a window on the accessibility bus", file=sys.stderr)
        return 1
    out = []
    dump(app, 0, args, out)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
