"""The options pages refuse what they cannot keep: a proxy port of 65536 is refused with a message
naming the range 1 to 65535."""

import re

from cases import _portfolio as pf

LIMIT = 600


def run(j):
    with j.step("Options > Online Settings opens from the navigation tree"):
        zeva, main = pf.start_declined(j)
        main.activate()
        j.click_node(pf.a11y.find("ZEVA", role="table cell", name="Options"))
        j.key("Right")
        j.click_node(pf.a11y.find("ZEVA", role="table cell", name="Online Settings"))
        port = pf.a11y.find("ZEVA", role="text", name="Port:")

    with j.step("a proxy port of 65536 is refused when the page is left, naming the range"):
        # The port is taken only with a proxy server.
        j.click_node(pf.a11y.find("ZEVA", role="check box", name="Use Proxy Server (LAN)"))
        j.wait(lambda: pf.a11y.find("ZEVA", role="text", name="Port:").has("enabled"), "the port field enabled")
        # Tab goes on from the check box to the address, then to the port.
        j.key("Tab", "Tab")
        j.key("End", "shift+Home", "Delete")
        j.type("65536")
        j.wait(lambda: pf.a11y.find("ZEVA", role="text", name="Port:").text() == "65536", "the port typed")
        j.click_node(pf.a11y.find("ZEVA", role="table cell", name="Email Settings"))
        # The page asks first whether to keep its changes; Yes (its default) tries to.
        pf.a11y.find("ZEVA", role="label", name="Save Modified Settings?")
        j.key("Return")
        message = pf.a11y.find("ZEVA", role="label", name=re.compile("Proxy Port"))
        box = zeva.windows()[-1]
        j.check("1 and 65535" in message.name, f"the message names the range: {message.name!r}")
        j.key("Return")
        j.wait_gone(box)
