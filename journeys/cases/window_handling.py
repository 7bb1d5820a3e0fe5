"""The window manager moves, resizes and maximises the main windows; the programs follow: menus
and buttons answer at the new place, the place is remembered, maximise fills the work area."""

from harness import is_black


def decline_getting_started(j):
    zeva = j.start("ZEVA")
    main = zeva.window()
    box = zeva.window(exclude={main})
    box.activate()
    j.key("Escape")
    j.wait_gone(box)
    return zeva, main


def menu_under(j, program, main, before, limit=20):
    """A new window of the program just below the main window's menu bar at its left end."""
    def look():
        mx, my, _, _ = main.geometry()
        for w in program.windows():
            if w in before:
                continue
            x, y, width, height = w.geometry()
            if 0 <= x - mx <= 40 and 15 <= y - my <= 90 and height > 40:
                return w
        return None
    return j.wait(look, "the File menu just below the main window's menu bar", limit=limit)


def painted(img, window):
    """The window's status-bar strip above its bottom edge and the strip along its right edge are
    painted (what the program has not drawn is black; the status panes' black text, up to about a
    fifth of the strip once the clock panes show, is not)."""
    x, y, w, h = window.geometry()
    return (img.share((x + 10, y + h - 14, w - 20, 8), lambda p: not is_black(p)) > 0.7 and
            img.share((x + w - 12, y + 40, 8, h - 80), lambda p: not is_black(p)) > 0.9)


def run(j):
    zeva, main = decline_getting_started(j)
    x0, y0, w0, h0 = main.geometry()

    with j.step("the program paints its whole main window, status bar and right edge included"):
        j.wait_pixels(lambda img: painted(img, main), "the status bar and the right edge painted")

    with j.step("xdotool windowmove: the window manager moves ZEVA's main window"):
        main.move(300, 200)
        main.wait_geometry(lambda g: g[:2] == (300, 200), "the main window at (300, 200)")

    with j.step("it stays at its new place while the program works"):
        main.activate()
        before = set(zeva.windows())
        j.key("alt+f")
        # The menu opens somewhere: the program has handled the move's events by then.
        menu = j.wait(lambda: (set(zeva.windows()) - before or {None}).pop(), "a menu window", limit=20)
        j.key("Escape")
        j.wait_gone(menu)
        j.check_equal(main.geometry()[:2], (300, 200), "the main window's place after a menu opened and closed")

    with j.step("after the move, Alt+F opens the File menu under the moved menu bar", keep_going=True):
        main.activate()
        before = set(zeva.windows())
        j.key("alt+f")
        menu = menu_under(j, zeva, main, before)
        j.key("Escape")
        j.wait_gone(menu)

    with j.step("xdotool windowsize: the window manager resizes it where it stands"):
        main.resize(900, 650)
        main.wait_geometry(lambda g: g[2:] == (900, 650), "the main window at 900x650")
        # A round trip through the program (a menu opened and closed) before the place is read.
        before = set(zeva.windows())
        j.key("alt+f")
        menu = j.wait(lambda: (set(zeva.windows()) - before or {None}).pop(), "a menu window", limit=20)
        j.key("Escape")
        j.wait_gone(menu)
        j.check_equal(main.geometry(), (300, 200, 900, 650), "the main window's place and size after the resize")

    with j.step("the program paints the whole resized window, its status bar at the new bottom", keep_going=True):
        j.wait_pixels(lambda img: painted(img, main), "the status bar and the right edge painted at the new size",
                      limit=20)

    unmaximised = main.geometry()
    with j.step("maximised by the window manager, it fills the work area"):
        main.wm_state("add", "maximized_vert", "maximized_horz")
        wx, wy, ww, wh = j.x.work_area()
        main.wait_geometry(lambda g: g == (wx, wy, ww, wh), f"the main window to fill the work area {(wx, wy, ww, wh)}")

    with j.step("the program paints the whole maximised window", keep_going=True):
        j.wait_pixels(lambda img: painted(img, main), "the status bar and the right edge painted maximised",
                      limit=20)

    with j.step("restored, it goes back to its place and size"):
        main.wm_state("remove", "maximized_vert", "maximized_horz")
        main.wait_geometry(lambda g: g == unmaximised, f"the main window back at {unmaximised}")

    with j.step("a drag on its own caption moves it by the drag's distance", keep_going=True,
                xfail="D2: presses on the main window go to a pointer grab of the window manager, never to the "
                      "program (the caption drag moves nothing)"):
        main.activate()
        gx, gy, _, _ = main.geometry()
        sx, sy = main.point(450, 8)
        j.x.drag(sx, sy, sx + 120, sy + 60)
        main.wait_geometry(lambda g: g[:2] == (gx + 120, gy + 60), f"the main window dragged to {(gx + 120, gy + 60)}",
                           limit=20)

    where = main.geometry()
    with j.step("closed by the window manager, ZEVA ends"):
        main.close_by_wm()
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")

    again = j.start("ZEVA")
    with j.step("the next start puts the window where it was left", keep_going=True):
        second = again.window()
        second.wait_geometry(lambda g: g == where, f"the main window at {where} on the next start", limit=20)

    # Last: a click that the layer misplaces lands on whatever it thinks is there.
    with j.step("after the move, a click on the menu bar's File opens the File menu",
                xfail="D2: presses on the main window go to a pointer grab of the window manager, never to the "
                      "program (the menu bar ignores clicks)"):
        second = again.window()
        second.move(300, 200)
        second.wait_geometry(lambda g: g[:2] == (300, 200), "the main window at (300, 200)")
        second.activate()
        before = set(again.windows())
        second.click(18, 27)
        menu = menu_under(j, again, second, before)
        j.key("Escape")
        j.wait_gone(menu)
        j.check_equal(second.geometry()[:2], (300, 200), "the main window's place after the click")
