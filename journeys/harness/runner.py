"""Runs journeys: each in a process (and process group) of its own with its own desktop, then
prints one line per journey and the closing line "N passed, N failed, N expected failures".

    journeys/run [--jobs N] [--list] [NAME...]

A journey passes when every step passed; it is an expected failure when a step marked with an
open issue failed as the mark says; anything else (an unmarked step failed, a marked step passed,
the journey ran past its limit) is a failure. The exit code is 0 only when none failed."""

import argparse
import importlib.util
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
CASES = os.path.join(os.path.dirname(HERE), "cases")
# A journey that runs longer than this is stopped and failed (its own waits are far shorter).
DEFAULT_LIMIT = 900


def discover():
    names = []
    for f in sorted(os.listdir(CASES)):
        if f.endswith(".py") and not f.startswith("_"):
            names.append(f[:-3])
    return names


def load(name):
    path = os.path.join(CASES, name + ".py")
    if not os.path.isfile(path):
        raise SystemExit(f"journeys: no journey named {name!r} (known: {', '.join(discover())})")
    spec = importlib.util.spec_from_file_location(f"journey_{name}", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def run_one(name, result_path):
    """In the journey's own process: runs it and writes its result. Some time before the runner
    would stop it, a journey that still runs fails where it is, so that it keeps its evidence."""
    from harness.journey import Journey, ExpectedFailure, OutOfTime, build_dir  # noqa: PLC0415

    log_dir = os.path.join(build_dir(), "journeys-logs", name)
    shutil.rmtree(log_dir, ignore_errors=True)
    os.makedirs(log_dir)
    module = load(name)
    limit = getattr(module, "LIMIT", DEFAULT_LIMIT)
    # The evidence (a screenshot, the windows, an accessibility tree read for at most 90 s) and
    # the teardown fit in the time left.
    soft = max(1, int(limit - min(150, limit / 4)))

    def out_of_time(signum, frame):
        signal.alarm(0)
        raise OutOfTime(f"the journey still ran after {soft} s (its limit is {limit} s)")
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(soft)
    j = Journey(name, log_dir)
    outcome, detail = "passed", ""
    try:
        j.start_desktop()
        module.run(j)
        if j.expected_failures():
            outcome = "expected failure"
            detail = "; ".join(f"{t}: {d}" for t, _, d in j.expected_failures())
    except ExpectedFailure as e:
        outcome = "expected failure"
        detail = "; ".join(f"{t}: {d}" for t, _, d in j.expected_failures()) or str(e)
    except (Exception, OutOfTime) as e:  # noqa: BLE001 - a failure anywhere fails the journey
        outcome, detail = "failed", f"{type(e).__name__}: {e}"
        if not any(s[1] in ("FAILED", "UNEXPECTED PASS") for s in j.steps):
            # Outside any step: still keep what the screen showed.
            traceback.print_exc()
            try:
                j.keep_evidence("failure")
            except Exception:  # noqa: BLE001
                pass
    finally:
        signal.alarm(0)
        j.stop()
    with open(result_path, "w", encoding="utf-8") as f:
        json.dump({"outcome": outcome, "detail": detail, "steps": j.steps, "kept": j.kept,
                   "log_dir": log_dir}, f)
    return 0


class Running:
    def __init__(self, name, limit, quiet):
        self.name = name
        self.limit = limit
        fd, self.result = tempfile.mkstemp(prefix=f"journey-{name}-", suffix=".json")
        os.close(fd)
        os.unlink(self.result)
        self.started = time.monotonic()
        self.out = tempfile.TemporaryFile() if quiet else None
        self.popen = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--one", name,
                                       "--result", self.result],
                                      start_new_session=True, stdout=self.out, stderr=subprocess.STDOUT)
        self.cpu = None
        self.wall = None
        self.status = None

    def poll(self):
        if self.status is not None:
            return True
        pid, status, usage = os.wait4(self.popen.pid, os.WNOHANG)
        if pid == 0:
            if time.monotonic() - self.started > self.limit:
                self.kill()
                pid, status, usage = os.wait4(self.popen.pid, 0)
                self.finish(status, usage, timed_out=True)
                return True
            return False
        self.finish(status, usage)
        return True

    def finish(self, status, usage, timed_out=False):
        self.popen.returncode = os.waitstatus_to_exitcode(status)
        self.status = "timed out" if timed_out else status
        self.wall = time.monotonic() - self.started
        self.cpu = usage.ru_utime + usage.ru_stime
        self.kill()  # whatever is left of its process group

    def kill(self):
        try:
            os.killpg(self.popen.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass

    def report(self):
        if self.out is not None:
            self.out.seek(0)
            sys.stdout.write(self.out.read().decode(errors="replace"))
        try:
            with open(self.result, encoding="utf-8") as f:
                r = json.load(f)
            os.unlink(self.result)
        except (OSError, ValueError):
            r = {"outcome": "failed", "steps": [], "kept": [],
                 "detail": "ran past its limit" if self.status == "timed out"
                 else f"ended without a result (code {self.popen.returncode})"}
        return r


def main(argv=None):
    ap = argparse.ArgumentParser(prog="journeys/run", description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("names", nargs="*", help="journeys to run (default: all)")
    ap.add_argument("--jobs", "-j", type=int, default=int(os.environ.get("JOURNEY_JOBS", "1")),
                    help="journeys run at once (each has its own display, bus and home)")
    ap.add_argument("--list", action="store_true", help="list the journeys and their marks")
    ap.add_argument("--one", help=argparse.SUPPRESS)
    ap.add_argument("--result", help=argparse.SUPPRESS)
    args = ap.parse_args(argv)

    if args.one:
        return run_one(args.one, args.result)
    names = args.names or discover()
    if args.list:
        for n in names:
            doc = (load(n).__doc__ or "").strip().splitlines()
            print(f"{n}: {doc[0] if doc else ''}")
        return 0
    for n in names:
        load(n)  # an unknown name or a journey that does not load fails before any starts

    pending = list(names)
    running = []
    results = []
    start = time.monotonic()
    quiet = args.jobs > 1
    try:
        while pending or running:
            while pending and len(running) < max(1, args.jobs):
                n = pending.pop(0)
                limit = getattr(load(n), "LIMIT", DEFAULT_LIMIT)
                running.append(Running(n, limit, quiet))
            for r in list(running):
                if r.poll():
                    running.remove(r)
                    res = r.report()
                    results.append((r, res))
                    line = f"journey {r.name}: {res['outcome']} ({r.wall:.0f} s wall, {r.cpu:.0f} s CPU)"
                    if res["outcome"] != "passed":
                        line += f" -- {res['detail']}"
                    print(line, flush=True)
                    for k in res.get("kept", []):
                        print(f"    kept {k}", flush=True)
            time.sleep(0.2)
    except KeyboardInterrupt:
        for r in running:
            r.kill()
        raise
    passed = sum(1 for _, r in results if r["outcome"] == "passed")
    xfail = sum(1 for _, r in results if r["outcome"] == "expected failure")
    failed = len(results) - passed - xfail
    cpu = sum(r.cpu for r, _ in results)
    print(f"journeys took {time.monotonic() - start:.0f} s wall, {cpu:.0f} s CPU")
    print(f"{passed} passed, {failed} failed, {xfail} expected failures")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
