"""What the programs tell the accessibility bus: their windows' roles, names, states, texts and
items, through pyatspi. pyatspi reads the bus addresses from the environment when it is first
imported, so each journey runs in a process of its own that imports it after its desktop is up."""

import os
import time

from .waiting import JourneyError, wait_for, LIMIT

_pyatspi = None


def _api():
    global _pyatspi
    if _pyatspi is None:
        if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
            raise JourneyError("the accessibility bus is used before the desktop is up")
        import pyatspi  # noqa: PLC0415 - needs the journey's own bus in the environment
        _pyatspi = pyatspi
    return _pyatspi


class Node:
    """One accessible object, read afresh on every call."""

    def __init__(self, acc):
        self.acc = acc

    def __repr__(self):
        try:
            return f"<{self.role} {self.name!r}>"
        except Exception:  # noqa: BLE001
            return "<gone>"

    @property
    def role(self):
        return self.acc.getRoleName()

    @property
    def name(self):
        return self.acc.name or ""

    @property
    def description(self):
        return self.acc.description or ""

    def states(self):
        api = _api()
        s = self.acc.getState()
        return {api.stateToString(st) for st in s.getStates()}

    def has(self, state):
        return state in self.states()

    def children(self):
        out = []
        for i in range(self.acc.childCount):
            c = self.acc.getChildAtIndex(i)
            if c is not None:
                out.append(Node(c))
        return out

    def text(self):
        """The text of a text object (an edit's contents), else its name."""
        try:
            t = self.acc.queryText()
            return t.getText(0, t.characterCount)
        except NotImplementedError:
            return self.name
        except Exception:  # noqa: BLE001 - no text interface
            return self.name

    def value(self):
        try:
            return self.acc.queryValue().currentValue
        except Exception:  # noqa: BLE001
            return None

    def extents(self):
        """(x, y, w, h) on the screen."""
        api = _api()
        c = self.acc.queryComponent()
        e = c.getExtents(api.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)

    def center(self):
        x, y, w, h = self.extents()
        if w <= 0 or h <= 0:
            raise JourneyError(f"{self!r} has no place on the screen")
        return (x + w // 2, y + h // 2)

    def actions(self):
        try:
            a = self.acc.queryAction()
            return [a.getName(i) for i in range(a.nActions)]
        except Exception:  # noqa: BLE001
            return []

    def selected(self):
        """The selected children of a list or tree."""
        try:
            sel = self.acc.querySelection()
            return [Node(sel.getSelectedChild(i)) for i in range(sel.nSelectedChildren)]
        except Exception:  # noqa: BLE001
            return []

    def walk(self, depth=0, limit=40, deadline=None):
        """Self and its descendants with their depth, down to `limit` levels; with a `deadline`
        (a time.monotonic() value) the walk ends when it passes, so a program that hangs cannot
        hold up whoever reads its tree."""
        yield self, depth
        if depth >= limit or (deadline is not None and time.monotonic() >= deadline):
            return
        for c in self.children():
            yield from c.walk(depth + 1, limit, deadline)

    def find_all(self, role=None, name=None, predicate=None):
        """Descendants (and self) matching a role name ("push button"), a name (a string for
        equality or a compiled pattern for search) and a predicate."""
        out = []
        for n, _ in self.walk():
            try:
                if role is not None and n.role != role:
                    continue
                if name is not None:
                    if hasattr(name, "search"):
                        if not name.search(n.name):
                            continue
                    elif n.name != name:
                        continue
                if predicate is not None and not predicate(n):
                    continue
            except Exception:  # noqa: BLE001 - gone while read
                continue
            out.append(n)
        return out

    def dump(self, deadline=None):
        lines = []
        for n, depth in self.walk(deadline=deadline):
            try:
                states = sorted(n.states() & {"focused", "checked", "selected", "enabled", "showing",
                                              "visible", "editable", "sensitive", "active", "modal"})
                try:
                    ext = n.extents()
                except Exception:  # noqa: BLE001
                    ext = None
                text = ""
                if n.role in ("text", "entry", "password text", "terminal", "paragraph"):
                    text = f" text={n.text()!r}"
                lines.append(f"{'  ' * depth}{n.role} {n.name!r}{text} {ext} [{' '.join(states)}]")
            except Exception as e:  # noqa: BLE001
                lines.append(f"{'  ' * depth}<unreadable: {e}>")
        if deadline is not None and time.monotonic() >= deadline:
            lines.append("(cut short: the tree was still being read when its time ran out)")
        return "\n".join(lines)


def desktop():
    return Node(_api().Registry.getDesktop(0))


def applications(name=None):
    apps = desktop().children()
    if name is None:
        return apps
    return [a for a in apps if a.name == name]


def application(name, limit=LIMIT):
    """The accessible application of that name, waiting until it has registered."""
    return wait_for(lambda: (applications(name) or [None])[0], limit,
                    f"the application {name!r} on the accessibility bus")


def in_dialog(title):
    """A predicate for find: the object lies in the dialog of that title (a tool button of its owner
    may carry the same name as one of the dialog's buttons)."""
    def inside(node):
        try:
            parent = node.acc.parent
            while parent is not None:
                if parent.getRoleName() == "dialog" and parent.name == title:
                    return True
                parent = parent.parent
        except Exception:  # noqa: BLE001 - gone while read
            pass
        return False
    return inside


def find(app_name, role=None, name=None, predicate=None, limit=LIMIT, showing=True):
    """Waits for one accessible object of the application; the first that shows when `showing`."""
    def look():
        for app in applications(app_name):
            for n in app.find_all(role, name, predicate):
                if not showing or n.has("showing"):
                    return n
        return None
    what = f"{role or 'anything'} named {getattr(name, 'pattern', name)!r} in {app_name}"
    return wait_for(look, limit, what)


def dump_all(limit=90.0):
    """Every application's tree, read for at most `limit` seconds."""
    try:
        return desktop().dump(time.monotonic() + limit)
    except Exception as e:  # noqa: BLE001
        return f"(the accessibility tree could not be read: {e})"
