"""A new user's first prediction file: getting started, the wizard with custom data, the price
file (a quoted header, daily bars), both systems training, the prediction output against the
saved file's engines, then save, quit and reopen with the same figures."""

import json
import os
import re
import shutil
import subprocess

from harness import a11y, registry
from harness.waiting import wait_for

LIMIT = 900

SYMBOL = "TTRC"
TOTAL_ROW = re.compile(r"Total 15 Day Forecasted Change")
FUTURE_DAYS = 15
# The analysis views of a file trained without batch training (which alone has "Epochs Range").
ANALYSIS_VIEWS = ("Prediction Graph", "Error Correlation Chart", "Visual Net", "Evaluate Inputs", "Input Period",
                  "Prediction Range", "Net's Weights", "2D Net's Weights", "3D Net's Weights",
                  "Export Solution's Results")


def write_price_file(j):
    """The shared S&P 500 history in the shape a user brings: a quoted header, daily bars."""
    source = j.source("testdata", "prices", "SP500.csv")
    with open(source, encoding="ascii") as f:
        lines = f.read().splitlines()
    path = j.path("prices", f"{SYMBOL}.csv")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii") as out:
        out.write('"Date","Open","High","Low","Close","Volume"\n')
        for line in lines[1:]:
            date, o, h, low, c, _adj, v = line.split(",")
            out.write(f"{date},{o},{h},{low},{c},{v}\n")
    return path


def press(j, app, name, role="push button"):
    """Clicks the showing control of that role and name."""
    node = a11y.find(app, role=role, name=name)
    j.click_node(node)
    return node


def act(j, node, limit=60):
    """Clicks the object once it is enabled and showing (a greyed command takes no click)."""
    wait_for(lambda: node.has("enabled") and node.has("showing"), limit, f"{node!r} to be enabled")
    j.click_node(node)


def select_item(j, app, name, limit=30):
    """Clicks a tree item until it is the selected one (a first click may only take the focus)."""
    def selected():
        node = a11y.find(app, role="table cell", name=name)
        if node.has("selected"):
            return node
        j.click_node(node)
        return None
    return j.wait(selected, f"the tree item {name!r} to be selected", limit=limit)


def press_item(j, app, name, limit=30):
    """Clicks a tree item until it is the selected one."""
    def selected():
        node = a11y.find(app, role="table cell", name=name)
        if node.has("selected"):
            return node
        act(j, node)
        return None
    return j.wait(selected, f"the tree item {name!r} to be selected", limit=limit)


def open_output(j):
    """The prediction system's output view: its tree item opens the group on its first view."""
    def expanded():
        node = a11y.find("ZEVA", role="table cell", name="Prediction System")
        if node.has("expanded"):
            return node
        # The group's button, left of its picture and label.
        x, y, _, h = node.extents()
        j.click(x - 30, y + h // 2)
        return None
    j.wait(expanded, "the Prediction System group to open", limit=30)
    a11y.find("ZEVA", role="table cell", name="System Output")
    press_item(j, "ZEVA", "System Output")


def answer_next(j, zeva, main, what, limit=120):
    """Waits for a window of ZEVA over its main window, answers it with Enter and waits for it to
    close; returns its title."""
    box = j.wait(lambda: next((w for w in reversed(zeva.windows()) if w != main), None), what, limit=limit)
    title = box.title()
    box.activate()
    j.key("Return")
    j.wait_gone(box)
    return title


def total_row(j, app):
    """The prediction output's total row: its text with the forecasted change."""
    node = a11y.find(app, role="list item", name=TOTAL_ROW, limit=300)
    return node.name + " | " + node.description


def cell(description, column):
    """A cell's text from a list row's description ("Close: 1.00, Change: ..., ...")."""
    m = re.search(rf"(?:^|, ){re.escape(column)}: ([^,]*)", description)
    return m.group(1).strip() if m else ""


def output_figures(j, limit=300):
    """What the prediction output shows: the total forecasted change and its percentage, and the
    forecast of each future day, oldest first. The output writes its rows one at a time, the total
    row first, so the figures are read once every forecast row under it holds its number."""
    a11y.find("ZEVA", role="list item", name=TOTAL_ROW, limit=limit)

    def filled():
        rows = a11y.find("ZEVA", role="list item", name=TOTAL_ROW, limit=5).acc.parent
        items = [a11y.Node(rows.getChildAtIndex(i)) for i in range(rows.childCount)]
        at = next(i for i, n in enumerate(items) if TOTAL_ROW.search(n.name))
        texts = [cell(n.description, "Forecast") for n in items[at + 1:at + 1 + FUTURE_DAYS]]
        return (items[at], texts) if len(texts) == FUTURE_DAYS and all(texts) else None

    total, texts = j.wait(filled, "every forecast row under the total row", limit=60)
    future = [float(t) for t in texts]
    # Daily bars have no time of day to show.
    j.check("Time:" not in total.description, f"a time column on daily data: {total.description!r}")
    return {"change": cell(total.description, "Forecast Change"),
            "percent": cell(total.description, "Forecast %Change").rstrip("%"),
            "future": list(reversed(future))}


def engine_figures(j, zvn):
    """What the saved file's engines report, read by the core's test program from a copy of it."""
    folder = j.path("figures")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copyfile(zvn, os.path.join(folder, "file.zvn"))
    env = dict(os.environ, ZEVA_FILE_FIGURES=f"print:{folder}", QT_QPA_PLATFORM="offscreen", QT_FONT_DPI="96")
    run = subprocess.run([j.bin("appcore_tests"), "--gtest_filter=ZEVAFileFigures.Stage"], env=env,
                         capture_output=True, text=True, timeout=300)
    j.check(run.returncode == 0, f"the figures stage failed: {run.stdout[-2000:]}")
    with open(os.path.join(folder, "figures.json"), encoding="ascii") as f:
        return json.load(f)


def check_agree(j, shown, engines, what):
    """The view's figures against the engines': each to the places the view shows."""
    base = engines["past"][-1]
    future = engines["future"][:FUTURE_DAYS]
    change = future[-1] - base
    for got, want, name in ((shown["change"], change, "total forecasted change"),
                            (shown["percent"], change / base * 100, "total forecasted change in %")):
        places = len(got.split(".")[1]) if "." in got else 0
        j.check(abs(float(got) - want) <= 0.5 * 10 ** -places + 1e-6,
                f"{what}: the {name} shown {got!r}, the engines' {want:.6f}")
    j.check_equal(len(shown["future"]), FUTURE_DAYS, f"{what}: the forecast rows")
    for day, (got, want) in enumerate(zip(shown["future"], future)):
        j.check(abs(got - want) <= 0.005 + 1e-6, f"{what}: day {day + 1}'s forecast shown {got}, the engines' {want:.6f}")


def run(j):
    prices = write_price_file(j)
    zeva = j.start("ZEVA")
    main = zeva.window()

    with j.step("the getting-started box's OK opens the wizard"):
        j.wait(lambda: len(zeva.windows()) >= 2, "the getting-started box")
        zeva.windows()[-1].activate()
        j.key("Return")
        a11y.find("ZEVA", role="table cell", name="Data Parameters")

    with j.step("the wizard's symbol field takes the typed symbol"):
        wizard = zeva.windows()[-1]
        wizard.activate()
        j.click_node(a11y.find("ZEVA", role="text", name="Symbol:"))
        j.type(SYMBOL)
        j.wait(lambda: a11y.find("ZEVA", role="text", name="Symbol:").text() == SYMBOL, "the typed symbol")

    with j.step("a click on the wizard's Data Parameters shows that page"):
        select_item(j, "ZEVA", "Data Parameters", limit=10)

    with j.step("the custom-data choice is clicked"):
        custom = a11y.find("ZEVA", role="radio button", name="Custom Data (Browse for Data File on Completion)")
        act(j, custom)
        j.wait(lambda: a11y.find("ZEVA", role="radio button", name=custom.name).has("checked"),
               "the custom-data choice to be checked")

    with j.step("Finish asks where to save the new file"):
        before = set(zeva.windows())
        act(j, a11y.find("ZEVA", role="push button", name="Finish"))
        save = j.wait(lambda: next((w for w in zeva.windows() if w not in before), None), "the save dialog")
        j.check_equal(save.title(), "Save As", "the save dialog's title")
        before = set(zeva.windows())
        j.key("Return")

    with j.step("the browse hint, then the Open dialog refuses the proposed name of no file"):
        hint = j.wait(lambda: next((w for w in reversed(zeva.windows()) if w not in before), None), "the browse hint")
        a11y.find("ZEVA", predicate=lambda n: n.name.startswith("Browse for custom data file..."))
        before = set(zeva.windows())
        hint.activate()
        j.key("Return")
        opened = j.wait(lambda: next((w for w in zeva.windows() if w not in before), None), "the Open dialog")
        j.check_equal(opened.title(), "Open", "the price file dialog's title")
        before = set(zeva.windows())
        j.key("Return")
        refusal = j.wait(lambda: next((w for w in zeva.windows() if w not in before), None), "the file-not-found box")
        a11y.find("ZEVA", predicate=lambda n: "File not found." in n.name)
        refusal.activate()
        j.key("Return")
        j.wait_gone(refusal)
        j.check(opened.exists(), "the Open dialog closed on a name of no file")

    with j.step("the price file under the offered name loads and the training offer follows"):
        # The user types the price file's path into the dialog's name field.
        opened.activate()
        before = set(zeva.windows())
        j.key("ctrl+a")
        j.type(prices)
        j.key("Return")
        j.wait_gone(opened)
        saved = j.path("Documents", f"{SYMBOL}.zvn")
        j.wait_file(saved, what="the new prediction file", limit=300)
        offer = j.wait(lambda: next((w for w in zeva.windows() if w not in before and w != opened), None),
                       "the offer to start training", limit=300)
        j.check_equal(offer.title(), "  Start Prediction System Training", "the offer's title")

    with j.step("OK trains the prediction system, the trade system's offer trains it too"):
        offer.activate()
        j.key("Return")
        j.wait_gone(offer)
        signal = answer_next(j, zeva, main, "the trade system's offer")
        j.check_equal(signal, "  Start Trade System Training", "the second offer's title")
        j.check_equal(answer_next(j, zeva, main, "the what's-next box").strip(), "What's Next?",
                      "the third box's title")
        # The last options page shown, the online tutorials', advises on the configurations.
        j.check_equal(answer_next(j, zeva, main, "the tutorials' advice"), "ZEVA Configurations",
                      "the tutorials' advice's title")

    with j.step("the tree's systems are enabled and the prediction output shows its forecast"):
        main.activate()
        for name in ("ZEVA", "Prediction System", "Trade System"):
            node = a11y.find("ZEVA", role="table cell", name=name)
            j.check(node.has("enabled") or node.has("sensitive"), f"the tree's {name} is disabled")
        open_output(j)
        first = total_row(j, "ZEVA")
        j.check("%" in first, f"no forecasted change in {first!r}")

    with j.step("a finished generation changes the forecast shown"):
        j.wait(lambda: total_row(j, "ZEVA") != first, "the forecast of the first generation", limit=600)

    with j.step("Training > Prediction System Training and Trade System Training stop both"):
        def start_button_shows(name):
            return lambda: any(n.has("showing") for n in a11y.application("ZEVA").find_all(
                role="push button", name=f"Start {name} Training"))
        for key, name in (("p", "Prediction System"), ("s", "Trade System")):
            # Linked systems stop together: a system the first stop ended is not toggled again.
            if start_button_shows(name)():
                continue
            main.activate()
            j.key("alt+t")
            # The letter goes to the Training menu once it is open.
            a11y.find("ZEVA", role="menu item", predicate=lambda n: n.name.endswith(f"{name} Training"), limit=30)
            j.key(key)
            j.wait(start_button_shows(name), f"the tool bar to offer Start {name} Training", limit=120)
        j.wait(lambda: "Idle" in " ".join(n.name for n in a11y.find("ZEVA", role="status bar").find_all()),
               "the status bar to say Idle", limit=120)

    with j.step("every view of the prediction system opens without a message"):
        for name in ("System Details", "All Solution's Details", "Current Solution's Details"):
            press_item(j, "ZEVA", name)
            j.check([w for w in zeva.windows() if w != main] == [], f"a window over {name!r}")
        act(j, a11y.find("ZEVA", role="table cell", name="Analysis Views"))
        for name in ANALYSIS_VIEWS:
            press_item(j, "ZEVA", name)
            j.check([w for w in zeva.windows() if w != main] == [], f"a window over {name!r}")
        open_output(j)

    saved = j.path("Documents", f"{SYMBOL}.zvn")
    with j.step("Ctrl+S saves the trained file"):
        # The forecast the stop posted has long been shown by now.
        stopped = total_row(j, "ZEVA")
        before = os.stat(saved).st_mtime_ns
        main.activate()
        j.key("ctrl+s")
        j.wait(lambda: os.stat(saved).st_mtime_ns != before, "the file to be saved", limit=30)

    with j.step("the saved file's engines are trained"):
        shown = output_figures(j)
        print(f"[first_prediction_file] the output: {shown}", flush=True)
        j.check_equal(total_row(j, "ZEVA"), stopped, "the total row once saved")
        engines = engine_figures(j, saved)
        print(f"[first_prediction_file] the saved file's engines: {engines}", flush=True)
        j.check(engines["generations"] > 1, f"the saved file is untrained: {engines}")

    with j.step("the output's forecast is what the saved file's engines report", keep_going=True):
        check_agree(j, shown, engines, "after training")

    with j.step("File > Exit asks only whether to save the new portfolio; No quits"):
        main.activate()
        j.key("alt+f")
        j.key("x")
        question = j.wait(lambda: next((w for w in zeva.windows() if w != main), None), "the portfolio's question")
        a11y.find("ZEVA", predicate=lambda n: n.name == "Save New Portfolio File?")
        act(j, a11y.find("ZEVA", role="push button", name="No"))
        j.wait_gone(question)
        j.check_equal(zeva.wait_exit(limit=120), 0, "the exit code")
        j.check_equal(registry.read(j.home, r"Software\Quarvex Tech\ZEVA\Settings", "NewUser"), 0,
                      "NewUser after the first file")

    with j.step("the file opened again"):
        again = j.start("ZEVA", j.path("Documents", f"{SYMBOL}.zvn"))
        main = again.window(re.compile(rf"^ZEVA - \[{SYMBOL}\.zvn\]$"))

    with j.step("the fundamental data's message while the file opens is answered, the program stays usable"):
        box = j.wait(lambda: next((w for w in again.windows() if w != main), None), "the fundamental data's message")
        j.check_equal(box.title(), f"ZEVA: Message for {SYMBOL}", "the message's title")
        a11y.find("ZEVA", predicate=lambda n: n.name.startswith(f"Fundamental Data unavailable for {SYMBOL}"))
        box.activate()
        j.key("Return")
        j.wait_gone(box)
        open_output(j)

    with j.step("the reopened file's output shows the forecast its engines report", keep_going=True):
        again_shown = output_figures(j, limit=60)
        check_agree(j, again_shown, engines, "after reopening")

    with j.step("Ctrl+N opens the new-file wizard, its Cancel closes it"):
        main.activate()
        j.key("ctrl+n")
        wizard = j.wait(lambda: next((w for w in again.windows() if w != main), None), "the new-file wizard")
        j.check_equal(wizard.title().strip(), "New ZEVA File", "the wizard's title")
        act(j, a11y.find("ZEVA", role="push button", name="Cancel"))
        j.wait_gone(wizard)
