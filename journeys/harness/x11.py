"""The X side of a journey: top-level windows as the window manager lists them, their properties
and geometry, input through XTest (xdotool), and screenshots with pixel probes."""

import re
import subprocess

from .waiting import JourneyError, wait_for, LIMIT


class X:
    """Runs X tools on one display."""

    def __init__(self, env):
        self.env = env

    def tool(self, *argv, check=True, text=True):
        r = subprocess.run(list(argv), env=self.env, capture_output=True, text=text, timeout=LIMIT)
        if check and r.returncode != 0:
            err = r.stderr if text else r.stderr.decode(errors="replace")
            raise JourneyError(f"{' '.join(map(str, argv))} failed ({r.returncode}): {err.strip()}")
        return r.stdout

    # ---- properties -----------------------------------------------------------------------

    def prop(self, wid, name):
        """A property's value as xprop prints it after '=' (or after ':'), None when unset."""
        out = self.tool("xprop", "-id", str(wid), name, check=False)
        for line in out.splitlines():
            if "not found" in line or "no such atom" in line:
                return None
            m = re.match(r"^[^=:]*(?:\([^)]*\))?\s*[=:]\s*(.*)$", line)
            if m:
                return m.group(1).strip()
        return None

    def root_prop(self, name):
        out = self.tool("xprop", "-root", name, check=False)
        m = re.match(r"^[^=:]*(?:\([^)]*\))?\s*[=:]\s*(.*)$", out.strip())
        return m.group(1).strip() if m and "not found" not in out else None

    @staticmethod
    def _ids(value):
        return [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", value or "")]

    @staticmethod
    def _string(value):
        if value is None:
            return None
        m = re.match(r'^"(.*)"$', value, re.S)
        if not m:
            return value
        return bytes(m.group(1), "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")

    def client_list(self, stacking=False):
        """Managed top-level windows, bottom to top when `stacking`."""
        return self._ids(self.root_prop("_NET_CLIENT_LIST_STACKING" if stacking else "_NET_CLIENT_LIST"))

    def active_window(self):
        ids = self._ids(self.root_prop("_NET_ACTIVE_WINDOW"))
        return ids[0] if ids and ids[0] else None

    def work_area(self):
        nums = [int(n) for n in re.findall(r"\d+", self.root_prop("_NET_WORKAREA") or "")]
        return tuple(nums[:4]) if len(nums) >= 4 else (0, 0, 1600, 1000)

    # ---- input ----------------------------------------------------------------------------

    def key(self, *keys):
        """Presses key combinations in turn, as xdotool names them ("ctrl+s", "Tab", "alt+f")."""
        self.tool("xdotool", "key", "--clearmodifiers", "--delay", "60", *keys)

    def key_down(self, key):
        self.tool("xdotool", "keydown", key)

    def key_up(self, key):
        self.tool("xdotool", "keyup", key)

    def type(self, text, delay_ms=40):
        """Types text through XTest, key by key (characters the keymap lacks are mapped in)."""
        if text:
            self.tool("xdotool", "type", "--clearmodifiers", "--delay", str(delay_ms), "--", text)

    def move_pointer(self, x, y):
        self.tool("xdotool", "mousemove", "--sync", str(int(x)), str(int(y)))

    def click(self, x, y, button=1, repeat=1):
        self.move_pointer(x, y)
        self.tool("xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button))

    def drag(self, x0, y0, x1, y1, button=1, steps=10):
        """Presses at (x0, y0), moves in steps to (x1, y1) and releases there."""
        self.move_pointer(x0, y0)
        self.tool("xdotool", "mousedown", str(button))
        for i in range(1, steps + 1):
            self.move_pointer(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
        self.tool("xdotool", "mouseup", str(button))

    # ---- screenshots ----------------------------------------------------------------------

    def screenshot(self, path):
        self.tool("import", "-window", "root", path)
        return path

    def grab(self):
        """The whole screen as an Image."""
        data = self.tool("import", "-window", "root", "-depth", "8", "ppm:-", text=False)
        return Image.from_ppm(data)


class Image:
    """An RGB picture of the screen, for pixel probes."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_ppm(cls, data):
        # P6 <w> <h> <max> then bytes; tokens split by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        pos += 1
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise JourneyError("the screenshot is not an 8-bit PPM")
        return cls(int(fields[1]), int(fields[2]), data[pos:])

    def pixel(self, x, y):
        i = (int(y) * self.width + int(x)) * 3
        return tuple(self.rgb[i:i + 3])

    def colours(self, rect, step=2):
        """The set of colours in (x, y, w, h), sampled every `step` pixels."""
        x, y, w, h = rect
        out = set()
        for yy in range(max(0, y), min(self.height, y + h), step):
            for xx in range(max(0, x), min(self.width, x + w), step):
                out.add(self.pixel(xx, yy))
        return out

    def share(self, rect, predicate, step=2):
        """The share of sampled pixels in rect for which predicate(rgb) holds."""
        x, y, w, h = rect
        hit = total = 0
        for yy in range(max(0, y), min(self.height, y + h), step):
            for xx in range(max(0, x), min(self.width, x + w), step):
                total += 1
                hit += bool(predicate(self.pixel(xx, yy)))
        return hit / total if total else 0.0


def is_black(rgb, limit=24):
    return all(c <= limit for c in rgb)


class Window:
    """A top-level X window of a program (the client window the window manager manages)."""

    def __init__(self, x, wid):
        self.x = x
        self.id = wid

    def __repr__(self):
        return f"Window(0x{self.id:x} {self.title()!r})"

    def __eq__(self, other):
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self):
        return self.id

    def title(self):
        """_NET_WM_NAME (what a task bar shows), or WM_NAME when that is unset."""
        v = self.x._string(self.x.prop(self.id, "_NET_WM_NAME"))
        if v is None:
            v = self.x._string(self.x.prop(self.id, "WM_NAME"))
        return v or ""

    def pid(self):
        v = self.x.prop(self.id, "_NET_WM_PID")
        return int(v) if v and v.isdigit() else None

    def transient_for(self):
        ids = self.x._ids(self.x.prop(self.id, "WM_TRANSIENT_FOR"))
        return ids[0] if ids else None

    def states(self):
        """_NET_WM_STATE atoms without their prefix: {"MAXIMIZED_VERT", "ABOVE", …}."""
        v = self.x.prop(self.id, "_NET_WM_STATE") or ""
        return {s.strip().replace("_NET_WM_STATE_", "") for s in v.split(",") if s.strip()}

    def window_type(self):
        return self.x.prop(self.id, "_NET_WM_WINDOW_TYPE") or ""

    def exists(self):
        return self.id in self.x.client_list()

    def geometry(self):
        """(x, y, width, height) of the client area on the screen."""
        out = self.x.tool("xwininfo", "-id", str(self.id))
        vals = {}
        for key, name in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"),
                          ("Width", "w"), ("Height", "h")):
            m = re.search(rf"{key}:\s+(-?\d+)", out)
            vals[name] = int(m.group(1))
        return (vals["x"], vals["y"], vals["w"], vals["h"])

    def frame_extents(self):
        nums = [int(n) for n in re.findall(r"\d+", self.x.prop(self.id, "_NET_FRAME_EXTENTS") or "")]
        return tuple(nums) if len(nums) == 4 else (0, 0, 0, 0)

    def point(self, fx, fy):
        """A screen point at fractions (or, for values above 1, pixels) of the window's area."""
        x, y, w, h = self.geometry()
        px = fx * w if 0 <= fx <= 1 else (fx if fx >= 0 else w + fx)
        py = fy * h if 0 <= fy <= 1 else (fy if fy >= 0 else h + fy)
        return (int(x + px), int(y + py))

    def click(self, fx, fy, button=1, repeat=1):
        self.x.click(*self.point(fx, fy), button=button, repeat=repeat)

    # ---- window-manager requests ----------------------------------------------------------

    def activate(self):
        self.x.tool("xdotool", "windowactivate", "--sync", str(self.id), check=False)

    def move(self, x, y):
        self.x.tool("xdotool", "windowmove", str(self.id), str(x), str(y))

    def resize(self, w, h):
        self.x.tool("xdotool", "windowsize", str(self.id), str(w), str(h))

    def wm_state(self, action, *props):
        """wmctrl -b <action>,<props>: add/remove/toggle maximized_vert, maximized_horz, above …"""
        self.x.tool("wmctrl", "-i", "-r", hex(self.id), "-b", ",".join((action,) + props))

    def close_by_wm(self):
        self.x.tool("wmctrl", "-i", "-c", hex(self.id))

    def wait_geometry(self, predicate, what, limit=LIMIT):
        return wait_for(lambda: predicate(self.geometry()) and self.geometry(), limit, what)
