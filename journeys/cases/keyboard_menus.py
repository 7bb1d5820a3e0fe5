"""Alt+letter and F10 open the menus of the three programs, Alt+Space a window menu where a window
has one; Escape closes them."""

import re

from harness import a11y, registry


def menu_below(program, main, before, what, min_dx=0, max_dx=60):
    """Waits for a menu window of the program that opens just below the main window's menu bar,
    `min_dx`..`max_dx` pixels right of its left edge; returns it."""
    def look():
        mx, my, _, _ = main.geometry()
        for w in reversed(program.windows()):
            if w in before:
                continue
            x, y, width, height = w.geometry()
            if min_dx <= x - mx <= max_dx and 15 <= y - my <= 90 and width < 400 and height > 40:
                return w
        return None
    # A menu answers a key at once; 20 s is generous even on a loaded machine.
    return program.j.wait(look, what, limit=20)


def window_menu_of(program, window, before):
    """The program's window new since `before` at the window's top left corner, or None."""
    px, py, _, _ = window.geometry()
    for w in program.windows():
        x, y, width, height = w.geometry()
        if w not in before and 0 <= x - px <= 60 and 0 <= y - py <= 60 and width < 300:
            return w
    return None


def first_start_done(j):
    """ZEVA once on this home, the getting-started box declined (Fetchdesk needs a home that the
    main program has set up)."""
    zeva = j.start("ZEVA")
    zeva.window()
    j.wait(lambda: len(zeva.windows()) >= 2, "the getting-started box")
    j.key("Escape")
    j.wait(lambda: len(zeva.windows()) == 1, "the getting-started box to close")
    return zeva


def run(j):
    # The updater first, on the fresh home: its first check fails without a server and says so.
    pilot = j.start("Patchpilot")
    with j.step("Patchpilot: the failed check's message box is answered with Enter"):
        pilot.window()
        j.wait(lambda: len(pilot.windows()) >= 2, "the updater's message box")
        by_size = sorted(pilot.windows(), key=lambda w: w.geometry()[2] * w.geometry()[3])
        box, pmain = by_size[0], by_size[-1]
        box.activate()
        j.key("Return")
        j.wait_gone(box)

    with j.step("Patchpilot: Alt+Space opens no menu on the skinned updater; Escape then cancels it, "
                "which ends"):
        # The skinned frame draws its own caption buttons and takes the window menu's style away,
        # so the key has no menu to open: the Escape after it reaches the updater itself.
        pmain.activate()
        j.key("alt+space", "Escape")
        j.check_equal(pilot.wait_exit(), 0, "the updater's exit code")

    zeva = first_start_done(j)
    main = zeva.windows()[0]

    with j.step("ZEVA: Alt+F opens the File menu under its title; Escape closes it"):
        main.activate()
        before = set(zeva.windows())
        j.key("alt+f")
        menu = menu_below(zeva, main, before, "the File menu", 0, 40)
        j.key("Escape")
        j.wait_gone(menu)

    with j.step("ZEVA: Alt+T opens the Training menu, further right than File's"):
        before = set(zeva.windows())
        j.key("alt+t")
        menu = menu_below(zeva, main, before, "the Training menu", 80, 260)
        # The first Escape closes the menu and leaves the bar selected; the second leaves the bar.
        j.key("Escape", "Escape")
        j.wait_gone(menu)

    with j.step("ZEVA: F10 selects the menu bar; Down opens File's menu", keep_going=True):
        before = set(zeva.windows())
        j.key("F10")
        j.key("Down")
        menu = menu_below(zeva, main, before, "the File menu after F10, Down", 0, 40)
        j.key("Escape", "Escape")
        j.wait_gone(menu)

    with j.step("ZEVA: Alt+Space in the file dialog's name opens its window menu; Escape closes it"):
        main.activate()
        j.key("ctrl+o")
        opened = zeva.window("Open ZEVA File")
        before = set(zeva.windows())
        j.key("alt+space")
        menu = j.wait(lambda: window_menu_of(zeva, opened, before),
                      "a window menu at the file dialog's top left corner", limit=20)
        j.key("Escape")
        j.wait_gone(menu)
        # The key typed nothing into the name.
        name = a11y.find("ZEVA", role="text", name="File name:")
        j.check_equal(name.text(), "", "the file name after Alt+Space")
        j.key("Escape")
        j.wait_gone(opened)

    with j.step("ZEVA: File > Exit by its mnemonics ends the program"):
        main.activate()
        j.key("alt+f")
        j.key("x")
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")

    fetch = j.start("Fetchdesk")
    with j.step("Fetchdesk starts on the home ZEVA has set up"):
        fmain = fetch.window()
        fmain.activate()

    with j.step("Fetchdesk: Alt+F opens its File menu", keep_going=True):
        before = set(fetch.windows())
        j.key("alt+f")
        menu = menu_below(fetch, fmain, before, "Fetchdesk's File menu", 0, 40)
        j.key("Escape", "Escape")
        j.wait_gone(menu)

    with j.step("Fetchdesk: F10, Down opens its File menu", keep_going=True):
        fmain.activate()
        before = set(fetch.windows())
        j.key("F10")
        j.key("Down")
        menu = menu_below(fetch, fmain, before, "Fetchdesk's File menu after F10, Down", 0, 40)
        j.key("Escape", "Escape")
        j.wait_gone(menu)

    with j.step("Fetchdesk: closed by the window manager, it ends"):
        fmain.close_by_wm()
        j.check_equal(fetch.wait_exit(), 0, "Fetchdesk's exit code")

