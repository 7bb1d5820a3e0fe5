"""Every control of the three programs' main windows (and of their first boxes) on the accessibility
bus with its role and name; a control without a role, or without the name its role needs, fails."""

import os
import re

from harness import a11y

# Roles that say nothing of what an object is.
NO_ROLE = {"unknown", "invalid", "redundant object"}
# Roles a screen reader can only announce by their name: buttons, items, windows, and edits
# (named by the label before them).
NEEDS_NAME = {"push button", "toggle button", "check box", "radio button", "menu item", "check menu item",
              "radio menu item", "page tab", "frame", "dialog", "list item", "table cell", "text", "entry",
              "password text", "spin button", "combo box", "slider", "menu"}
# The items of a closed menu are there to be read, though not on the screen.
MENUS = {"menu bar", "popup menu", "menu"}


def controls(window):
    """(depth, node) of the window and what it shows, with every item of its menus."""
    out = []

    def visit(node, depth, in_menu):
        try:
            showing = node.has("showing")
            role = node.role
        except Exception:  # noqa: BLE001 - gone while read
            return
        if not (showing or in_menu or depth == 0):
            return
        out.append((depth, node))
        for c in node.children():
            visit(c, depth + 1, in_menu or role in MENUS)
    visit(window, 0, False)
    return out


def check_window(j, window, what):
    """Lists the window's controls (kept in the log folder and printed) and fails on any without
    a role or without the name its role needs."""
    lines, faults = [], []
    for depth, n in controls(window):
        role, name = n.role, n.name
        states = sorted(n.states() & {"enabled", "focused", "checked", "selected", "showing", "focusable"})
        lines.append(f"{'  ' * depth}{role} {name!r} [{' '.join(states)}]")
        if role in NO_ROLE:
            faults.append(f"{role} {name!r} at {n.extents()} has no role")
        elif role in NEEDS_NAME and not name.strip():
            faults.append(f"{role} at {n.extents()} has no name")
    path = os.path.join(j.log_dir, re.sub(r"[^A-Za-z0-9]+", "-", what).strip("-") + ".txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print(f"[{j.name}] {what}: {len(lines)} objects, kept in {path}")
    print("\n".join(lines))
    j.check(not faults, f"{what}: " + "; ".join(faults))
    return lines


def frame_of(app_name, title):
    """The accessible window of the application whose name is the window's caption."""
    return a11y.find(app_name, predicate=lambda n: n.role in ("frame", "dialog") and n.name == title)


def run(j):
    zeva = j.start("ZEVA")
    with j.step("ZEVA: the getting-started box: its text, picture and buttons"):
        main = zeva.window()
        box = zeva.window(exclude={main})
        dialog = frame_of("ZEVA", "Getting Started")
        check_window(j, dialog, "ZEVA Getting Started")
        j.check(dialog.find_all(role="push button", name="OK", predicate=lambda n: n.has("focused")),
                "the box's OK button is not reported focused")

    with j.step("ZEVA: the new-file wizard its OK opens: fields named by their labels, the page tree, buttons"):
        box.activate()
        j.key("Return")
        j.wait_gone(box)
        wizard = zeva.window(re.compile(r"^\s*New ZEVA File"))
        dialog = a11y.find("ZEVA", role="dialog", name=re.compile(r"^\s*New ZEVA File"))
        listed = check_window(j, dialog, "ZEVA new-file wizard")
        for want in ("text 'Symbol:'", "combo box 'Type:'", "text 'Notes:'", "push button 'Finish'"):
            j.check(any(want in l for l in listed), f"the wizard lists no {want}")

    with j.step("ZEVA: the note left when the wizard is closed"):
        wizard.close_by_wm()
        j.wait_gone(wizard)
        note = zeva.window(exclude={main})
        check_window(j, a11y.find("ZEVA", role="dialog", predicate=lambda n: n.has("active")), "ZEVA closing note")
        note.activate()
        j.key("Return")
        j.wait_gone(note)

    with j.step("ZEVA: the main window: caption buttons, menu bar, tool bar, navigation and status bar"):
        frame = frame_of("ZEVA", "Untitled - ZEVA")
        listed = check_window(j, frame, "ZEVA main window")
        j.check(any(re.match(r"\s*tool bar ", l) for l in listed), "no tool bar listed")
        j.check(any(re.match(r"\s*status bar ", l) for l in listed), "no status bar listed")
        j.check(frame.find_all(role="table cell", name="Portfolio"), "the navigation tree has no Portfolio item")
        # With no portfolio open, saving one is greyed on the tool bar; making one is not.
        for name, enabled in (("Create New Portfolio File", True), ("Save Portfolio File", False)):
            button = a11y.find("ZEVA", role="push button", name=name, limit=10)
            j.check_equal(button.has("enabled"), enabled, f"the tool button {name!r} enabled")

    with j.step("ZEVA: the navigation pane's caption reads as its text"):
        a11y.find("ZEVA", role="label", name=re.compile(r"^\s*Navigation\s*$"), limit=10)

    with j.step("ZEVA: the File menu, opened, lists its items on the screen"):
        main.activate()
        j.key("alt+f")
        menu = a11y.find("ZEVA", role="popup menu", limit=20)
        lines = check_window(j, menu, "ZEVA File menu")
        j.check(any("menu item 'Exit'" in l and "showing" in l for l in lines), "no Exit item on the screen")
        j.key("Escape")
        main.close_by_wm()
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")

    fetch = j.start("Fetchdesk")
    with j.step("Fetchdesk: the main window: date range, list of securities, tool bar"):
        fmain = fetch.window()
        check_window(j, frame_of("Fetchdesk", fmain.title().strip() or "Untitled - Fetch Desk"),
                     "Fetchdesk main window")
        j.check(a11y.find("Fetchdesk", role="check box", name="Use Current Day", limit=10).has("checked"),
                "Use Current Day (on by default) is not reported checked")
        j.check(not a11y.find("Fetchdesk", role="spin button", name="End Date:", limit=10).has("enabled"),
                "the end date, which Use Current Day fixes, is reported enabled")
        fmain.close_by_wm()
        j.check_equal(fetch.wait_exit(), 0, "Fetchdesk's exit code")

    pilot = j.start("Patchpilot")
    with j.step("Patchpilot: the updater and the box of its failed check"):
        pilot.window()
        j.wait(lambda: len(pilot.windows()) >= 2, "the updater's message box")
        app = pilot.accessible()
        dialogs = j.wait(lambda: (lambda d: d if len(d) >= 2 else None)(
            [n for n in app.children() if n.role == "dialog" and n.has("showing")]), "two dialogs on the bus")
        by_size = sorted(dialogs, key=lambda n: n.extents()[2] * n.extents()[3])
        check_window(j, by_size[0], "Patchpilot message box")
        listed = check_window(j, by_size[-1], "Patchpilot updater")
        j.check(any("list item 'ZEVA'" in l for l in listed), "the list of modules has no ZEVA")
