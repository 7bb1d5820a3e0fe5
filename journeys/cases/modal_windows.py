"""Message boxes and dialogs stand above their owner (also above an always-on-top owner), carry it
as their transient parent, keep the keyboard when the owner is clicked, and every top-level window's
X title is its own caption."""

import re

from harness import a11y



def check_title(j, window, title, what):
    """The window's X title against its caption (a string, or a pattern for a caption with a
    version in it); the caption's leading spaces, which only place it, do not count."""
    got = window.title().strip()
    if hasattr(title, "search"):
        j.check(title.search(got), f"_NET_WM_NAME of {what}: {got!r} does not match {title.pattern!r}")
    else:
        j.check_equal(got, title, f"_NET_WM_NAME of {what}")


def check_owned(j, owner, owned, what, owner_title, owned_title, marks):
    """The steps for one owned window: above its owner, transient for it, both titles right."""
    with j.step(f"{what} stands above its owner", keep_going=True, xfail=marks.get("above")):
        def above():
            order = [w.id for w in j.windows()]
            return owned.id in order and owner.id in order and order.index(owned.id) > order.index(owner.id)
        j.wait(above, f"{what} above its owner in the stacking order", limit=20)
    with j.step(f"{what} is transient for its owner", keep_going=True, xfail=marks.get("transient")):
        got = owned.transient_for()
        j.check_equal(got and hex(got), hex(owner.id), f"WM_TRANSIENT_FOR of {what}")
    with j.step(f"{what}'s title is its caption {getattr(owned_title, 'pattern', owned_title)!r}", keep_going=True, xfail=marks.get("owned_title")):
        check_title(j, owned, owned_title, what)
    if owner_title is not None:
        with j.step(f"its owner's title is its caption {getattr(owner_title, 'pattern', owner_title)!r}", keep_going=True,
                    xfail=marks.get("owner_title")):
            check_title(j, owner, owner_title, "the owner")


def run(j):
    # The updater first, on the fresh home: its first check fails without a server and says so.
    pilot = j.start("Patchpilot")
    with j.step("the updater stays on top of other windows and its failed check opens a message box"):
        pmain = pilot.window()
        j.wait(lambda: len(pilot.windows()) >= 2, "the updater's message box")
        by_size = sorted(pilot.windows(), key=lambda w: w.geometry()[2] * w.geometry()[3])
        pbox, pmain = by_size[0], by_size[-1]
        j.check("ABOVE" in pmain.states(), f"the updater is not always on top: {pmain.states()}")
    updater = re.compile(r"^Program Updater v\d+\.\d\d$")
    check_owned(j, pmain, pbox, "the updater's message box", updater, updater,
                {})
    with j.step("the box answered, Escape cancels the updater"):
        pbox.activate()
        j.key("Return")
        j.wait_gone(pbox)
        pmain.activate()
        j.key("Escape")
        j.check_equal(pilot.wait_exit(), 0, "the updater's exit code")

    zeva = j.start("ZEVA")
    with j.step("ZEVA on a fresh home opens the getting-started box over its main window"):
        main = zeva.window()
        box = zeva.window(exclude={main})
    check_owned(j, main, box, "the getting-started box", "ZEVA - Untitled", "Getting Started",
                {})

    with j.step("Enter opens the wizard"):
        box.activate()
        j.key("Return")
        j.wait_gone(box)
        wizard = zeva.window(exclude={main})
    check_owned(j, main, wizard, "the wizard", None, "New ZEVA File", {})

    with j.step("closed by the window manager, the wizard leaves a note that it comes again"):
        wizard.close_by_wm()
        j.wait_gone(wizard)
        note = zeva.window(exclude={main})
    check_owned(j, main, note, "the note (a message box)", None, "ZEVA", {})
    with j.step("Enter closes the note; Ctrl+O opens the file dialog over the main window"):
        note.activate()
        j.key("Return")
        j.wait_gone(note)
        main.activate()
        j.key("ctrl+o")
        opened = zeva.window("Open ZEVA File")
    with j.step("a click on the main window leaves the file dialog active above it; the name typed next is "
                "the dialog's"):
        mx, my, mw, mh = main.geometry()
        j.click(mx + 20, my + mh - 40)
        j.wait_active("Open ZEVA File")
        order = [w.id for w in j.windows()]
        j.check(order.index(opened.id) > order.index(main.id), "the file dialog is below the main window")
        j.type("mylist")
        name = a11y.find("ZEVA", role="text", name="File name:")
        j.wait(lambda: name.text() == "mylist", "the typed name in File name")
        j.key("Escape")
        j.wait_gone(opened)
    with j.step("Alt+F4 on the main window ends ZEVA"):
        main.activate()
        j.key("alt+F4")
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")

