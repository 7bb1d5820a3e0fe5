"""Tab and Shift+Tab go round every control of the programs' dialogs and forms, in one order and its
reverse; Enter presses the default button and Escape cancels."""

import re

from harness import a11y

# What Tab stops at: controls a person can work with.
CONTROLS = {"push button", "toggle button", "check box", "radio button", "text", "entry", "password text",
            "combo box", "spin button", "list", "tree", "table", "page tab list", "slider"}
# Tab passes over what these hold.
BARS = {"tool bar", "menu bar", "status bar", "popup menu"}
NEW_FILE = re.compile(r"^\s*New ZEVA File")


def key_of(node):
    return (node.role, node.name, node.extents())


def label(node):
    return f"{node.role} {node.name!r}"


def focused(window):
    """The control of the window that has the keyboard focus, or None."""
    for n, _ in window.walk():
        try:
            if n.role in CONTROLS and n.has("focused") and n.has("showing"):
                return n
        except Exception:  # noqa: BLE001 - gone while read
            continue
    return None


def tab_stops(window):
    """The controls Tab should reach: enabled and on the screen; of a group of radio buttons (the
    buttons of one parent) only the checked one."""
    stops, radios = [], {}
    for n, _ in window.walk():
        try:
            if n.role not in CONTROLS or not n.has("showing") or not n.has("enabled"):
                continue
            up = ancestors(window, n)
            if n.role in ("list", "tree") and any(a.role == "combo box" for a in up):
                continue  # a combo box's own drop-down list
            if any(a.role in BARS for a in up) or (n.role == "push button" and not up):
                continue  # the bars' buttons and the caption's are reached by the mouse and menus
            if n.role == "radio button":
                radios.setdefault(n.acc.parent, []).append(n)
                continue
            stops.append(n)
        except Exception:  # noqa: BLE001
            continue
    for group in radios.values():
        checked = [n for n in group if n.has("checked")]
        stops.append(checked[0] if checked else group[0])
    return stops


def ancestors(window, node):
    out, acc = [], node.acc.parent
    while acc is not None and acc != window.acc:
        out.append(a11y.Node(acc))
        acc = acc.parent
    return out


def press_and_follow(j, window, key, start, what):
    """Presses the key until the focus is back on `start`; returns the controls it went through
    (from the one after `start`), failing when the focus stays or goes out of the window."""
    order = []
    current = start
    for _ in range(40):
        j.key(key)
        before = key_of(current)
        current = j.wait(lambda: (lambda f: f if f is not None and key_of(f) != before else None)(focused(window)),
                         f"{key} to move the focus on from {label(current)} in {what}", limit=20)
        if key_of(current) == key_of(start):
            return order
        j.check(key_of(current) not in [key_of(n) for n in order],
                f"{key} in {what} came to {label(current)} twice before it came back to {label(start)}: "
                + " > ".join(label(n) for n in order))
        order.append(current)
    raise AssertionError(f"{key} in {what} did not come back to {label(start)}")


def tab_round(j, window, what):
    """Tab all the way round and Shift+Tab all the way back: every control once, the one order
    reversed. Returns the Tab order."""
    start = j.wait(lambda: focused(window), f"a control of {what} with the focus")
    forward = [start] + press_and_follow(j, window, "Tab", start, what)
    print(f"[{j.name}] {what}, Tab: " + " > ".join(label(n) for n in forward), flush=True)
    backward = [start] + press_and_follow(j, window, "shift+Tab", start, what)
    print(f"[{j.name}] {what}, Shift+Tab: " + " > ".join(label(n) for n in backward), flush=True)
    j.check_equal([label(n) for n in backward[1:]], [label(n) for n in reversed(forward[1:])],
                  f"the Shift+Tab order of {what} (the Tab order reversed)")
    wanted = {key_of(n): n for n in tab_stops(window)}
    missed = [label(n) for k, n in wanted.items() if k not in {key_of(f) for f in forward}]
    j.check(not missed, f"Tab in {what} never reaches: {', '.join(missed)}")
    return forward


def run(j):
    fetch = j.start("Fetchdesk")
    with j.step("Fetchdesk's form: Tab and Shift+Tab go round its date range, Download Now and the list",
                keep_going=True,
                xfail="D2: Tab from Use Current Day passes over Fetchdesk's Dynamic Date Range drop-down list "
                      "(Shift+Tab reaches it)"):
        fmain = fetch.window()
        fmain.activate()
        frame = a11y.find("Fetchdesk", role="frame", name=re.compile("Fetch Desk"))
        names = [label(n) for n in tab_round(j, frame, "Fetchdesk's main window")]
        for want in ("check box 'Use Current Day'", "push button 'Download Now'"):
            j.check(want in names, f"Fetchdesk's Tab order lacks {want}: {names}")
    with j.step("Fetchdesk closed by the window manager ends"):
        fmain.close_by_wm()
        j.check_equal(fetch.wait_exit(), 0, "Fetchdesk's exit code")

    pilot = j.start("Patchpilot")
    with j.step("Patchpilot: Enter presses the failed check's OK; Tab goes round the updater"):
        pilot.window()
        j.wait(lambda: len(pilot.windows()) >= 2, "the updater's message box")
        by_size = sorted(pilot.windows(), key=lambda w: w.geometry()[2] * w.geometry()[3])
        pbox, pmain = by_size[0], by_size[-1]
        pbox.activate()
        j.key("Return")
        j.wait_gone(pbox)
        pmain.activate()
        app = pilot.accessible()
        updater = j.wait(lambda: next((n for n in app.children() if n.role == "dialog" and n.has("showing")), None),
                         "the updater's dialog on the bus")
        names = [label(n) for n in tab_round(j, updater, "the updater")]
        j.check("push button 'Cancel'" in names, f"the updater's Tab order lacks Cancel: {names}")

    with j.step("Escape cancels the updater, which ends"):
        j.key("Escape")
        j.check_equal(pilot.wait_exit(), 0, "the updater's exit code")

    zeva = j.start("ZEVA")
    with j.step("ZEVA's getting-started box: Tab and Shift+Tab go between OK and Cancel"):
        main = zeva.window()
        box = zeva.window("Getting Started")
        box.activate()
        dialog = a11y.find("ZEVA", role="dialog", name="Getting Started")
        order = tab_round(j, dialog, "the getting-started box")
        j.check_equal([label(n) for n in order], ["push button 'OK'", "push button 'Cancel'"], "its Tab order")

    with j.step("Enter presses the box's default button, OK, which opens the new-file wizard"):
        j.wait(lambda: (lambda f: f and f.name == "OK")(focused(dialog)), "the focus back on OK")
        j.key("Return")
        j.wait_gone(box)
        wizard = zeva.window(NEW_FILE)

    with j.step("the wizard: Tab goes round the edits, lists, the page tree, options and buttons"):
        wizard.activate()
        dialog = a11y.find("ZEVA", role="dialog", name=NEW_FILE)
        order = tab_round(j, dialog, "the new-file wizard")
        names = [label(n) for n in order]
        for want in ("text 'Symbol:'", "text 'Notes:'", "push button 'Finish'", "push button 'Cancel'"):
            j.check(want in names, f"the wizard's Tab order lacks {want}: {names}")

    with j.step("Escape leaves the wizard open (it never closes on Escape); the keys after it still count"):
        start = j.wait(lambda: focused(dialog), "the focus in the wizard")
        j.key("Escape")
        # The keys are handled in turn: once Tab has moved the focus, Escape has been handled too.
        press_and_follow(j, dialog, "Tab", start, "the new-file wizard")
        j.check(wizard.exists(), "the wizard closed on Escape")

    with j.step("Enter on the focused Cancel button cancels the wizard; its closing note goes with Enter",
                xfail="D2: Enter on a focused button presses the dialog's default button instead (here Finish, "
                      "which opens Save As; in the getting-started box OK for a focused Cancel)"):
        j.wait(lambda: (lambda f: f and key_of(f) == key_of(start))(focused(dialog)),
               "the focus back on the first control")
        j.key("shift+Tab", "shift+Tab")
        j.wait(lambda: (lambda f: f and f.name == "Cancel")(focused(dialog)), "the focus on Cancel")
        j.key("Return")
        j.wait_gone(wizard)
        note = zeva.window(exclude={main})
        j.check_equal(note.title().strip(), "ZEVA", "the title of the window after Enter on Cancel (the closing "
                      "note is titled ZEVA; Save As is what the wizard's Finish opens)")
        note.activate()
        j.key("Return")
        j.wait_gone(note)
        main.activate()
        j.key("alt+F4")
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")
