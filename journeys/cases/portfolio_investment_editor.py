"""The investment editor on a portfolio of two: the transactions list shows its first row below
its header, Next and Back show each investment's own transactions, and a Company Details value is
edited in place."""

import re

from cases import _portfolio as pf

LIMIT = 600


def transactions():
    """The rows of the transactions list (its columns read "Action: Buy Long")."""
    return [n for n in pf.a11y.application("ZEVA").find_all("list item")
            if n.has("showing") and "Buy Long" in (n.description or "")]


def run(j):
    pf.write_data_file(j, "ttrc.csv", 51.95)
    pf.write_data_file(j, "msft.csv", 180.0)
    with j.step("two investments are added, the first with a purchase"):
        zeva, main = pf.start_declined(j)
        editor = pf.open_editor_from_launch_panel(j, zeva, main)
        pf.add_in_editor(j, "ttrc", ("90", "42.8", "8"))
        pf.add_in_editor(j, "msft")
        j.click_node(pf.a11y.find("ZEVA", role="push button", name="Cancel"))
        j.wait_gone(editor)
        pf.listed("MSFT")

    with j.step("Edit Investment on the first row opens the editor on it"):
        row = pf.listed("TTRC")
        j.click_node(row, button=3)
        j.click_node(pf.a11y.find("ZEVA", role="menu item", name="Edit Investment"))
        editor = zeva.window(new=True, exclude=[main])

    with j.step("its transactions list shows the purchase below the list's header"):
        pf.select_tab(j, "Transactions")
        purchase = j.wait(lambda: transactions(), "the purchase in the list")[0]
        header = pf.a11y.find("ZEVA", role="table column header", name="Date")
        _, header_y, _, header_h = header.extents()
        _, row_y, _, _ = purchase.extents()
        j.check(row_y >= header_y + header_h, f"the first row at {row_y} lies below the header "
                f"ending at {header_y + header_h}")

    with j.step("Next shows the second investment, which has no transactions; Back the first again"):
        j.click_node(pf.a11y.find("ZEVA", role="push button", name="Next >>"))
        j.wait(lambda: not transactions(), "the list to show no purchase for MSFT")
        j.click_node(pf.a11y.find("ZEVA", role="push button", name="<< Back"))
        j.wait(lambda: transactions(), "the list to show TTRC's purchase again")

    with j.step("a Company Details value is edited in place"):
        pf.select_tab(j, "Company Details")
        industry = pf.a11y.find("ZEVA", role="list item", name=re.compile("Industry"))
        x, y, w, h = industry.extents()
        # The value column is the right part of the row.
        j.click(x + w * 3 // 4, y + h // 2)
        j.type("Software")
        j.key("Return")
        pf.a11y.find("ZEVA", role="list item", name="Software")
