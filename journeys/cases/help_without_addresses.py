"""The Help menu's web pages on a home where no address is set: each says which setting it needs."""

import re

from harness import a11y


def run(j):
    zeva = j.start("ZEVA")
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
