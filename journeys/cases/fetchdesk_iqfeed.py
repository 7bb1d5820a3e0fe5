"""Fetchdesk on a fresh home, then a list made, saved, reopened and brought up to date from the
fake IQFeed program (bin/FakeIQFeed on 127.0.0.1)."""

import os
import re

from harness import a11y

# The feed says it is connected; level 1 and the lookup connection answer the protocol question.
SCRIPT = """[admin]
send S,STATS,127.0.0.1,60020,500,3,1,0,0,0,Mar 05 9:29AM,Mar 05 9:30AM,Connected,6.2.0.25,123456,1.1,2.2,0.5,0.1,0.0,0.0
[level1]
expect S,SET PROTOCOL,5.0
send S,CURRENT PROTOCOL,5.0\\r
[lookup]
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
    # The reference lists the lookup connection loads first, then IBM's daily history.
    lists = [arg for name in ("SLM", "SST", "STC", "SMC")
             for arg in ("--lookup", name + "=" + j.source("testdata", "iqfeed", "lists.reply"))]
    feed = j.spawn("FakeIQFeed", [j.bin("FakeIQFeed"), "--script", script, *lists,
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

    with j.step("the tool bar's Add button opens the Add Stock Symbols dialog"):
        fmain.activate()
        bar = a11y.find("Fetchdesk", role="tool bar")
        # Its buttons: New, Open, Save, Save As, then Locate, Add, Delete, Delete All and Clean.
        j.click_node([n for n in bar.children() if n.role == "push button"][5])
        add = fetch.window("Add Stock Symbols", exclude={fmain}, limit=20)

    with j.step("a symbol typed and added; the dialog closed"):
        edit = a11y.find("Fetchdesk", role="text")
        j.click_node(edit)
        j.type("IBM")
        j.wait(lambda: edit.text() == "IBM", "the symbol typed")
        j.click_node(a11y.find("Fetchdesk", role="push button", name="Add", predicate=a11y.in_dialog("Add Stock Symbols")))
        j.wait(lambda: a11y.find("Fetchdesk", role="list item", name="IBM", limit=20), "IBM in the list")
        add.close_by_wm()
        j.wait_gone(add)

    with j.step("Ctrl+S asks for a name and saves the list"):
        fmain.activate()
        j.key("ctrl+s")
        dialog = fetch.window(exclude={fmain})
        # The file dialog starts in the home folder; its File name box is clicked into first (the
        # dialog's parts are not on the accessibility bus: the box is 55 px above its bottom).
        dialog.click(240, -55)
        j.key("ctrl+a")
        j.type(j.path("Documents", "mylist"))
        j.key("Return")
        j.wait_gone(dialog)

        def saved_list():
            for folder, _, files in os.walk(j.home):
                for f in files:
                    if f.endswith(".fdk"):
                        with open(os.path.join(folder, f), "rb") as fh:
                            if b"IBM" in fh.read():
                                return os.path.join(folder, f)
            return None
        listing = j.wait(saved_list, "a list file holding IBM")
        fmain.close_by_wm()
        j.check_equal(fetch.wait_exit(), 0, "Fetchdesk's exit code")

    with j.step("the list is saved under the name typed", keep_going=True):
        j.check_equal(listing, j.path("Documents", "mylist.fdk"), "the saved list")

    with j.step("reopened with the list, Download Now asks the feed for IBM's history and writes its file"):
        again = j.start("Fetchdesk", listing)
        amain = again.window()
        amain.activate()
        # The client takes history requests once the feed's reference lists have loaded; the
        # user starts the download when the program has connected (the last list asked for).
        j.wait(lambda: re.search(r"^lookup SMC", feed.output(), re.M), "the feed's last reference list")

        def asked():
            return re.search(r"^lookup HDX,IBM,", feed.output(), re.M)

        # A download refused while the lists were still being read is told in a box, which the
        # user closes before trying again.
        for _ in range(3):
            amain.activate()
            j.click_node(a11y.find("Fetchdesk", role="push button", name="Download Now"))
            j.wait(lambda: asked() or [w for w in again.windows() if w != amain],
                   "the download to ask the feed or to say why not", limit=60)
            if asked():
                break
            box = [w for w in again.windows() if w != amain][-1]
            box.activate()
            j.key("Return")
            j.wait_gone(box)
        j.check(asked(), "no daily history request for IBM")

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
