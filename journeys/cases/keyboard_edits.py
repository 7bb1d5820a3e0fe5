"""Typing into the programs' edits: every printable ASCII character and a few others into a
single-line edit, a multi-line edit and the file dialog's name field; the clipboard and undo keys."""

import os

PRINTABLE = "".join(chr(c) for c in range(0x20, 0x7F))
OTHERS = "é ü €"
# A file name with the shifted punctuation a name may hold on every system (no / \ : * ? " < > |).
FILE_NAME = "k a@()_&!#$%~{}^=+,;[]-é ü €"


def clear_field(j, multiline=False):
    if multiline:
        j.key("ctrl+Home", "ctrl+shift+End", "Delete")
    else:
        j.key("End", "shift+Home", "Delete")


def typed_into(j, text, multiline=False):
    clear_field(j, multiline)
    j.type(text)
    got = j.copy_field(multiline)
    j.check_equal(got, text, "what the edit holds after typing")


def run(j):
    zeva = j.start("ZEVA")
    with j.step("the getting-started box's OK (Enter) opens the wizard with the caret in Symbol"):
        main = zeva.window()
        j.wait(lambda: len(zeva.windows()) >= 2, "the getting-started box")
        box = zeva.windows()[-1]
        j.key("Return")
        j.wait_gone(box)
        wizard = j.wait(lambda: len(zeva.windows()) >= 2 and zeva.windows()[-1], "the wizard")
        j.check(wizard.geometry()[2] > box.geometry()[2] if box.exists() else True, "the wizard is the box")
        j.type("ttrc")
        # The symbol field keeps symbols in capitals.
        j.check_equal(j.copy_field(), "TTRC", "the Symbol field after typing ttrc")

    with j.step("Tab, Tab goes on to Name, which takes ordinary text as typed"):
        j.key("Tab", "Tab")
        typed_into(j, "Tetra Corp 2")

    with j.step("Name takes every printable ASCII character", keep_going=True):
        typed_into(j, PRINTABLE)

    with j.step("Name takes é ü €", keep_going=True):
        typed_into(j, OTHERS)

    with j.step("Ctrl+V and Shift+Insert paste, Ctrl+X cuts, Ctrl+Z undoes the cut"):
        clear_field(j)
        j.set_clipboard("pasted")
        j.key("ctrl+v")
        j.check_equal(j.copy_field(), "pasted", "Name after Ctrl+V")
        j.set_clipboard("more")
        j.key("End", "shift+Insert")
        j.check_equal(j.copy_field(), "pastedmore", "Name after Shift+Insert")
        j.set_clipboard("-")
        j.key("End", "shift+Home", "ctrl+x")
        j.wait(lambda: j.clipboard() == "pastedmore", "the cut text on the clipboard")
        j.check_equal(j.copy_field(), None, "Name after Ctrl+X (nothing left to copy)")
        j.key("ctrl+z")
        j.check_equal(j.copy_field(), "pastedmore", "Name after Ctrl+Z")

    with j.step("Tab, Tab, Tab from Name reaches the multi-line Notes, which keeps lines"):
        j.key("Tab", "Tab", "Tab")
        clear_field(j, multiline=True)
        j.type("first line")
        j.key("Return")
        j.type("second line")
        got = j.copy_field(multiline=True)
        j.check_equal((got or "").replace("\r\n", "\n"), "first line\nsecond line", "Notes")

    with j.step("Notes takes every printable ASCII character and é ü €", keep_going=True):
        clear_field(j, multiline=True)
        j.type(PRINTABLE)
        j.key("Return")
        j.type(OTHERS)
        got = j.copy_field(multiline=True)
        j.check_equal((got or "").replace("\r\n", "\n"), PRINTABLE + "\n" + OTHERS, "Notes after typing")

    with j.step("the wizard closed by the window manager; Enter answers the note that it comes again"):
        wizard.close_by_wm()
        j.wait_gone(wizard)
        note = zeva.window(exclude={main})
        note.activate()
        j.key("Return")
        j.wait_gone(note)
        main.activate()

    with j.step("Portfolio File > Save As by its mnemonics opens a file dialog"):
        before = set(zeva.windows())
        j.key("alt+f")
        j.key("i")
        j.key("a")
        dialog = zeva.window(exclude=before)

    with j.step("the name typed into the file dialog names the saved portfolio"):
        j.type(FILE_NAME)
        j.key("Return")

        def saved():
            for folder, _, files in os.walk(j.home):
                for f in files:
                    # The program keeps a backup of the portfolio it saves beside it.
                    if f.startswith(FILE_NAME) and not f.endswith(".bak"):
                        return os.path.join(folder, f)
            return None
        path = j.wait(saved, f"a portfolio file named {FILE_NAME!r}…", limit=30)
        j.check(path.endswith(".nnp"), f"the portfolio file {path} has no .nnp extension")
        j.wait_gone(dialog)
