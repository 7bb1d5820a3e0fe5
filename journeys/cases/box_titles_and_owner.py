"""The getting-started box is titled by its own caption and is transient for the main window."""

import re


def run(j):
    zeva = j.start("ZEVA")
    with j.step("the main window and the box carry their own captions as titles"):
        main = zeva.window(re.compile(r".*ZEVA.*"))
        box = zeva.window("Getting Started")
        j.check(main.title() != box.title(), "the main window and the box have one title")
        j.check(re.match(r".*Untitled.*", main.title()) is not None, f"the main window's title {main.title()!r}")

    with j.step("the box is transient for the main window"):
        j.check_equal(box.transient_for(), main.id, "the box's WM_TRANSIENT_FOR")
