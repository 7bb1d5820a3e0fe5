"""A dialog's caption is painted, with its title, in the first picture the desktop shows of it."""

import re

from harness import is_black


def caption_painted(img, window):
    """The caption band (the top 18 pixels between the frame's edges) is painted: nothing black
    but the title's few pixels, and more than one colour (the title on the band)."""
    x, y, w, _ = window.geometry()
    band = (x + 6, y + 4, w - 12, 14)
    return img.share(band, lambda p: not is_black(p)) > 0.8 and len(img.colours(band)) > 2


def first_picture(j, window):
    """The first picture in which the desktop shows the window's drawing: the window is mapped
    before its first drawing reaches the screen, and until then its body is still black."""
    def drawn():
        img = j.grab()
        x, y, w, h = window.geometry()
        body = (x + 8, y + 24, max(w - 16, 1), max(h - 32, 1))
        return img if img.share(body, lambda p: not is_black(p)) > 0.2 else None
    return j.wait(drawn, f"the first drawing of {window!r} on the screen", limit=10)


def run(j):
    zeva = j.start("ZEVA")
    with j.step("the getting-started box's caption is painted when it first shows"):
        main = zeva.window(re.compile(r".*Untitled.*"))
        box = zeva.window("Getting Started")
        # The first picture with the box's drawing, not one after a later repaint.
        img = first_picture(j, box)
        j.check(caption_painted(img, box), "the box's caption band is black or blank when it first shows")
    with j.step("Enter opens the wizard, whose caption is painted when it first shows"):
        box.activate()
        j.key("Return")
        j.wait_gone(box)
        wizard = zeva.window(exclude={main})
        img = first_picture(j, wizard)
        j.check(caption_painted(img, wizard), "the wizard's caption band is black or blank when it first shows")
