"""A new user declines the getting-started box: it comes up once, on top, and never again."""

from harness import registry


def run(j):
    zeva = j.start("ZEVA")
    with j.step("a fresh home shows the main window and the getting-started box above it"):
        main = zeva.window()
        box = j.wait(lambda: len(zeva.windows()) >= 2 and zeva.windows()[-1], "a second window of ZEVA")
        j.check(box != main or len(zeva.windows()) >= 2, "no getting-started box")
        bx, by, bw, bh = box.geometry()
        mx, my, mw, mh = zeva.windows()[0].geometry()
        j.check(bw < mw and bh < mh, f"the box ({bw}x{bh}) is not smaller than the main window ({mw}x{mh})")
        j.check(mx <= bx and my <= by and bx + bw <= mx + mw and by + bh <= my + mh,
                f"the box {box.geometry()} is not over the main window {zeva.windows()[0].geometry()}")

    with j.step("Escape cancels the box; the main window stays and takes the keys"):
        j.key("Escape")
        j.wait(lambda: len(zeva.windows()) == 1, "the getting-started box to close")
        j.check(zeva.running(), "ZEVA ended when the box was cancelled")

    with j.step("File > Exit through the keyboard ends the program cleanly"):
        main = zeva.windows()[0]
        main.activate()
        j.key("alt+f")
        j.key("x")
        code = zeva.wait_exit()
        j.check_equal(code, 0, "the exit code")
        j.check_equal(registry.read(j.home, r"Software\Quarvex Tech\ZEVA\Settings", "NewUser"), 0,
                      "NewUser after the box was declined")

    with j.step("the second start shows no getting-started box"):
        again = j.start("ZEVA")
        main = again.window()
        # A start that is not a new user's counts itself where the first start armed the box.
        j.wait(lambda: registry.read(j.home, r"Software\Quarvex Tech\ZEVA\Settings", "StartCount") == 1,
               "the second start to count itself")
        j.check_equal(len(again.windows()), 1, "windows of ZEVA on the second start")
