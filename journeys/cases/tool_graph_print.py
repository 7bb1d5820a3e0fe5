"""A tool's graph is printed to a PDF file and saved as a picture through its context menu, on a
desktop without a printer."""

import os

from cases import _portfolio as pf

LIMIT = 600


def graph_menu(j, zeva, main, item):
    """Right-clicks the Auto Correlation graph and chooses an item of its menu."""
    mx, my, mw, mh = main.geometry()
    j.click(mx + mw * 6 // 10, my + mh * 4 // 10, button=3)
    pf.a11y.find("ZEVA", role="menu item", name=item)
    # The keyboard walks the menu to the item and chooses it.
    for _ in range(4):
        if pf.a11y.find("ZEVA", role="menu item", name=item).has("selected"):
            break
        j.key("Down")
    j.key("Return")


def run(j):
    pf.write_data_file(j, "ttrc.csv", 51.95)
    with j.step("an investment is added offline"):
        zeva, main = pf.start_declined(j)
        editor = pf.open_editor_from_launch_panel(j, zeva, main)
        pf.add_in_editor(j, "ttrc")
        j.click_node(pf.a11y.find("ZEVA", role="push button", name="Cancel"))
        j.wait_gone(editor)

    with j.step("Tools > Auto Correlation analyses it"):
        main.activate()
        before = set(zeva.windows())
        j.key("alt+o")
        j.wait(lambda: set(zeva.windows()) - before, "the Tools menu to open")
        # The menu opens on its first item; Auto Correlation is its ninth.
        j.key(*(["Down"] * 8), "Return")
        pf.a11y.find("ZEVA", role="label", name="Max Lag Period")
        # The symbol box has the focus; Down chooses the portfolio's investment.
        j.key("Down")
        graph = pf.a11y.find("ZEVA", name="AutoCorrelation Window").extents()
        # The correlation curve is drawn in green.
        j.wait_pixels(lambda img: img.share(graph, lambda c: c[1] > 200 and c[0] < 60 and c[2] < 60, step=1) > 0.001,
                      "the correlation curve drawn")

    with j.step("the graph's context menu opens the dialog that saves it as a picture"):
        graph_menu(j, zeva, main, "Save to File")
        saving = zeva.window("Save As")

    with j.step("the name typed into the dialog names the saved picture"):
        picture = j.path("graph.bmp")
        j.type(picture)
        j.key("Return")
        j.wait_file(picture, lambda data: data.startswith(b"BM"), "the saved picture")
        j.check(os.path.getsize(picture) > 1000, "the picture holds the graph")

    with j.step("the save dialog is left with Escape"):
        if saving.exists():
            saving.activate()
            j.key("Escape")
            j.wait_gone(saving)

    with j.step("the graph's context menu prints it to a PDF file", keep_going=True):
        pdf = j.path("graph.pdf")
        graph_menu(j, zeva, main, "Print Graph")
        dialog = zeva.window("Print")
        # Its rows: Printer (none on this desktop), Print to PDF file with the file's name, Copies.
        to_file = pf.a11y.find("ZEVA", role="check box", name="Print to PDF file:")
        j.key("Tab", "space")
        j.wait(lambda: to_file.has("checked"), "Print to PDF file ticked by Tab and Space")
        j.key("Tab")
        j.type(pdf)
        j.key("Return")
        j.wait_gone(dialog)
        j.wait_file(pdf, lambda data: data.startswith(b"%PDF"), "the printed PDF file")
