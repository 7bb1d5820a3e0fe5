"""Patchpilot against a local HTTPS update server: update information signed by a stranger is
refused as not trusted (no connection advice), a compressed name outside the update folder is
never asked for, the check's time is shown, and one signed update is installed into the install's
data folder."""

import os
import re

from harness import a11y, registry
from harness.updateserver import OTHER_KEY, UpdateServer

OLD = b"Market indexes, the list as installed\n"
NEW = b"Market indexes, the list of the update\nDJIA\nSPX\n"
HOSTS = r"Software\Quarvex Tech\Globals\Hosts"


def run(j):
    data = j.path("install", "data")
    os.makedirs(data, exist_ok=True)
    indexes = os.path.join(data, "MarketIndexes.dat")
    with open(indexes, "wb") as f:
        f.write(OLD)
    drs = os.path.join(data, "DRS.csv")
    with open(drs, "wb") as f:
        f.write(b"Rating,Meaning\n1,Buy\n")
    env = {"QX_DATA_DIR": data}

    server = UpdateServer(j.path("tmp", "updates")).start()
    registry.preset(j.home, HOSTS, "Maker", server.origin)
    env["PATCHPILOT_TEST_CA_FILE"] = server.ca_file

    with j.step("ZEVA's first start lists the installed data files for the updater"):
        zeva = j.start("ZEVA", env=env)
        main = zeva.window()
        j.wait(lambda: len(zeva.windows()) >= 2, "the getting-started box")
        j.key("Escape")
        j.wait(lambda: len(zeva.windows()) == 1, "the getting-started box to close")
        main.close_by_wm()
        j.check_equal(zeva.wait_exit(), 0, "ZEVA's exit code")
        listed = [registry.read(j.home, r"Software\Quarvex Tech\ZEVA\SoftwareUpdate", f"QXAUFile{i}")
                  for i in range(1, 7)]
        j.check(indexes + ";Market Indexes List" in listed, f"the updater's files {listed}")

    with j.step("update information signed by another key is refused as not trusted, not as a lost connection"):
        server.set_manifest([server.base_line(), server.file_line("MarketIndexes.dat", "2.10", NEW)], key=OTHER_KEY)
        server.add_file("MarketIndexes.dat", NEW)
        pp = j.start("Patchpilot-testkey", env=env)
        box = a11y.find("Patchpilot-testkey", name=re.compile("is not trusted"), limit=120)
        text = box.name
        j.check("not signed by the program's maker" in text, f"the message {text!r}")
        j.check("Check Internet Connections" not in text and "Download Failed" not in text,
                f"the message gives connection advice: {text!r}")
        j.key("Return")
        j.check_equal(server.file_requests(), [], "file requests after an untrusted manifest")
        j.check_equal(registry.read(j.home, r"Software\Quarvex Tech\Patchpilot\SoftwareUpdate", "LastUpdate"),
                      None, "the last update check after a refused one")
        pp.windows()[0].close_by_wm()
        pp.wait_exit()

    with j.step("a signed update: the check's time is kept, the climbing name is never asked for"):
        server.set_manifest([server.base_line(), server.file_line("MarketIndexes.dat", "2.10", NEW),
                             server.file_line("DRS.csv", "9.00", b"x", compressed="../../DRS.z")])
        pp = j.start("Patchpilot-testkey", env=env)
        window = pp.window()
        a11y.find("Patchpilot-testkey", role="list item", name="Market Indexes List", limit=120)
        a11y.find("Patchpilot-testkey", role="push button", name="Update",
                  predicate=lambda n: n.has("enabled"), limit=120)
        j.check(registry.read(j.home, r"Software\Quarvex Tech\Patchpilot\SoftwareUpdate", "LastUpdate"),
                "the check's time is not kept")
        # The check ends with the total row of the sizes it asked for.
        a11y.find("Patchpilot-testkey", role="list item", name="Total", limit=120, showing=False)
        j.check(not [t for _, t in server.all_requests() if "DRS" in t], f"requests {server.all_requests()}")

    def download_asked():
        return ("GET", "/Updates/Files/MarketIndexes.dat") in server.file_requests()

    with j.step("a click on Update starts the download", keep_going=True):
        window.activate()
        j.click_node(a11y.find("Patchpilot-testkey", role="push button", name="Update"))
        j.wait(download_asked, "the download of MarketIndexes.dat", limit=20)

    with j.step("Update downloads the signed file and installs it into the data folder"):
        if not download_asked():
            # Pressed from the keyboard: Tab to the button, then Space.
            button = a11y.find("Patchpilot-testkey", role="push button", name="Update")
            window.activate()
            for _ in range(4):
                if button.has("focused"):
                    break
                j.key("Tab")
            j.check(button.has("focused"), "Tab never reaches the Update button")
            j.key("space")

        def installed():
            with open(indexes, "rb") as f:
                if f.read() == NEW:
                    return True
            # Questions on the way (programs to close, a restart) are answered yes.
            if len(pp.windows()) >= 2:
                j.key("Return")
            return False
        j.wait(installed, "MarketIndexes.dat to hold the update", limit=120)
        j.check(download_asked(), f"file requests {server.file_requests()}")
        with open(drs, "rb") as f:
            j.check_equal(f.read(), b"Rating,Meaning\n1,Buy\n", "DRS.csv")
        # The staging folder keeps nothing of a finished installation beside the data files.
        j.wait(lambda: sorted(n for n in os.listdir(data) if n != "Update") == ["DRS.csv", "MarketIndexes.dat"],
               "the data folder to hold only its two files")
