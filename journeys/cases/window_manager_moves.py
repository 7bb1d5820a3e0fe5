"""Windows moved by the window manager answer clicks where they now are, the main window's new place is kept for the next start, and maximising fills the work area."""

import re
import struct

from harness import registry

NEW_FILE = re.compile(r"\s*New ZEVA File")


def run(j):
    zeva = j.start("ZEVA")
    with j.step("the main window and the getting-started box come up"):
        main = zeva.window(re.compile(r".*Untitled.*"))
        box = zeva.window("Getting Started")

    with j.step("moved by the window manager, the box's OK answers a click at its new place"):
        bx, by, _, _ = box.geometry()
        box.move(bx + 400, by + 250)
        j.wait(lambda: box.geometry()[:2] == (bx + 400, by + 250), "the box at its new place")
        box.click(0.65, -22)  # OK, left of Cancel at the bottom right
        wizard = zeva.window(NEW_FILE)
        j.wait_active(NEW_FILE)

    with j.step("the new-file dialog's Cancel answers"):
        wizard.click(-137, -20)
        j.wait_gone(wizard)

    with j.step("the closing note goes with Enter"):
        j.wait(lambda: len(zeva.windows()) == 2, "the closing note")
        j.key("Return")
        j.wait(lambda: len(zeva.windows()) == 1, "the note to close")

    with j.step("the main window moved by the window manager keeps its place when ZEVA ends"):
        main.move(300, 200)
        j.wait(lambda: main.geometry()[:2] == (300, 200), "the main window at (300, 200)")
        main.activate()
        j.key("alt+f")
        j.key("x")
        j.check_equal(zeva.wait_exit(), 0, "the exit code")
        stored = registry.read(j.home, r"Software\Quarvex Tech\ZEVA\Settings", "MainWndPos")
        j.check(isinstance(stored, bytes) and len(stored) == 44, f"MainWndPos {stored!r}")
        left, top = struct.unpack_from("<ii", stored, 28)
        j.check_equal((left, top), (300, 200), "the stored normal position")

    with j.step("the next start puts the main window there, and maximising fills the work area"):
        again = j.start("ZEVA")
        main = again.window(re.compile(r".*Untitled.*"))
        j.wait(lambda: main.geometry()[:2] == (300, 200), "the main window at its stored place")
        box = again.window("Getting Started")
        box.activate()
        j.key("Escape")
        j.wait(lambda: len(again.windows()) == 1, "the getting-started box to close")
        # Maximised by the window manager, the window keeps the whole work area (it once shrank
        # back to a 1280-pixel desktop of its own).
        main.wm_state("add", "maximized_vert", "maximized_horz")
        j.wait(lambda: main.geometry() == j.x.work_area(), "the main window to fill the work area")
