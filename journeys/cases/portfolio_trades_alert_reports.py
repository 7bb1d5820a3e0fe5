"""A portfolio worked through: an investment with a purchase and a sale (their dates typed into the
date picker), a price alert, the trades report and its export as a web page, the portfolio saved
and its list exported as a web page, a new portfolio started with its first group, ZEVA quit and
the saved portfolio reopened with its trades and its alert."""

import os
import re

from cases import _portfolio as pf

LIMIT = 900


def trades():
    """The transactions list's rows by their action ("Buy Long", "Sell Long")."""
    return [n for n in pf.a11y.application("ZEVA").find_all("list item")
            if n.has("showing") and re.search(r"(Buy|Sell) Long", n.description or "")]


def type_date(j, day, month, year):
    """Clicks the trade date's day, month and year in turn, typing each as digits."""
    picker = pf.a11y.find("ZEVA", role="spin button", name="Trade Date:")
    x, y, _, h = picker.extents()
    # "dd.MM.yyyy": the day from the field's left edge, the month after 3 characters, the year
    # after 6 (some 7 pixels each).
    for offset, digits in ((6, day), (27, month), (50, year)):
        j.click(x + offset, y + h // 2)
        j.type(digits)
    j.wait(lambda: picker.text() == f"{day}.{month}.{year}",
           f"the trade date to read {day}.{month}.{year} (it reads {picker.text()!r})", limit=10)


def choose(j, box_name, typed):
    """Drops a combo box's list with a click, types the start of an item's text to reach it and
    takes it with Return."""
    box = pf.a11y.find("ZEVA", role="combo box", name=box_name)
    bx, by, _, _ = box.extents()
    j.click_node(box)
    # The items of a closed list report places inside it; the dropped list's lie by the box.
    j.wait(lambda: any(abs(n.extents()[0] - bx) < 40 and n.extents()[1] > by - 400
                       for n in pf.showing("list item")), f"the dropped list of {box_name!r}")
    j.type(typed)
    j.key("Return")


def fill_trade(j, shares, price, commission):
    fields = {n.name: n for n in pf.showing("text") if n.name in ("Shares", "Price", "Commission")}
    for name, value in (("Shares", shares), ("Price", price), ("Commission", commission)):
        j.click_node(fields[name])
        j.key("ctrl+a")
        j.type(value)
    j.key("Tab")


def saved_file(j, name):
    for folder, _, files in os.walk(j.home):
        for f in files:
            if f == name:
                return os.path.join(folder, f)
    return None


def caption_pixels(j, main):
    """The pixels of the caption's text that ZEVA paints at the top of its main window."""
    x, y, w, _ = main.geometry()
    img = j.grab()
    return [img.pixel(xx, yy) for yy in range(y + 4, y + 26) for xx in range(x + 24, x + min(w, 360))]


def run(j):
    pf.write_data_file(j, "ttrc.csv", 51.95)
    with j.step("the investment editor opens from the launch panel and takes a symbol"):
        zeva, main = pf.start_declined(j)
        editor = pf.open_editor_from_launch_panel(j, zeva, main)
        pf.select_tab(j, "General")
        j.click_node(pf.topmost(pf.showing("text", predicate=lambda n: n.text() == "")))
        j.type("ttrc")

    with j.step("a purchase dated by digits typed into the date picker's fields"):
        pf.select_tab(j, "Transactions")
        type_date(j, "05", "01", "2026")
        fill_trade(j, "100", "42.8", "8")
        add = pf.topmost(pf.showing("push button", "Add"))
        j.click_node(add)
        pf.leave(j, add)
        buy = j.wait(lambda: next((n for n in trades() if "Buy Long" in n.description), None), "the purchase listed")
        j.check("01/05/26" in buy.name + buy.description, f"the purchase's date: {buy.name} {buy.description}")

    with j.step("a sale of part of it, chosen in the type box and dated by typed digits"):
        type_date(j, "20", "02", "2026")
        choose(j, "Type:", "Sell")
        fill_trade(j, "40", "50", "8")
        add = pf.topmost(pf.showing("push button", "Add"))
        j.click_node(add)
        pf.leave(j, add)
        sale = j.wait(lambda: next((n for n in trades() if "Sell Long" in n.description), None), "the sale listed")
        j.check("02/20/26" in sale.name + sale.description, f"the sale's date: {sale.name} {sale.description}")
        j.check_equal(len(trades()), 2, "the transactions listed")

    with j.step("a price alert: if Last Price is > 60 then Popup Message"):
        pf.select_tab(j, "Alerts")
        # The rule's variable and action start on their first entries; its condition is chosen.
        choose(j, "is", ">")
        value = pf.topmost(pf.showing("text"))
        j.click_node(value)
        j.key("ctrl+a")
        j.type("60")
        add = pf.topmost(pf.showing("push button", "Add"))
        j.click_node(add)
        pf.leave(j, add)
        alert = j.wait(lambda: next((n for n in pf.showing("list item")
                                     if "Popup Message" in (n.description or "")), None), "the alert listed")
        j.check("Last Price" in alert.name + alert.description and "60" in alert.description,
                f"the alert's row: {alert.name} {alert.description}")

    with j.step("the editor adds the investment; the list holds what is left of the purchase"):
        add = pf.lowest(pf.showing("push button", "Add"))
        j.click_node(add)
        pf.leave(j, add)
        j.click_node(pf.a11y.find("ZEVA", role="push button", name="Cancel"))
        j.wait_gone(editor)
        row = pf.listed("TTRC")
        j.check("51.95" in row.description, f"the row values TTRC at its last close: {row.description}")

    with j.step("Generate Portfolio Reports shows the reports view; its trades report lists the sale"):
        main.activate()
        j.key("alt+p")
        j.click_node(pf.a11y.find("ZEVA", role="menu item", name="Generate Portfolio Reports"))
        create = pf.a11y.find("ZEVA", role="push button", name="Create Report...")
        before = set(zeva.windows())
        j.click_node(create)
        settings = zeva.window(exclude=before)
        j.click_node(pf.a11y.find("ZEVA", role="push button", name="OK"))
        j.wait_gone(settings)
        rows = j.wait(lambda: [n for n in pf.showing("list item") if n.name in ("TTRC", "Totals:")
                               and "Entry Date" in (n.description or "")] or None, "the report's rows")
        cells = [dict(c.split(": ", 1) for c in r.description.split(", ") if ": " in c) for r in rows]
        closed = next((c for c in cells if c.get("Exit Date") == "02/20/26"), None)
        j.check(closed is not None, f"a trade closed by the sale: {cells}")
        j.check_equal((closed["Entry Date"], closed["Shares"], closed["Entry Price"], closed["Exit Price"]),
                      ("01/05/26", "40.0000", "42.80", "50.00"), "the closed trade")
        gain = 40 * (50 - 42.8) - float(closed["Commission"])
        j.check_equal(closed["Gain"], "%.2f" % gain, "the closed trade's gain")
        still = next((c for c in cells if c.get("Exit Date") == "Open"), None)
        j.check(still is not None and still["Shares"] == "60.0000",
                f"the 60 shares not sold are an open trade: {cells}")

    with j.step("the report's Export writes it as a web page"):
        before = set(zeva.windows())
        j.click_node(pf.a11y.find("ZEVA", role="push button", name="Export"))
        page = j.path("Documents", "trades.htm")
        pf.answer_dialog(j, zeva, before, text=page)
        html = j.wait_file(page, lambda b: b"TTRC" in b and b"</html>" in b.lower(), "the web page").decode()
        j.check("Portfolio Report on" in html, "the page is headed as a report of an unsaved portfolio")
        j.check("02/20/26" in html and "272.00" in html, "the page holds the closed trade")

    with j.step("Portfolio File > Save As saves it under a typed name"):
        main.activate()
        before = set(zeva.windows())
        j.key("alt+f", "i", "a")
        pf.answer_dialog(j, zeva, before, text="mine")
        path = j.wait(lambda: saved_file(j, "mine.nnp"), "the portfolio file mine.nnp", limit=30)
        j.wait_file(path, lambda b: b"TTRC" in b, "the saved file to hold TTRC")

    with j.step("the list's Export View writes it as a web page headed by the portfolio's name"):
        j.click_node(pf.a11y.find("ZEVA", role="table cell", name="Management"))
        j.click_node(pf.listed("TTRC"), button=3)
        before = set(zeva.windows())
        j.click_node(pf.a11y.find("ZEVA", role="menu item", name="Export View"))
        details = j.path("Documents", "details.htm")
        pf.answer_dialog(j, zeva, before, text=details)
        html = j.wait_file(details, lambda b: b"TTRC" in b and b"</html>" in b.lower(), "the list's page").decode()
        j.check("mine's Portfolio Details on" in html, "the page is headed by the portfolio file's name")
        j.check("51.95" in html, "the page holds TTRC's last value")

    with j.step("Portfolio File > New starts an empty portfolio with its first group and asks for its files"):
        main.activate()
        j.wait(lambda: main.title() == "ZEVA - mine", f"the title to name the saved portfolio ({main.title()!r})")
        painted_mine = caption_pixels(j, main)
        before = set(zeva.windows())
        j.key("alt+f", "i", "n")

        def answer_box(text, key="Return"):
            """The program's box saying text, answered with the key."""
            box = zeva.window("ZEVA", exclude=before)
            j.wait_active("ZEVA")
            pf.a11y.find("ZEVA", role="label", name=text)
            j.key(key)
            j.wait_gone(box)

        answer_box("Create Portfolio Group")
        editor = zeva.window(exclude=before)
        print(f"[{j.name}] group editor: {editor!r}", flush=True)
        j.wait_active(editor.title())
        name = pf.a11y.find("ZEVA", role="text", name="Name:")
        j.click_node(name)
        j.key("ctrl+a")
        j.type("Second")
        j.click_node(pf.a11y.find("ZEVA", role="push button", name="OK"))
        j.wait_gone(editor)
        # The first group asks for the portfolio's files; the file dialog is left with Escape.
        answer_box("Add ZEVA Files")
        pf.answer_dialog(j, zeva, before, key="Escape")
        answer_box("Completed New Portfolio File Wizard")
        # The new portfolio is saved at once, under a name of its own.
        pf.answer_dialog(j, zeva, before, text="second")
        second = j.wait(lambda: saved_file(j, "second.nnp"), "the portfolio file second.nnp", limit=30)
        j.wait_file(second, lambda b: b"Second" in b and b"TTRC" not in b, "the new file to hold its group alone")
        j.wait(lambda: main.title() == "ZEVA - second", f"the title to name the new portfolio ({main.title()!r})")
        # The caption ZEVA paints shows the new name too, not the one it painted before.
        j.wait(lambda: caption_pixels(j, main) != painted_mine, "the painted caption to name the new portfolio")
        j.click_node(pf.a11y.find("ZEVA", role="table cell", name="Management"))
        # The new group is open: its row names it without a count.
        pf.listed("Second")
        j.check(not any(n.has("showing") for n in pf.a11y.application("ZEVA").find_all("list item", "TTRC")),
                "the new portfolio lists no TTRC")

    with j.step("File > Exit ends ZEVA"):
        main.activate()
        j.key("alt+f", "x")
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")

    with j.step("started again, the saved portfolio opens with its trades and its alert"):
        zeva, main = pf.restart_with_portfolio(j, path)
        j.click_node(pf.listed("TTRC"), button=3)
        j.click_node(pf.a11y.find("ZEVA", role="menu item", name="Edit Investment"))
        zeva.window(new=True, exclude=[main])
        pf.select_tab(j, "Transactions")
        j.wait(lambda: len(trades()) == 2, "the purchase and the sale listed")
        j.check(any("Sell Long" in n.description and "02/20/26" in n.name + n.description for n in trades()),
                "the sale kept its date")
        pf.select_tab(j, "Alerts")
        pf.a11y.find("ZEVA", role="list item", predicate=lambda n: "Popup Message" in (n.description or "")
                     and "60" in n.description)
