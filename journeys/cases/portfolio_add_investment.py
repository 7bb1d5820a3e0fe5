"""A new user adds an investment from the launch panel, offline: it is valued at its data file's
last close (the file saved in lower case, the symbol typed in lower case), and says so."""

from cases import _portfolio as pf

LIMIT = 600


def run(j):
    pf.write_data_file(j, "ttrc.csv", 51.95)
    with j.step("the getting-started box is declined"):
        zeva, main = pf.start_declined(j)

    with j.step("the launch panel's Add New Investments opens the investment editor"):
        editor = pf.open_editor_from_launch_panel(j, zeva, main)

    with j.step("a symbol typed in lower case is added"):
        pf.add_in_editor(j, "ttrc")

    with j.step("Cancel closes the editor"):
        j.click_node(pf.a11y.find("ZEVA", role="push button", name="Cancel"))
        j.wait_gone(editor)

    with j.step("the investment is listed, valued at the data file's last close and marked so"):
        row = pf.listed("TTRC", lambda n: "51.95" in n.description)
        j.check("Close" in row.description, f"the time column names the close: {row.description}")
