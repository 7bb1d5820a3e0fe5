"""Fetchdesk on a home where ZEVA never ran: its window opens on the list given, names it, shows its
path, hides and shows its status bar, and says why a download could not bring a row up to date."""

import os
import re
import struct

from harness import a11y


def list_file(symbols_and_paths):
    """A Fetch Desk list file: the tag and version, the range, then symbol, data file and date."""
    def text(s):
        b = s.encode()
        return bytes([len(b)]) + b
    data = b"FetchdeskListFile" + struct.pack("<d", 1.19)
    data += struct.pack("<iqqii", len(symbols_and_paths), 0, 0, 1, 3)
    for symbol, path in symbols_and_paths:
        data += text(symbol) + text(path) + struct.pack("<q", 0)
    return data


def run(j):
    missing = j.path("Documents", "prices", "ZZZT.csv")
    listing = j.path("Documents", "watch.fdk")
    os.makedirs(os.path.dirname(missing), exist_ok=True)
    with open(listing, "wb") as f:
        f.write(list_file([("ZZZT", missing)]))

    fd = j.start("Fetchdesk", listing)
    with j.step("the main window opens and its title names the list"):
        main = fd.window(re.compile("Fetch Desk"))
        j.wait(lambda: main.title() == "watch.fdk - Fetch Desk", "the title to name the list")

    with j.step("the status bar shows the list's path"):
        j.wait(lambda: a11y.find("Fetchdesk", name=listing, limit=20), "the list's path in the status bar")

    with j.step("Download Now without a data source says why its row failed, once"):
        button = a11y.find("Fetchdesk", role="push button", name="Download Now")
        j.click_node(button)
        a11y.find("Fetchdesk", name=re.compile(r"1 of 1 symbols could not be brought up to date: no data "
                                               r"source is set up"))
        j.key("Return")

    with j.step("View > Status Bar, chosen with the mouse, hides the bar and shows it again", keep_going=True,
                xfail="D2: Fetchdesk's menus open neither by Alt+letter nor by a click on the menu bar"):
        def status_showing():
            return [n for n in a11y.applications("Fetchdesk")[0].find_all(name=listing) if n.has("showing")]
        for showing in (False, True):
            main.activate()
            before = set(fd.windows())
            j.click_node(a11y.find("Fetchdesk", role="menu item", name="View"))
            menu = j.wait(lambda: next((w for w in fd.windows() if w not in before), None), "the View menu",
                          limit=20)
            x, y, width, height = menu.geometry()
            # Its items: Toolbar, Status Bar.
            j.click(x + width // 2, y + height * 3 // 4)
            j.wait(lambda: bool(status_showing()) == showing,
                   "the status bar to " + ("show again" if showing else "hide"))

    with j.step("closing the window ends the program with exit code 0"):
        main.close_by_wm()
        # The list changed with the download's date: the save prompt may come; it is declined.
        def ended_or_prompt():
            if not fd.running():
                return True
            if len(fd.windows()) >= 2:
                no = [n for n in a11y.applications("Fetchdesk")[0].find_all(role="push button", name="No")
                      if n.has("showing")]
                if no:
                    j.click_node(no[0])
            return False
        j.wait(ended_or_prompt, "the program to end")
        j.check_equal(fd.wait_exit(), 0, "the exit code")
