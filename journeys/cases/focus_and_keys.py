"""Focus and dialog keys as a person uses them: Tab leaves the wizard's multi-line Notes, Enter in
a tool's field keeps the tool, symbols
typed one after another into Add Stock Symbols (after a click on Add and after Enter) all land in
the list, the first click after a dialog closes is not swallowed, and the save question that
Alt+F4 brings answers its keys at once."""

from harness import a11y


def run(j):
    zeva = j.start("ZEVA")
    with j.step("the getting-started box's OK (Enter) opens the wizard"):
        main = zeva.window()
        box = zeva.window(exclude={main})
        box.activate()
        j.key("Return")
        j.wait_gone(box)
        wizard = zeva.window(exclude={main})

    with j.step("Tab and Shift+Tab leave the multi-line Notes and come back; no tab is typed into it"):
        # A symbol enables Auto Fill Details, a tab stop between Exchange and Notes.
        j.type("ttrc")
        j.check_equal(j.copy_field(), "TTRC", "the Symbol field")
        j.key("Tab", "Tab", "Tab", "Tab", "Tab")
        j.key("ctrl+Home", "ctrl+shift+End", "Delete")
        j.type("notes")
        j.key("Tab")
        j.key("shift+Tab")
        j.check_equal(j.copy_field(multiline=True), "notes", "Notes after Tab and Shift+Tab")

    with j.step("the wizard closed by the window manager and its note answered"):
        wizard.close_by_wm()
        j.wait_gone(wizard)
        note = zeva.window(exclude={main})
        note.activate()
        j.key("Return")
        j.wait_gone(note)
        main.activate()

    with j.step("Tools > Profit/Loss Calculator opens the tool in the view area"):
        tools = a11y.find("ZEVA", role="table cell", name="Tools")
        x, y, w, h = tools.extents()
        j.click(x - 30, y + h // 2)  # the folder's expand button
        j.click_node(a11y.find("ZEVA", role="table cell", name="Profit/Loss Calculator"))
        shares = a11y.find("ZEVA", role="text", name="Shares:", limit=20)

    with j.step("Enter in the tool's Shares field keeps the tool and what was typed"):
        j.click_node(shares)
        j.type("100")
        j.key("Return")
        j.check_equal(j.copy_field(), "100", "Shares after Enter")
        a11y.find("ZEVA", role="text", name="Avg Price:", limit=5)
        j.check(shares.has("showing"), "the tool's Shares field went with Enter")

    with j.step("Alt+F4 ends ZEVA"):
        main.activate()
        j.key("alt+F4")
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")

    fetch = j.start("Fetchdesk")
    with j.step("Fetchdesk: Stocks > Add opens Add Stock Symbols"):
        fmain = fetch.window()
        fmain.activate()
        # The menu opens with its first item, Locate, selected; Add is next.
        j.key("alt+s")
        j.key("Down", "Return")
        dialog = fetch.window("Add Stock Symbols")

    with j.step("a symbol, a click on Add, the next symbol and Enter: both are in the list"):
        j.type("ibm")
        j.click_node(a11y.find("Fetchdesk", role="push button", name="Add", predicate=a11y.in_dialog("Add Stock Symbols")))
        j.type("msft")
        j.key("Return")
        for symbol in ("IBM", "MSFT"):
            a11y.find("Fetchdesk", name=symbol, limit=20)

    with j.step("Escape closes the dialog; the first click on the tool bar's Add opens it again"):
        j.key("Escape")
        j.wait_gone(dialog)
        bar = a11y.find("Fetchdesk", role="tool bar")
        add = bar.children()[6]  # New, Open, Save, Save As, a separator, Locate, Add
        j.click_node(add)
        again = fetch.window("Add Stock Symbols", limit=20)
        j.key("Escape")
        j.wait_gone(again)

    with j.step("Alt+F4 asks whether to save the changed list; Tab to No and Enter answer at once, Fetchdesk ends"):
        fmain.activate()
        j.key("alt+F4")
        question = fetch.window(exclude={fmain})
        a11y.find("Fetchdesk", role="push button", name="No")
        # The skinned box's buttons carry no letters: Tab goes from Yes to No, Enter presses it.
        j.key("Tab", "Return")
        j.wait_gone(question, limit=20)
        j.check_equal(fetch.wait_exit(), 0, "Fetchdesk's exit code")
