"""Fetchdesk on a fresh home, then a list made, saved, reopened and brought up to date from the
fake IQFeed program (bin/FakeIQFeed on 127.0.0.1)."""

import os
import re

from harness import a11y

# The feed says it is connected; level 1 answers the protocol question.
SCRIPT = """[admin]
send S,STATS,127.0.0.1,60020,500,3,1,0,0,0,Mar 05 9:29AM,Mar 05 9:30AM,Connected,6.2.0.25,123456,1.1,2.2,0.5,0.1,0.0,0.0
[level1]
expect S,SET PROTOCOL,5.0
send S,CURRENT PROTOCOL,5.0\\r
"""


def list_painted(j, window):
    x, y, w, h = window.geometry()
    return j.grab().share((x + w // 2, y + h * 2 // 5, w // 3, h // 4), lambda p: min(p) > 235) > 0.8


def start_feed(j):
    """bin/FakeIQFeed with the journey's home: it registers its ports where the programs look."""
    script = j.path("tmp", "feed.script")
    with open(script, "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    feed = j.spawn("FakeIQFeed", [j.bin("FakeIQFeed"), "--script", script,
                                  "--lookup", "HDX,=" + j.source("testdata", "iqfeed", "daily.reply")])
    j.wait(lambda: "ready" in feed.output(), "the fake IQFeed program to print its ports")
    return feed


def run(j):
    with j.step("Fetchdesk on a fresh home (the main program never run there) shows its window"):
        first = j.start("Fetchdesk")
        window = first.window()
        # The frame has made its view once the list of securities (white) is painted.
        j.wait(lambda: first.running() and list_painted(j, window), "the list of securities painted")
        j.check(first.running(), f"Fetchdesk ended (code {first.process.returncode()})")
    first.stop()

    with j.step("after the main program's first start, Fetchdesk shows its window and stays"):
        zeva = j.start("ZEVA")
        main = zeva.window()
        box = zeva.window(exclude={main})
        box.activate()
        j.key("Escape")
        j.wait_gone(box)
        main.close_by_wm()
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")
        fetch = j.start("Fetchdesk")
        fmain = fetch.window()
        j.wait(lambda: fetch.running() and list_painted(j, fmain), "the list of securities painted")
        j.check(fetch.running(), "Fetchdesk ended")

    feed = start_feed(j)

    with j.step("Stocks > Add opens the Add Stock Symbols dialog",
                xfail="D2: Alt+S opens no menu in Fetchdesk (and its tool bar ignores clicks)"):
        fmain.activate()
        j.key("alt+s")
        j.key("a")
        add = fetch.window(re.compile("Add Stock Symbols|Fetchdesk"), exclude={fmain}, limit=20)

    with j.step("a symbol typed and added; the dialog closed"):
        j.type("IBM")
        j.key("Return")
        add.close_by_wm()
        j.wait_gone(add)

    with j.step("Ctrl+S asks for a name and saves the list under it"):
        fmain.activate()
        j.key("ctrl+s")
        dialog = fetch.window(exclude={fmain})
        j.type("mylist")
        j.key("Return")
        j.wait_gone(dialog)
        saved = j.wait_file(j.path("Documents", "mylist.fdk"), lambda b: b"IBM" in b,
                            "Documents/mylist.fdk holding IBM")
        j.check(saved, "the list is empty")
        fmain.close_by_wm()
        j.check_equal(fetch.wait_exit(), 0, "Fetchdesk's exit code")

    with j.step("reopened with the list, Download Now asks the feed for IBM's history and writes its file"):
        again = j.start("Fetchdesk", j.path("Documents", "mylist.fdk"))
        amain = again.window()
        amain.activate()
        node = a11y.find("Fetchdesk", role="push button", name="Download Now")
        j.click_node(node)
        j.wait(lambda: re.search(r"^lookup HDX,IBM,", feed.output(), re.M), "a daily history request for IBM")

        def data_file():
            for folder, _, files in os.walk(j.home):
                for f in files:
                    if f.upper().startswith("IBM") and not f.endswith(".fdk"):
                        path = os.path.join(folder, f)
                        with open(path, "rb") as fh:
                            if b"12.80" in fh.read():
                                return path
            return None
        j.wait(data_file, "IBM's data file with the feed's last close (12.80)")
