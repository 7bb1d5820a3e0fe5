"""Maximised with its own caption button, a main window fills the work area and its button puts it
back; Fetchdesk, which keeps its show state, comes back maximised at the next start."""

import re

from harness import a11y


def maximise(j, app, main):
    with j.step(f"{app}'s Maximize button fills the work area"):
        j.click_node(a11y.find(app, role="push button", name="Maximize"))
        j.wait(lambda: main.geometry() == j.x.work_area(),
               f"{app}'s main window to fill the work area {j.x.work_area()} (it is at {main.geometry()})")


def run(j):
    zeva = j.start("ZEVA")
    main = zeva.window(re.compile(r".*Untitled.*"))
    with j.step("the getting-started box is declined"):
        zeva.window("Getting Started")
        j.key("Escape")
        j.wait(lambda: len(zeva.windows()) == 1, "the getting-started box to close")
    normal = main.geometry()
    maximise(j, "ZEVA", main)
    with j.step("the same button puts ZEVA's main window back where it was"):
        j.click_node(a11y.find("ZEVA", role="push button", name=re.compile("Maximize|Restore")))
        j.wait(lambda: main.geometry() == normal, f"the main window back at {normal} (it is at {main.geometry()})")

    desk = j.start("Fetchdesk")
    main = desk.window(re.compile(r".*Fetch Desk.*"))
    maximise(j, "Fetchdesk", main)
    with j.step("Fetchdesk ends maximised and starts again"):
        main.close_by_wm()
        j.check_equal(desk.wait_exit(), 0, "the exit code")
        desk = j.start("Fetchdesk")
        main = desk.window(re.compile(r".*Fetch Desk.*"))
    with j.step("Fetchdesk's main window comes back maximised"):
        j.wait(lambda: main.geometry() == j.x.work_area(),
               f"the main window to fill the work area {j.x.work_area()} (it is at {main.geometry()})")
