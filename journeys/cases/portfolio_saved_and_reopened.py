"""A portfolio with an investment and its purchase is saved under a typed name, ZEVA is quit and
started again, and the portfolio opened from the file holds the investment and its purchase."""

import os

from cases import _portfolio as pf

LIMIT = 600


def saved_file(j, name):
    for folder, _, files in os.walk(j.home):
        for f in files:
            if f.startswith(name) and f.endswith(".nnp"):
                return os.path.join(folder, f)
    return None


def run(j):
    pf.write_data_file(j, "ttrc.csv", 51.95)
    with j.step("an investment with a purchase is added"):
        zeva, main = pf.start_declined(j)
        editor = pf.open_editor_from_launch_panel(j, zeva, main)
        pf.add_in_editor(j, "ttrc", ("90", "42.8", "8"))
        j.click_node(pf.a11y.find("ZEVA", role="push button", name="Cancel"))
        j.wait_gone(editor)
        pf.listed("TTRC")

    with j.step("Portfolio File > Save As saves it under the typed name"):
        main.activate()
        before = set(zeva.windows())
        j.key("alt+f")
        j.key("i")
        j.key("a")
        dialog = zeva.window(exclude=before)
        j.type("mine")
        j.key("Return")
        path = j.wait(lambda: saved_file(j, "mine"), "the portfolio file mine.nnp", limit=30)
        j.wait_gone(dialog)

    with j.step("File > Exit ends ZEVA"):
        main.activate()
        j.key("alt+f")
        j.key("x")
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")

    with j.step("started again, Portfolio File > Open opens the saved portfolio with its investment"):
        zeva, main = pf.restart_with_portfolio(j, path)
        pf.listed("TTRC")

    with j.step("its purchase is kept: the editor lists it"):
        j.click_node(pf.listed("TTRC"), button=3)
        j.click_node(pf.a11y.find("ZEVA", role="menu item", name="Edit Investment"))
        zeva.window(new=True, exclude=[main])
        pf.select_tab(j, "Transactions")
        pf.a11y.find("ZEVA", role="list item", predicate=lambda n: "Buy Long" in (n.description or ""))
