"""The getting-started box's texts fit their boxes: no line is cut off at a box's bottom edge (the
first text's last line once was, under the picture)."""

from collections import Counter

from harness import a11y

FIRST = "Setting up a file is very easy."
SECOND = "Once opened, type in a Stock Symbol"


def face(img, rect):
    """The box's most common colour: the dialog's face behind its text."""
    x, y, w, h = rect
    counts = Counter(img.pixel(xx, yy) for yy in range(y, y + h) for xx in range(x, x + w))
    return counts.most_common(1)[0][0]


def ink(img, rect, behind):
    """The pixels of rect (x, y, w, h) in another colour than the face behind."""
    x, y, w, h = rect
    return [(xx, yy) for yy in range(y, y + h) for xx in range(x, x + w) if img.pixel(xx, yy) != behind]


def run(j):
    zeva = j.start("ZEVA")
    with j.step("the getting-started box shows its two texts"):
        zeva.window("Getting Started")
        texts = [a11y.find("ZEVA", role="label", predicate=lambda n, s=start: n.name.startswith(s))
                 for start in (FIRST, SECOND)]
        boxes = [t.extents() for t in texts]
        j.wait_pixels(lambda img: all(ink(img, box, face(img, box)) for box in boxes) or None, "both texts painted")

    with j.step("each text ends above its box's bottom edge"):
        img = j.grab()
        for box in boxes:
            x, y, w, h = box
            # A line that does not fit is cut by the box: the tops of its letters fill the last rows.
            cut = ink(img, (x, y + h - 2, w, 2), face(img, box))
            j.check(not cut, f"the text in {box} is cut at its bottom edge ({len(cut)} pixels of it there)")
