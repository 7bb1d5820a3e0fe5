"""Pop-ups show where the pointer is: a tool bar button's tip appears below the pointer resting on
it, in the tip's colours, and goes when the pointer leaves; the tip takes no keyboard from the main
window; the navigation tree's label under the pointer keeps its text."""

from harness import a11y

TIP_BACK = (255, 255, 225)  # the desktop's tip background


def tip_below(img, x, y):
    """Whether a tip's background covers part of the strip just below the pointer at (x, y)."""
    return img.share((x - 4, y + 14, 40, 30), lambda p: p == TIP_BACK) > 0.2


def run(j):
    zeva = j.start("ZEVA")
    with j.step("ZEVA starts; Escape declines the getting-started box"):
        main = zeva.window()
        box = zeva.window(exclude={main})
        box.activate()
        j.key("Escape")
        j.wait_gone(box)
        main.activate()

    with j.step("the pointer resting on the tool bar's Open button shows its tip below the pointer"):
        button = a11y.find("ZEVA", role="push button", name="Open Portfolio File")
        x, y = button.center()
        j.x.move_pointer(x - 3, y - 3)
        j.x.move_pointer(x, y)
        j.wait_pixels(lambda img: tip_below(img, x, y), "the tip's background just below the pointer", limit=20)

    with j.step("the main window keeps the keyboard while the tip shows"):
        j.check_equal(j.active(), main, "the active window")

    with j.step("the pointer leaving the bar takes the tip away"):
        mx, my, mw, mh = main.geometry()
        j.x.move_pointer(mx + mw // 2, my + mh // 2)
        j.wait_pixels(lambda img: not tip_below(img, x, y), "the tip to go", limit=20)

    with j.step("the navigation tree's label under the pointer keeps its text"):
        item = a11y.find("ZEVA", role="table cell", name="Reports")
        ix, iy, iw, ih = item.extents()
        j.x.move_pointer(ix + iw // 2, iy + ih // 2)
        j.x.move_pointer(ix + iw // 2 + 1, iy + ih // 2)

        def dark_text(img):
            return img.share((ix, iy, iw, ih), lambda p: sum(p) < 200, step=1) > 0.03
        j.wait_pixels(dark_text, "the label's text under the pointer", limit=10)
