"""A desktop of one journey's own: an X server, a D-Bus session with the accessibility bus, a
window manager, and the programs it starts, each with its output in the journey's log folder.

Every process is started in the journey process's own process group (the runner starts each
journey in a session of its own), so a teardown that misses one still takes it with the group.
"""

import os
import signal
import subprocess
import tempfile
import time

from .waiting import wait_for, JourneyError

SCREEN = "1600x1000x24"
# Generous limits: CI machines are shared and slow; every wait ends as soon as its condition holds.
START_LIMIT = 60.0


def _read_line_from(fd, limit, what):
    """Reads one line from a pipe's read end, within the limit."""
    import select
    data = b""
    deadline = time.monotonic() + limit
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            raise JourneyError(f"{what} did not answer within {limit:.0f} s")
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, 256)
        if not chunk:
            raise JourneyError(f"{what} ended before it answered")
        data += chunk
    return data.decode().strip()


class Process:
    """A process the desktop started; its output goes to a file in the log folder."""

    def __init__(self, name, popen, log_path):
        self.name = name
        self.popen = popen
        self.log_path = log_path

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def returncode(self):
        return self.popen.poll()

    def wait_exit(self, limit=START_LIMIT):
        wait_for(lambda: not self.running(), limit, f"{self.name} to end")
        return self.popen.returncode

    def output(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def stop(self, grace=5.0):
        if self.popen.poll() is not None:
            return
        try:
            self.popen.send_signal(signal.SIGTERM)
            self.popen.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            self.popen.kill()
            self.popen.wait(timeout=grace)
        except ProcessLookupError:
            pass


class Desktop:
    """Xvfb, D-Bus with the accessibility bus, Openbox, and a home folder of the journey's own."""

    def __init__(self, root, log_dir):
        self.root = root                      # the journey's temporary folder
        self.log_dir = log_dir
        self.processes = []
        self.display = None
        self.env = None
        self.home = os.path.join(root, "home")

    # ---- start and stop -------------------------------------------------------------------

    def start(self):
        for sub in ("", ".config", ".local/share", ".local/state", ".cache", "Documents", "tmp"):
            os.makedirs(os.path.join(self.home, sub), exist_ok=True)
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "USER": os.environ.get("USER", "journey"),
            "LOGNAME": os.environ.get("LOGNAME", "journey"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local/state"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "TMPDIR": os.path.join(self.home, "tmp"),
            # A fixed zone and language: nothing a journey checks depends on the machine's.
            "TZ": "America/New_York",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            # The accessibility bridge of Qt always on, and GTK's not turned off.
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QPA_PLATFORM": "xcb",
        }
        self.env = env
        self._start_x()
        self._start_dbus()
        self._start_wm()
        return self

    def stop(self):
        for p in reversed(self.processes):
            try:
                p.stop()
            except Exception:  # noqa: BLE001 - teardown goes on whatever one process does
                pass
        self.processes.clear()

    def _spawn(self, name, argv, env=None, pass_fds=(), cwd=None):
        log_path = os.path.join(self.log_dir, f"{name}.log")
        n = 1
        while os.path.exists(log_path):
            n += 1
            log_path = os.path.join(self.log_dir, f"{name}-{n}.log")
        out = open(log_path, "wb")
        popen = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=subprocess.STDOUT, pass_fds=pass_fds, cwd=cwd or self.home)
        out.close()
        p = Process(name, popen, log_path)
        self.processes.append(p)
        return p

    def _start_x(self):
        r, w = os.pipe()
        try:
            self._spawn("Xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0", SCREEN, "-nolisten", "tcp",
                                 "-dpi", "96"],
                        pass_fds=(w,))
            os.close(w)
            w = -1
            number = _read_line_from(r, START_LIMIT, "Xvfb")
        finally:
            os.close(r)
            if w >= 0:
                os.close(w)
        self.display = f":{number}"
        self.env["DISPLAY"] = self.display
        wait_for(lambda: subprocess.run(["xprop", "-root", "-len", "0"], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL).returncode == 0,
                 START_LIMIT, "the X server to accept clients")

    def _start_dbus(self):
        r, w = os.pipe()
        try:
            self._spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                        f"--print-address={w}"], pass_fds=(w,))
            os.close(w)
            w = -1
            address = _read_line_from(r, START_LIMIT, "dbus-daemon")
        finally:
            os.close(r)
            if w >= 0:
                os.close(w)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        launcher = "/usr/libexec/at-spi-bus-launcher"
        self._spawn("at-spi-bus-launcher", [launcher, "--launch-immediately"])
        # The launcher publishes the accessibility bus on the X root window once it runs.
        wait_for(lambda: "AT_SPI_BUS" in self.xprop_root("AT_SPI_BUS"), START_LIMIT,
                 "the accessibility bus to start")
        self._spawn("at-spi2-registryd", ["/usr/libexec/at-spi2-registryd"])

    def _start_wm(self):
        rc = os.path.join(os.path.dirname(__file__), "openbox-rc.xml")

        def owned():
            out = self.xprop_root("_NET_SUPPORTING_WM_CHECK")
            return "window id #" in out
        # A window manager that could not open the display (a busy machine's X server that was not
        # ready for one more client) is started again, a few times.
        for attempt in range(3):
            wm = self._spawn("openbox", ["openbox", "--sm-disable", "--config-file", rc])
            wait_for(lambda: owned() or not wm.running(), START_LIMIT,
                     "Openbox to own the window-manager selection")
            if owned():
                return
        raise JourneyError(f"Openbox did not start: {wm.output().strip()}")

    def xprop_root(self, prop):
        r = subprocess.run(["xprop", "-root", prop], env=self.env, capture_output=True, text=True)
        return r.stdout

    # ---- programs -------------------------------------------------------------------------

    def spawn(self, name, argv, env=None, cwd=None):
        full = dict(self.env)
        full.pop("QX_REGISTRY", None)
        full.pop("NO_AT_BRIDGE", None)
        if env:
            full.update(env)
        return self._spawn(name, argv, env=full, cwd=cwd)

    def run(self, argv, env=None, check=True, input=None, limit=START_LIMIT):
        """Runs a short command on this desktop and returns its completed process."""
        full = dict(self.env)
        if env:
            full.update(env)
        r = subprocess.run(argv, env=full, capture_output=True, text=True, input=input, timeout=limit)
        if check and r.returncode != 0:
            raise JourneyError(f"{' '.join(argv)} failed ({r.returncode}): {r.stderr.strip()}")
        return r


def make_root(name):
    return tempfile.mkdtemp(prefix=f"journey-{name}-")
