"""What the portfolio journeys share: a data file in the default data folder, the first start
declined, objects of ZEVA found on the accessibility bus, and an investment added through the
investment editor."""

import csv
import os
import re

from harness import a11y


def write_data_file(j, name, last_close, bars=300):
    """A data file in the default data folder: the last `bars` of the shared S&P 500 bars scaled
    to end at `last_close`."""
    with open(j.source("testdata", "prices", "SP500.csv"), newline="") as f:
        rows = list(csv.reader(f))[1:][-bars:]
    scale = last_close / float(rows[-1][4])
    lines = ["Date,Open,High,Low,Close,Volume"]
    for r in rows:
        prices = ["%.2f" % (float(x) * scale) for x in r[1:5]]
        lines.append(",".join([r[0]] + prices + [r[6]]))
    path = j.path("Documents", "Data", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def start_declined(j):
    """ZEVA on the journey's home, its getting-started box declined; the program and its main
    window."""
    zeva = j.start("ZEVA")
    main = zeva.window()
    j.wait(lambda: len(zeva.windows()) >= 2, "the getting-started box")
    j.key("Escape")
    j.wait(lambda: len(zeva.windows()) == 1, "the getting-started box to close")
    return zeva, main


def showing(role, name=None, predicate=None):
    """Every object of ZEVA of that role (and name) that shows, waiting for the first."""
    a11y.find("ZEVA", role=role, name=name, predicate=predicate)
    return [n for n in a11y.application("ZEVA").find_all(role, name, predicate) if n.has("showing")]


def topmost(nodes):
    return min(nodes, key=lambda n: n.extents()[1])


def lowest(nodes):
    return max(nodes, key=lambda n: n.extents()[1])


def select_tab(j, name):
    """Clicks a page tab of the editor until it is the selected one."""
    for _ in range(3):
        tab = a11y.find("ZEVA", role="page tab", name=name)
        if tab.has("selected"):
            return
        j.click_node(tab)
        try:
            j.wait(lambda: a11y.find("ZEVA", role="page tab", name=name).has("selected"),
                   f"the {name} tab to be selected", limit=5)
            return
        except Exception:  # noqa: BLE001 - a click the tab missed is given again
            continue
    j.check(False, f"the {name} tab could not be selected")


def open_editor_from_launch_panel(j, zeva, main):
    main.activate()
    j.click_node(a11y.find("ZEVA", role="push button", name=re.compile(r"Add New\s+Investments")))
    return zeva.window(new=True, exclude=[main])


def add_in_editor(j, symbol, purchase=None):
    """In an open investment editor in add mode: the symbol, a purchase (shares, price,
    commission) when given, then the editor's Add."""
    select_tab(j, "General")
    # The symbol is the topmost empty field of the General page.
    j.click_node(topmost(showing("text", predicate=lambda n: n.text() == "")))
    j.type(symbol)
    if purchase:
        select_tab(j, "Transactions")
        # Shares and price start at 0.0000, shares to the left.
        fields = sorted(showing("text", predicate=lambda n: n.text() == "0.0000"),
                        key=lambda n: n.extents()[0])
        for field, value in zip(fields[:2], purchase[:2]):
            j.click_node(field)
            j.key("ctrl+a")
            j.type(value)
        j.key("Tab")
        j.type(purchase[2])
        j.key("Tab")
        # The transaction's Add sits above the editor's own.
        add = topmost(showing("push button", "Add"))
        j.click_node(add)
        leave(j, add)
        a11y.find("ZEVA", role="list item", predicate=lambda n: "Buy Long" in (n.description or ""))
    add = lowest(showing("push button", "Add"))
    j.click_node(add)
    # The editor is ready for the next investment: its symbol field is empty again.
    j.wait(lambda: not any(n.text() == symbol.upper() for n in showing("text")), "the editor to take the symbol")
    leave(j, add)


def leave(j, button):
    """The pointer leaves a clicked button as a hand moves it: across the button's face first."""
    x, y = button.center()
    for step in range(1, 4):
        j.x.move_pointer(x + step, y + 1)
    j.x.move_pointer(x, y + 60)


def listed(name, predicate=None):
    """The portfolio list's row of that investment."""
    return a11y.find("ZEVA", role="list item", name=name, predicate=predicate)


def answer_dialog(j, program, before, key="Return", text=None):
    """The dialog the program opened since the windows before, given the typed text and then the
    key; returns once it has closed."""
    dialog = program.window(exclude=before)
    j.wait_active(dialog.title())
    if text is not None:
        j.type(text)
    j.key(key)
    j.wait_gone(dialog)


def restart_with_portfolio(j, path):
    """ZEVA started again showing the saved portfolio at path: the one it reopens itself or, when
    it does not, the one Portfolio File > Open opens. Returns the program and its main window."""
    zeva = j.start("ZEVA")
    main = zeva.window()
    if len(zeva.windows()) >= 2:
        j.key("Escape")
    j.wait(lambda: len(zeva.windows()) == 1, "only the main window")
    if not any(n.has("showing") for n in a11y.application("ZEVA").find_all("list item", "TTRC")):
        main.activate()
        before = set(zeva.windows())
        j.key("alt+f", "i", "o")
        answer_dialog(j, zeva, before, text=path)
    return zeva, main
