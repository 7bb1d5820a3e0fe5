"""A trained prediction file opened from the command line, looked at and closed: ZEVA ends without
asking to save changes nobody made, and the file is as it was."""

import os
import re
import shutil
import time

from harness import a11y, registry

LIMIT = 600


def make_trained_file(j):
    """A file made and trained one generation by the program's own file run (the core's test
    program, offscreen, on the S&P 500's history) in the home's documents; returns its path."""
    folder = j.path("Documents", "trained")
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(j.source("testdata", "prices", "SP500.csv"), os.path.join(folder, "SP500.csv"))
    maker = j.spawn("file-run", [j.bin("appcore_tests"), "--gtest_filter=ZEVAFileRun.Stage"],
                    env={"ZEVA_FILE_RUN_STAGE": "make:" + folder, "ZEVA_TEST_GENERATION_LIMIT": "1",
                         "QT_QPA_PLATFORM": "offscreen"})
    j.check_equal(maker.wait_exit(limit=300), 0, "the file run's exit code")
    path = os.path.join(folder, "made.zvn")
    j.wait_file(path, lambda b: b.startswith(b"ZEVAFile\0"), "the trained file", limit=10)
    return path


def run(j):
    with j.step("a trained file is made"):
        path = make_trained_file(j)
        with open(path, "rb") as f:
            before = f.read()

    zeva = j.start("ZEVA", path)
    with j.step("ZEVA opens the file given on its command line"):
        main = zeva.window()
        j.wait(lambda: registry.read(j.home, r"Software\Quarvex Tech\ZEVA\Open", "FileName") == path,
               "the file to be the one opened", limit=120)
        # The views are made for the file's investment once it is read: on an offline home its
        # fundamentals view goes, and the program says so.
        a11y.find("ZEVA", name=re.compile("^Fundamental Data unavailable for SP500"), limit=120)
        a11y.find("ZEVA", role="push button", name="OK")
        j.key("Return")
        j.wait(lambda: len(zeva.windows()) == 1, "the message to close")

    with j.step("closed at once, ZEVA ends without asking to save the file"):
        main.close_by_wm()
        asked = [time.monotonic()]

        def press(label, button):
            """Presses the button of a box that shows the label; whether there was one."""
            for app in a11y.applications("ZEVA"):
                for box in app.find_all(role="dialog"):
                    if box.find_all(name=label) and box.has("showing"):
                        found = [b for b in box.find_all(role="push button", name=button) if b.has("showing")]
                        if found:
                            j.click_node(found[0])
                            return True
            return False

        def ended():
            if not zeva.running():
                return True
            asks = [n for app in a11y.applications("ZEVA") for n in app.find_all(name=re.compile("Save changes"))]
            j.check(not asks, "ZEVA asks to save changes to a file only looked at")
            # The portfolio the start made for the file is not kept.
            if press(re.compile("^Save New Portfolio File"), "No"):
                asked[0] = time.monotonic()
            elif len(zeva.windows()) == 1 and time.monotonic() - asked[0] > 15:
                # A close the busy program did not take (no question came) is asked again from
                # File > Exit, as a person would.
                main.activate()
                j.key("alt+f", "x")
                asked[0] = time.monotonic()
            return False
        j.wait(ended, "ZEVA to end", limit=60)
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")
        with open(path, "rb") as f:
            j.check(f.read() == before, "the file changed")
