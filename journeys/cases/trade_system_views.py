"""A trained prediction file opened from the command line: the trade system's output, details and
graph views and the summation open on it, each made by its server from the investment the program
registered."""

import os
import shutil
import time

from harness import a11y, registry

LIMIT = 600

# The views by group and item, the order a user would look at them.
VIEWS = [
    ("Trade System", "System Output"),
    ("Trade System", "System Details"),
    ("Trade System", "Trade System Graph"),
    ("ZEVA", "Summation"),
]


def make_trained_file(j):
    """A file made and trained one generation by the program's own file run (the core's test program,
    offscreen, on the S&P 500's history) in the home's documents; returns its path."""
    folder = j.path("Documents", "trained")
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(j.source("testdata", "prices", "SP500.csv"), os.path.join(folder, "SP500.csv"))
    maker = j.spawn("file-run", [j.bin("appcore_tests"), "--gtest_filter=ZEVAFileRun.Stage"],
                    env={"ZEVA_FILE_RUN_STAGE": "make:" + folder, "ZEVA_TEST_GENERATION_LIMIT": "1",
                         "QT_QPA_PLATFORM": "offscreen"})
    j.check_equal(maker.wait_exit(limit=300), 0, "the file run's exit code")
    path = os.path.join(folder, "made.zvn")
    data = j.wait_file(path, lambda b: len(b) > 1000, "the trained file", limit=10)
    j.check(data.startswith(b"ZEVAFile\0"), "the trained file is no prediction file")
    return path


def tree_item(j, group, name):
    """The navigation tree's item under a group, the group opened so that the item shows."""
    pressed = [0.0]

    def look():
        node = a11y.find("ZEVA", role="table cell", name=group, limit=10)
        item = next((c for c in node.children() if c.name == name), None)
        if item and node.has("expanded") and item.extents()[2] > 0:
            return item
        # The servers fill the tree again while the file finishes opening, which closes a group
        # opened before: its button is pressed again, a few seconds apart, until the item shows.
        if time.monotonic() - pressed[0] > 3:
            x, y, _, h = node.extents()
            j.click(x - 30, y + h // 2)
            pressed[0] = time.monotonic()
        return None
    return j.wait(look, f"{group} > {name} to show", limit=60)


def run(j):
    with j.step("a trained file is made"):
        path = make_trained_file(j)

    with j.step("the program is put offline, so that an opened file asks for no fundamental data"):
        zeva = j.start("ZEVA")
        zeva.window()
        j.wait(lambda: len(zeva.windows()) >= 2, "the getting-started box")
        j.key("Escape")
        j.wait(lambda: len(zeva.windows()) == 1, "the getting-started box to close")
        j.click_node(a11y.find("ZEVA", role="push button", name="Work Offline"))
        j.wait(lambda: registry.read(j.home, r"Software\Quarvex Tech\Globals", "OfflineMode") == 1,
               "the offline mode in the settings")
        zeva.windows()[0].activate()
        j.key("alt+f")
        j.key("x")
        j.check_equal(zeva.wait_exit(), 0, "the exit code")

    zeva = j.start("ZEVA", path)
    with j.step("the file opens from the command line, with no message"):
        main = zeva.window()
        j.wait(lambda: "made.zvn" in main.title(), "the file's name in the title")
        j.check_equal(len(zeva.windows()), 1, "windows of ZEVA")
        main.activate()

    for group, name in VIEWS:
        with j.step(f"{group} > {name} opens: its item is chosen and stays, and no error is shown"):
            item = tree_item(j, group, name)
            j.click_node(item)
            j.wait(lambda: item.has("selected"), f"{name} to be chosen", limit=20)
            # A view its server cannot make loses its item and says so in a box of its own.
            j.check_equal(len(zeva.windows()), 1, "windows of ZEVA")
            node = a11y.find("ZEVA", role="table cell", name=group, limit=10)
            j.check(any(c.name == name for c in node.children()), f"{name} left the tree")
            j.screenshot(name.lower().replace(" ", "-"))
