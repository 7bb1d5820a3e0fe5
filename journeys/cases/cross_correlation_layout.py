"""The Cross Correlation tool in a 640 x 480 main window and maximised: Auto Find stays under
Browse 2, beside the lag slider, and covers neither; with two files (the second separated by
semicolons) the lag slider's thumb is dragged to a lag and the pair is analysed there; the lag is
shown whole in its own box right of the slider, up to the longest, "+15 Day(s)"."""

import re
from collections import Counter

from cases import _portfolio as pf

LIMIT = 600


def overlaps(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def face(img, rect):
    """The commonest colour of rect (x, y, w, h): the face behind a label's text."""
    x, y, w, h = rect
    return Counter(img.pixel(xx, yy) for yy in range(y, y + h) for xx in range(x, x + w)).most_common(1)[0][0]


def ink(img, rect, behind):
    """The pixels of rect in another colour than behind."""
    x, y, w, h = rect
    return [(xx, yy) for yy in range(y, y + h) for xx in range(x, x + w) if img.pixel(xx, yy) != behind]


def box_of_lag(lag):
    return next(n for n in pf.showing("label", re.compile(r"Day\(s\)$")) if n.name == lag).extents()


def check_layout(j, what):
    auto = pf.a11y.find("ZEVA", role="push button", name="Auto Find").extents()
    browse2 = pf.a11y.find("ZEVA", role="push button", name="Browse 2").extents()
    browse1 = pf.a11y.find("ZEVA", role="push button", name="Browse 1").extents()
    j.check(not overlaps(auto, browse2), f"{what}: Auto Find {auto} covers Browse 2 {browse2}")
    j.check(not overlaps(auto, browse1), f"{what}: Auto Find {auto} covers Browse 1 {browse1}")
    j.check(auto[1] >= browse2[1] + browse2[3], f"{what}: Auto Find {auto} is under Browse 2 {browse2}")
    j.check(auto[1] - (browse2[1] + browse2[3]) < 40, f"{what}: Auto Find {auto} stays by Browse 2 "
            f"{browse2}")


def run(j):
    # The analysis needs 600 bars the two files share, and more for a lag.
    pf.write_data_file(j, "ttrc.csv", 51.95, bars=800)
    semi = pf.write_data_file(j, "semi.csv", 180.0, bars=800)
    with open(semi) as f:
        text = f.read().replace(",", ";")
    with open(semi, "w") as f:
        f.write(text)
    with j.step("the tool opens from the Tools menu"):
        zeva, main = pf.start_declined(j)
        main.activate()
        before = set(zeva.windows())
        j.key("alt+o")
        j.wait(lambda: set(zeva.windows()) - before, "the Tools menu to open")
        # The menu opens on its first item; Cross Correlation is its tenth.
        j.key(*(["Down"] * 9), "Return")
        pf.a11y.find("ZEVA", role="push button", name="Auto Find")

    with j.step("at the main window's first size, 640 x 480"):
        j.check_equal(main.geometry()[2:], (640, 480), "the main window's size")
        check_layout(j, "640 x 480")

    with j.step("two data files are browsed, the second one separated by semicolons"):
        for button, name in (("Browse 1", "ttrc.csv"), ("Browse 2", "semi.csv")):
            before = set(zeva.windows())
            j.click_node(pf.a11y.find("ZEVA", role="push button", name=button))
            if button == "Browse 1":
                # The first browse ever tells how a whole folder is analysed, once.
                hint = j.wait(lambda: next(iter(set(zeva.windows()) - before), None), "the browsing hint")
                j.wait_active(hint.title())
                pf.a11y.find("ZEVA", role="label", name=re.compile(r"Shift-6"))
                j.key("Return")
                j.wait_gone(hint)
            dialog = zeva.window("Open", exclude=before)
            j.wait_active("Open")
            # A click on the main window, which the dialog disables, leaves the keyboard with it.
            j.click_node(pf.a11y.find("ZEVA", role="push button", name="Browse 2"))
            j.wait_active("Open")
            j.type(j.path("Documents", "Data", name))
            j.key("Return")
            j.wait_gone(dialog)
        j.wait(lambda: pf.a11y.find("ZEVA", role="push button", name="Auto Find").has("enabled"),
               "Auto Find enabled for the two files")

    with j.step("maximised"):
        for extra in zeva.windows()[1:]:
            extra.close_by_wm()
            j.wait_gone(extra)
        main.wm_state("add", "maximized_vert", "maximized_horz")
        wx, wy, ww, wh = j.x.work_area()
        main.wait_geometry(lambda g: g == (wx, wy, ww, wh), "the main window to fill the work area")
        j.wait(lambda: pf.a11y.find("ZEVA", role="push button", name="Browse 2").extents()[0] > 900,
               "the tool to follow the new size")
        check_layout(j, "maximised")

    with j.step("the lag slider's thumb, dragged, sets the lag the pair is analysed at"):
        slider = pf.a11y.find("ZEVA", role="slider")
        x, y, w, h = slider.extents()
        # The lag runs from -15 to +15 days; the thumb starts in the middle, at 0, and is let go
        # four fifths along, at +9 (give or take the thumb's own half width).
        j.x.drag(x + w // 2, y + h // 2, x + w * 4 // 5, y + h // 2)
        lag = j.wait(lambda: next((n.name for n in pf.showing("label", re.compile(r"Day\(s\)$"))
                                   if n.name != "+0 Day(s)"), None), "the lag shown to change")
        m = re.fullmatch(r"\+(\d+) Day\(s\)", lag)
        j.check(m is not None and 8 <= int(m.group(1)) <= 10, f"the lag after the drag: {lag}")
        # The lag is shown in its own box to the right of the slider; the label before it keeps its word.
        j.check(box_of_lag(lag)[0] > slider.extents()[0] + slider.extents()[2] - 5,
                f"the lag {lag} at {box_of_lag(lag)}, right of the slider {slider.extents()}")
        j.check(any(n.has("showing") for n in pf.a11y.application("ZEVA").find_all("label", "Offset")),
                "the label \"Offset\" before the slider")
        # The lag is drawn whole: its last letters end short of the label's right edge (a font too
        # large for the box cut it to "+10 Da").
        box = box_of_lag(lag)
        img = j.wait_pixels(lambda img: img if ink(img, box, face(img, box)) else None, "the lag label painted")
        bx, by, bw, bh = box
        cut = ink(img, (bx + bw - 3, by, 3, bh), face(img, box))
        j.check(not cut, f"the lag {lag} runs to the right edge of its label {box} ({len(cut)} pixels there)")
        # The verdict is the analysis at that lag.
        verdict = j.wait(lambda: next((n.name for n in pf.showing("label", re.compile("Cross Correlated to"))
                                       if f"by {lag}" in n.name), None),
                         f"the verdict at {lag}")
        j.check("TTRC" in verdict and "SEMI" in verdict, f"the verdict names the two files: {verdict}")

    with j.step("the longest lag, at the slider's right end, is drawn whole"):
        x, y, w, h = slider.extents()
        j.x.drag(x + w * 4 // 5, y + h // 2, x + w + 20, y + h // 2)
        j.wait(lambda: any(n.name == "+15 Day(s)" for n in pf.showing("label", re.compile(r"Day\(s\)$"))),
               "the lag +15 Day(s)")
        box = box_of_lag("+15 Day(s)")
        img = j.wait_pixels(lambda img: img if ink(img, box, face(img, box)) else None, "the lag label painted")
        bx, by, bw, bh = box
        cut = ink(img, (bx + bw - 3, by, 3, bh), face(img, box))
        j.check(not cut, f"the lag +15 Day(s) runs to the right edge of its label {box} ({len(cut)} pixels there)")
