"""With the skin's own frame switched off, the updater keeps the system's frame and its window menu:
Alt+Space opens the menu, whose last item opens the about box."""

import re

from harness import registry

from cases.keyboard_menus import window_menu_of


def run(j):
    # As the appearance options leave it: the controls and frames drawn by the system.
    registry.preset(j.home, r"Software\Quarvex Tech\QXControls", "UseCustomControls", 0)
    pilot = j.start("Patchpilot")
    with j.step("the failed check's message box is answered with Enter"):
        pilot.window()
        j.wait(lambda: len(pilot.windows()) >= 2, "the updater's message box")
        by_size = sorted(pilot.windows(), key=lambda w: w.geometry()[2] * w.geometry()[3])
        box, pmain = by_size[0], by_size[-1]
        box.activate()
        j.key("Return")
        j.wait_gone(box)

    with j.step("Alt+Space opens the updater's window menu at its top left corner"):
        pmain.activate()
        before = set(pilot.windows())
        j.key("alt+space")
        menu = j.wait(lambda: window_menu_of(pilot, pmain, before), "the updater's window menu", limit=20)

    with j.step("its last item, About AutoUpdater, opens the about box"):
        # The keyboard starts on the first item; Up comes round to the last.
        j.key("Up", "Return")
        j.wait_gone(menu)
        about = pilot.window(re.compile(r"^About( .*)? Program Updater$"))
        about.activate()
        j.key("Return")
        j.wait_gone(about)

    with j.step("Escape cancels the updater, which ends"):
        pmain.activate()
        j.key("Escape")
        j.check_equal(pilot.wait_exit(), 0, "the updater's exit code")
