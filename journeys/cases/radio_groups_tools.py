"""Radio buttons: the Stops & Exits tool's two groups, its time period (Daily/Monthly) and its
position (Long/Short), each keep one checked button of their own, by clicks and by arrow keys."""

from cases import _portfolio as pf

PERIOD = ("Daily Basis", "Monthly Basis")
POSITION = ("Long", "Short")


def checked(names):
    found = {n.name: n for n in pf.showing("radio button")}
    return sorted(name for name in names if name in found and found[name].has("checked"))


def run(j):
    with j.step("the Stops & Exits tool opens from the Tools menu"):
        zeva, main = pf.start_declined(j)
        main.activate()
        before = set(zeva.windows())
        j.key("alt+o")
        j.wait(lambda: set(zeva.windows()) - before, "the Tools menu to open")
        # The menu opens on its first item; Stops & Exits is its seventh.
        j.key(*(["Down"] * 6), "Return")
        pf.a11y.find("ZEVA", role="radio button", name="Monthly Basis")
        pf.a11y.find("ZEVA", role="radio button", name="Short")
        j.wait(lambda: len(checked(PERIOD)) == 1 and len(checked(POSITION)) == 1,
               "one time period and one position checked to begin with")

    for name in ("Monthly Basis", "Short", "Daily Basis", "Long", "Short", "Monthly Basis", "Long"):
        with j.step(f"a click on {name!r} checks it alone in its group and leaves the other group as it was"):
            group, other = (PERIOD, POSITION) if name in PERIOD else (POSITION, PERIOD)
            kept = checked(other)
            j.click_node(pf.showing("radio button", name)[0])
            j.wait(lambda: checked(group) == [name], f"{name!r} alone checked (now: {checked(group)})", limit=20)
            j.check_equal(checked(other), kept, "the other group's checked button")

    for key, want in (("Right", "Short"), ("Right", "Long"), ("Left", "Short"), ("Down", "Long")):
        with j.step(f"{key} moves the position's choice to {want!r} and leaves the period as it was"):
            kept = checked(PERIOD)
            j.key(key)
            j.wait(lambda: checked(POSITION) == [want], f"{want!r} alone checked (now: {checked(POSITION)})",
                   limit=20)
            j.check_equal(checked(PERIOD), kept, "the period's checked button")
