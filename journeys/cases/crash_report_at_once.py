"""ZEVA ended by a fault: its report is shown at once by the program started again for it, with a
stack trace and no process id for an access address; without a restart the next start is quiet."""

import os
import re
import signal

from harness import a11y, registry


def report_text(j):
    path = j.path(".local", "state", "Quarvex Tech", "ZEVA Crash Report (Previous Run).txt")
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def run(j):
    zeva = j.start("ZEVA")
    with j.step("a fresh home: the getting-started box is declined"):
        zeva.window()
        j.wait(lambda: len(zeva.windows()) >= 2, "the getting-started box")
        j.key("Escape")
        j.wait(lambda: len(zeva.windows()) == 1, "the getting-started box to close")

    with j.step("a fault ends ZEVA and the error dialog comes up at once, saying it needs to close"):
        crashed = zeva.pid
        os.kill(crashed, signal.SIGSEGV)
        zeva.wait_exit()
        dialog = j.wait(lambda: next((w for w in j.windows() if w.pid() not in (None, crashed)
                                      and w.title().strip() == "ZEVA"), None), "the error dialog")
        a11y.find("ZEVA", name=re.compile(r"has encountered a problem and needs to close"))

    with j.step("the report holds a stack trace and names no process id as the access address"):
        text = report_text(j)
        trace = text.split("Stack Trace:", 1)[1].split("Ext. Stack Trace:", 1)[0].split()
        j.check(len(trace) > 0 and int(trace[0], 16) != 0, f"the stack trace begins with {trace[:1]}")
        j.check(str(crashed) not in re.findall(r"Access Address:\t(\w+)", text)
                and f"{crashed:08X}" not in re.findall(r"Access Address:\t(\w+)", text),
                "the access address is the process id")

    with j.step("Escape closes the dialog without a restart; the next start offers no report"):
        dialog.activate()
        j.key("Escape")
        j.wait_gone(dialog)
        again = j.start("ZEVA")
        again.window()
        # The start counts itself once its view has started, after any report it would offer is up.
        j.wait(lambda: registry.read(j.home, r"Software\Quarvex Tech\ZEVA\Settings", "StartCount") == 1,
               "the second start to count itself")
        j.check_equal(len(again.windows()), 1, "windows of ZEVA on the next start")
