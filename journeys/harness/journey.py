"""A journey: one run of the programs on a desktop of its own, in steps. A step may carry the
mark of an open issue whose fault makes it fail today; the mark is strict: a marked step that
passes fails the journey, so the issue that mends the fault removes the mark."""

import contextlib
import os
import re
import shutil
import subprocess
import time
import traceback

from . import a11y
from .desktop import Desktop, make_root
from .waiting import JourneyError, OutOfTime, wait_for, LIMIT
from .x11 import X, Window

# The open issues a mark may name, by tag.
ISSUES = {
    "D2": "issue 148: the window layer on a real desktop",
    "D3": "issue 154: a new user's first prediction file",
    "D4": "issue 149: portfolio, tools and options",
    "D5": "issue 150: Fetchdesk, Patchpilot, files, help and error report",
    "D6": "issue 155: one process-wide state",
}

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def build_dir():
    return os.path.abspath(os.environ.get("ZEVA_BUILD_DIR") or os.path.join(SOURCE_DIR, "build"))


class ExpectedFailure(Exception):
    """A marked step failed as its mark says: the journey ends there."""


class Program:
    """A program the journey started."""

    def __init__(self, journey, name, process):
        self.j = journey
        self.name = name
        self.process = process

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.running()

    def windows(self):
        """Its managed top-level windows, bottom to top."""
        return [w for w in self.j.windows() if w.pid() == self.pid]

    def window(self, title=None, limit=LIMIT, new=False, exclude=()):
        """Waits for one of its top-level windows whose title matches (a pattern, searched; or a
        string, equal); the topmost such."""
        pattern = title if title is None or hasattr(title, "search") else re.compile("^" + re.escape(title) + "$")

        def look():
            if not self.running():
                raise JourneyError(f"{self.name} ended (code {self.process.returncode()})")
            for w in reversed(self.windows()):
                if w in exclude:
                    continue
                if pattern is None or pattern.search(w.title()):
                    return w
            return None
        return wait_for(look, limit, f"a window of {self.name} titled {getattr(pattern, 'pattern', None)!r}")

    def wait_exit(self, limit=LIMIT):
        return self.process.wait_exit(limit)

    def output(self):
        return self.process.output()

    def stop(self):
        self.process.stop()

    def accessible(self, limit=LIMIT):
        return a11y.application(self.name, limit)


class Journey:
    """What a journey's `run(j)` works with."""

    def __init__(self, name, log_dir):
        self.name = name
        self.log_dir = log_dir
        self.build_dir = build_dir()
        self.source_dir = SOURCE_DIR
        self.root = make_root(name)
        self.desktop = None
        self.x = None
        self.steps = []            # (title, outcome, detail)
        self.kept = []             # paths kept for a person to look at
        self._shots = 0

    # ---- places ---------------------------------------------------------------------------

    @property
    def home(self):
        return self.desktop.home

    def bin(self, program):
        path = os.path.join(self.build_dir, "bin", program)
        if not os.access(path, os.X_OK):
            raise JourneyError(f"{path} is not built")
        return path

    def source(self, *parts):
        return os.path.join(self.source_dir, *parts)

    def path(self, *parts):
        """A path in the journey's home folder."""
        return os.path.join(self.home, *parts)

    def copy_in(self, src, *dest_parts):
        dest = self.path(*dest_parts)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        shutil.copyfile(src, dest)
        return dest

    # ---- life -----------------------------------------------------------------------------

    def start_desktop(self):
        self.desktop = Desktop(self.root, self.log_dir).start()
        os.environ.update(self.desktop.env)
        os.environ.pop("NO_AT_BRIDGE", None)
        self.x = X(self.desktop.env)

    def stop(self):
        if self.desktop:
            self.desktop.stop()
        if not os.environ.get("JOURNEYS_KEEP_HOME"):
            shutil.rmtree(self.root, ignore_errors=True)

    def start(self, program, *args, env=None, name=None):
        """Starts bin/<program> with the journey's home; `name` is its accessible application's
        name (the program's name unless told)."""
        p = self.desktop.spawn(program, [self.bin(program), *map(str, args)], env=env)
        return Program(self, name or program, p)

    def spawn(self, name, argv, env=None):
        """Starts a helper (a server, a tool) on the journey's desktop; it ends with the journey."""
        return self.desktop.spawn(name, argv, env=env)

    # ---- steps and checks -----------------------------------------------------------------

    @contextlib.contextmanager
    def step(self, title, xfail=None, keep_going=False):
        """A step of the journey. `xfail` = "D<n>: what fails": the step is expected to fail on
        that open issue's fault; the journey then ends there as an expected failure, or, with
        `keep_going`, goes on with its next step (for a fault that leaves the programs in a state
        the next steps can use). A marked step that passes fails the journey."""
        if xfail is not None:
            tag = xfail.split(":", 1)[0].strip()
            if tag not in ISSUES or ":" not in xfail:
                raise JourneyError(f"the mark {xfail!r} names no open issue ({', '.join(ISSUES)})")
        started = time.monotonic()
        print(f"[{self.name}] step: {title}" + (f" (expected to fail: {xfail})" if xfail else ""), flush=True)
        try:
            yield
        except ExpectedFailure:
            raise
        except (Exception, OutOfTime) as e:  # noqa: BLE001 - every failure of a step is reported the same way
            detail = f"{type(e).__name__}: {e}" if not isinstance(e, JourneyError) else str(e)
            took = time.monotonic() - started
            if xfail is not None and not isinstance(e, OutOfTime):
                self.steps.append((title, "expected failure", f"{xfail} -- {detail}"))
                print(f"[{self.name}] expected failure after {took:.1f} s: {detail}", flush=True)
                self.keep_evidence(f"expected-{len(self.steps)}")
                if keep_going:
                    return
                raise ExpectedFailure(xfail) from e
            self.steps.append((title, "FAILED", detail))
            print(f"[{self.name}] FAILED after {took:.1f} s: {detail}", flush=True)
            print(traceback.format_exc(), flush=True)
            self.keep_evidence(f"failure-{len(self.steps)}")
            raise
        took = time.monotonic() - started
        if xfail is not None:
            msg = (f"passed, but it is marked expected-to-fail ({xfail}); the fault is mended: remove the mark")
            self.steps.append((title, "UNEXPECTED PASS", msg))
            print(f"[{self.name}] UNEXPECTED PASS after {took:.1f} s: {msg}", flush=True)
            raise JourneyError(f"step {title!r} {msg}")
        self.steps.append((title, "passed", ""))
        print(f"[{self.name}] passed in {took:.1f} s", flush=True)

    def expected_failures(self):
        return [s for s in self.steps if s[1] == "expected failure"]

    def check(self, condition, message):
        if not condition:
            raise JourneyError(message)

    def check_equal(self, actual, expected, what):
        if actual != expected:
            raise JourneyError(f"{what}: expected {expected!r}, got {actual!r}")

    def wait(self, condition, what, limit=LIMIT):
        return wait_for(condition, limit, what)

    # ---- the desktop ----------------------------------------------------------------------

    def windows(self):
        """Every managed top-level window, bottom to top."""
        return [Window(self.x, w) for w in self.x.client_list(stacking=True)]

    def active(self):
        wid = self.x.active_window()
        return Window(self.x, wid) if wid else None

    def wait_active(self, title, limit=LIMIT):
        """Waits until the active window's title matches (pattern searched, or string equal)."""
        pattern = title if hasattr(title, "search") else re.compile("^" + re.escape(title) + "$")

        def look():
            w = self.active()
            return w if w and pattern.search(w.title()) else None
        return wait_for(look, limit, f"the active window to be titled {pattern.pattern!r} "
                        f"(it is {self.active()!r})")

    def wait_gone(self, window, limit=LIMIT):
        wait_for(lambda: not window.exists(), limit, f"{window!r} to close")

    def key(self, *keys):
        self.x.key(*keys)

    def type(self, text, delay_ms=40):
        self.x.type(text, delay_ms)

    def click(self, x, y, button=1, repeat=1):
        self.x.click(x, y, button, repeat)

    def click_node(self, node, button=1):
        x, y = node.center()
        self.x.click(x, y, button)

    def grab(self):
        return self.x.grab()

    def wait_pixels(self, predicate, what, limit=LIMIT):
        """Waits until predicate(image) holds for a fresh screenshot."""
        return wait_for(lambda: predicate(self.x.grab()), limit, what)

    def wait_file(self, path, predicate=None, what=None, limit=LIMIT):
        """Waits until the file exists (and predicate(bytes) holds); returns its bytes."""
        def look():
            if not os.path.isfile(path):
                return None
            with open(path, "rb") as f:
                data = f.read()
            return data if predicate is None or predicate(data) else None
        return wait_for(look, limit, what or f"the file {path}")

    # ---- the clipboard ------------------------------------------------------------------

    def set_clipboard(self, text):
        """Puts text on the CLIPBOARD selection (xclip serves it until another owner takes it)."""
        # xclip stays behind to serve the selection: its output must not be waited for.
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], env=self.desktop.env, input=text.encode(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=LIMIT, check=True)

    def clipboard(self):
        r = self.desktop.run(["xclip", "-o", "-selection", "clipboard"], check=False)
        return r.stdout if r.returncode == 0 else None

    def copy_field(self, multiline=False):
        """What the focused edit holds, as a person would learn it: select all of it with the
        keyboard and copy it (Ctrl+C) to the clipboard, which is read. The clipboard is set to a
        marker first, so an edit that copies nothing reads as None."""
        marker = "\x01nothing copied\x01"
        self.set_clipboard(marker)
        self.wait(lambda: self.clipboard() == marker, "the clipboard to hold the marker")
        if multiline:
            self.key("ctrl+Home", "ctrl+shift+End", "ctrl+c")
        else:
            self.key("End", "shift+Home", "ctrl+c")
        try:
            return self.wait(lambda: (lambda c: c if c not in (None, marker) else None)(self.clipboard()),
                             "the edit's text on the clipboard", limit=10)
        except JourneyError:
            return None

    # ---- evidence -------------------------------------------------------------------------

    def screenshot(self, label):
        self._shots += 1
        path = os.path.join(self.log_dir, f"{self._shots:02d}-{label}.png")
        self.x.screenshot(path)
        return path

    def keep_evidence(self, label):
        """The screenshot, the X windows and the accessibility tree of this moment, in the log
        folder; their paths are printed. The quick ones come first, and the tree is read for a
        bounded time, so a program that hangs still leaves the screenshot and the windows."""
        if not self.x:
            return
        kept = []
        try:
            kept.append(self.screenshot(label))
        except Exception as e:  # noqa: BLE001
            print(f"[{self.name}] no screenshot: {e}", flush=True)
            self._shots += 1
        wins = os.path.join(self.log_dir, f"{self._shots:02d}-{label}-windows.txt")
        with open(wins, "w", encoding="utf-8") as f:
            try:
                for w in self.windows():
                    try:
                        f.write(f"0x{w.id:x} {w.title()!r} pid={w.pid()} geometry={w.geometry()} "
                                f"transient_for={w.transient_for() and hex(w.transient_for())} "
                                f"states={sorted(w.states())}\n")
                    except Exception as e:  # noqa: BLE001
                        f.write(f"0x{w.id:x} unreadable: {e}\n")
                f.write("\n" + self.x.tool("xwininfo", "-root", "-tree", check=False))
            except Exception as e:  # noqa: BLE001 - the X server itself may be gone
                f.write(f"(the windows could not be read: {e})\n")
        kept.append(wins)
        tree = os.path.join(self.log_dir, f"{self._shots:02d}-{label}-accessibility.txt")
        with open(tree, "w", encoding="utf-8") as f:
            f.write(a11y.dump_all() + "\n")
        kept.append(tree)
        self.kept.extend(kept)
        for p in kept:
            print(f"[{self.name}] kept {p}", flush=True)
