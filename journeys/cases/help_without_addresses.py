"""The Help menu on a home where no address is set: each web page says which setting it needs, and
Help Topics hands an installed help page to the desktop's opener."""

import os
import re

from harness import a11y

# The desktop's opener for this journey: it writes down what it was asked to open.
OPENER = """#!/bin/sh
printf '%s\\n' "$1" >> "$HOME/opened.txt"
"""


def opened(j):
    try:
        with open(j.path("opened.txt"), encoding="utf-8") as f:
            return f.read().split()
    except FileNotFoundError:
        return []


def run(j):
    opener = j.path("opener")
    with open(opener, "w", encoding="utf-8") as f:
        f.write(OPENER)
    os.chmod(opener, 0o755)
    zeva = j.start("ZEVA", env={"QX_OPENER": opener})
    with j.step("a fresh home: the getting-started box is declined"):
        main = zeva.window()
        j.wait(lambda: len(zeva.windows()) >= 2, "the getting-started box")
        j.key("Escape")
        j.wait(lambda: len(zeva.windows()) == 1, "the getting-started box to close")

    with j.step("Help > ZEVA FAQ says no address is set for it, and which setting holds it"):
        main.activate()
        j.key("alt+h")
        j.key("Down")
        j.key("Return")
        a11y.find("ZEVA", name=re.compile(r"No address is set for the ZEVA FAQ"))
        a11y.find("ZEVA", name=re.compile(r'It is the setting "Maker"'))
        j.key("Return")
        j.wait(lambda: len(zeva.windows()) == 1, "the box to close")

    with j.step("Help > Report a Bug says no address is set for bug reports"):
        main.activate()
        j.key("alt+h")
        j.key("b")
        a11y.find("ZEVA", name=re.compile(r"No address is set for bug reports"))
        j.key("Return")
        j.wait(lambda: len(zeva.windows()) == 1, "the box to close")

    with j.step("Help > Help Topics opens an installed help page, with no word of missing help"):
        main.activate()
        j.key("alt+h")
        j.key("h")
        pages = j.wait(lambda: opened(j), "the opener to be asked for a page")
        page = pages[0][len("file://"):] if pages[0].startswith("file://") else pages[0]
        j.check(os.path.isfile(page.split("#", 1)[0]), f"the page {pages[0]} is no installed file")
        j.check_equal(len(zeva.windows()), 1, "windows of ZEVA (a box about missing help?)")
