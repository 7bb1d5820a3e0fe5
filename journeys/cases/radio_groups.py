"""Radio buttons: a click or an arrow key in the new-file wizard's Data Parameters page leaves exactly
one button of its group checked, whichever was checked before."""

import re

from harness import a11y

NEW_FILE = re.compile(r"^\s*New ZEVA File")
DATA_KINDS = ("End of Day Data", "Intraday Data (Requires 3rd Party Data Provider)",
              "Custom Data (Browse for Data File on Completion)")


def radios(dialog):
    """The showing radio buttons of the dialog, by name."""
    out = {}
    for n, _ in dialog.walk():
        try:
            if n.role == "radio button" and n.has("showing"):
                out[n.name] = n
        except Exception:  # noqa: BLE001 - gone while read
            continue
    return out


def checked(dialog, names):
    found = radios(dialog)
    return sorted(name for name in names if name in found and found[name].has("checked"))


def run(j):
    zeva = j.start("ZEVA")
    with j.step("the getting-started box's OK opens the new-file wizard"):
        zeva.window()
        box = zeva.window("Getting Started")
        box.activate()
        j.key("Return")
        j.wait_gone(box)
        wizard = zeva.window(NEW_FILE)
        wizard.activate()
        dialog = a11y.find("ZEVA", role="dialog", name=NEW_FILE)
        j.type("ibm")  # the caret starts in Symbol; a page further on needs one

    with j.step("the page tree opens the Data Parameters page with its three kinds of data"):
        item = a11y.find("ZEVA", name=re.compile(r"^\s*Data Parameters"),
                         predicate=lambda n: n.role in ("tree item", "table cell", "list item"))
        j.click_node(item)
        j.wait(lambda: all(name in radios(dialog) for name in DATA_KINDS),
               "the three data radio buttons on the screen")
        j.wait(lambda: len(checked(dialog, DATA_KINDS)) == 1, "one data kind checked to begin with")

    for name in (DATA_KINDS[2], DATA_KINDS[0], DATA_KINDS[2], DATA_KINDS[1], DATA_KINDS[0]):
        with j.step(f"a click on {name!r} leaves it the only one of the group checked"):
            j.click_node(radios(dialog)[name])
            j.wait(lambda: checked(dialog, DATA_KINDS) == [name],
                   f"{name!r} alone checked (now: {checked(dialog, DATA_KINDS)})", limit=20)

    for key, want in (("Down", DATA_KINDS[1]), ("Up", DATA_KINDS[0])):
        with j.step(f"{key} moves the choice of data to {want!r}, the only one checked"):
            j.key(key)
            j.wait(lambda: checked(dialog, DATA_KINDS) == [want],
                   f"{want!r} alone checked (now: {checked(dialog, DATA_KINDS)})", limit=20)
