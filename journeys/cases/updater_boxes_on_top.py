"""Patchpilot's boxes come up above its always-on-top window, owned by it, and stay above it when it is clicked."""

def run(j):
    pp = j.start("Patchpilot")
    with j.step("the updater's window is always on top and its first question comes up"):
        j.wait(lambda: len(pp.windows()) >= 2, "the updater's window and its question")
        main = pp.windows()[0]
        j.check("ABOVE" in main.states(), f"the updater's states {main.states()}")

    with j.step("the question is owned by the updater's window and stacked above it"):
        box = pp.windows()[-1]
        j.check(box.id != main.id, "the question is the updater's window")
        j.check_equal(box.transient_for(), main.id, "the question's WM_TRANSIENT_FOR")
        j.check_equal(box.title(), main.title(), "the question's title (its caption)")
        j.check("ABOVE" in box.states(), f"the question's states {box.states()}")

    with j.step("a click on the updater's window leaves the question on top"):
        main.click(0.5, 0.9)
        j.check_equal(pp.windows()[-1].id, box.id, "the window on top")
