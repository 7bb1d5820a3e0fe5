"""A text file named .zvn opened from the command line: ZEVA says it is no ZEVA file and whom to
contact, and the file becomes neither the document, its title nor a recent file; File offers no
Save As or Delete for it."""

import os
import re

from harness import a11y, registry


def file_item(name):
    """The File menu's item of that name (the first: the portfolio's submenu has its own)."""
    menu = a11y.find("ZEVA", role="menu item", name="File")
    return next(n for n in menu.children() if n.name == name)


def run(j):
    path = j.path("Documents", "notes.zvn")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("Date,Open,High,Low,Close\n2026-12-28,1,2,0.5,1.5\n")

    zeva = j.start("ZEVA", path)
    with j.step("the box says it is no ZEVA file and names whom to contact"):
        zeva.window()
        a11y.find("ZEVA", name=re.compile(r"This is not an ZEVA File"))
        a11y.find("ZEVA", name=re.compile(r"please contact\s+Customer Support"))
        j.key("Return")

    with j.step("the file is no recent file, not the file to reopen, and still there"):
        main = zeva.window(re.compile("^ZEVA"))
        # The start goes on to the getting-started box of a home without a file.
        j.wait(lambda: len(zeva.windows()) >= 2, "the getting-started box")
        j.check_equal(registry.read(j.home, r"Software\Quarvex Tech\ZEVA\Recent File List", "File1"), None,
                      "the first recent file")
        j.check(registry.read(j.home, r"Software\Quarvex Tech\ZEVA\Open", "FileName") != path,
                "the failed file is the one to open next time")
        j.check(os.path.exists(path), "the file is gone")

    with j.step("File offers neither Save As nor Delete for the file that failed to open"):
        j.key("Escape")
        j.wait(lambda: len(zeva.windows()) == 1, "the getting-started box to close")
        main.activate()
        j.key("alt+f")
        # The items' states are set as the menu opens (Open is never offered while the box was up
        # and is again now).
        j.wait(lambda: a11y.find("ZEVA", role="menu item", name="File").has("selected")
               and file_item("Open...").has("enabled") is not None, "the File menu to open")
        for name in ("Save As...", "Delete"):
            j.check(not file_item(name).has("enabled"), f"File > {name} is enabled")
        j.key("Escape")
        j.check(os.path.exists(path), "the file is gone")

    with j.step("the main window is untitled", xfail="D2: the X title is the program's name, not the caption"):
        j.wait(lambda: main.title() == "ZEVA - Untitled", "the main window's title", limit=20)
