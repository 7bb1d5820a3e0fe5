#!/usr/bin/python3
"""Turns the JSON output of the benchmark programs into one markdown table of figures and ratios.

    report.py <results folder>

The folder holds <program>.json files written with --benchmark_format=json (and <program>.log, the
program's error output). Medians of the CPU time are used when the runs were repeated. Every program
with a log or a result is reported: one that wrote no figures is reported as failed."""
import json
import os
import sys

GOAL_MET = "✔"
GOAL_MISSED = "✘"
# Single-precision multiply-adds one core retires a cycle with two 256-bit FMA units (AVX2 and FMA).
FMA_PER_CYCLE = 16
# The most an indicator may take per bar, as a multiple of the faster peer's time.
INDICATOR_GOAL = 1.5

# Every goal the run checked: (what, figure, goal, met), listed above the tables.
SUMMARY = []


def mark(what, figure, goal, met):
    SUMMARY.append((what, figure, goal, met))
    return GOAL_MET if met else GOAL_MISSED

# Where an indicator's values differ from the peers by design.
CONVENTIONS = {
    "SMA 50": "same definition",
    "EMA 50": "ours blends the previous bar's simple average, not the previous output",
    "RSI 14": "ours uses plain window sums, the peers Wilder's smoothing",
    "Bollinger upper 20 2": "our deviation is the sample one of the window before the bar; the peers' the population one including it",
    "stochastic %K-%D 14 3": "same definition",
    "ATR 14": "ours is a simple average of the true range, the peers' Wilder's smoothing",
    "std dev 20": "ours is the sample deviation of the window before the bar; the peers' the population one including it",
    "MFI 20": "ours compares consecutive money flows, the peers typical prices",
    "MACD histogram 12 26 9": "built on our exponential average (see EMA); TA-Lib seeds its averages apart",
}


def load(folder, program):
    path = os.path.join(folder, program + ".json")
    if not os.path.exists(path):
        return {}, {}
    try:
        with open(path) as f:
            data = json.load(f)
    except ValueError:  # cut short: the program died while writing it, reported as failed
        return {}, {}
    runs = {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            runs[b.get("run_name", b["name"])] = {"error": b.get("error_message", "error")}
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        runs[b.get("run_name", b["name"])] = b
    return runs, data.get("context", {})


def ns(b):
    """Time of one iteration in nanoseconds: the CPU time, or the wall time for a benchmark that
    asked for it (its work runs on other threads) or timed itself (manual time)."""
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    name = b.get("run_name", b.get("name", ""))
    key = "real_time" if "/real_time" in name or "/manual_time" in name else "cpu_time"
    return b[key] * scale


def fmt_time(t_ns):
    if t_ns >= 1e6:
        return "%.2f ms" % (t_ns / 1e6)
    if t_ns >= 1e3:
        return "%.2f µs" % (t_ns / 1e3)
    return "%.0f ns" % t_ns


def fmt_rate(r):
    for unit, div in (("G", 1e9), ("M", 1e6), ("k", 1e3)):
        if r >= div:
            return "%.2f %s" % (r / div, unit)
    return "%.0f" % r


def network(folder, out):
    runs, _ = load(folder, "bench_network_peers")
    if not runs:
        out.append("_bench_network_peers did not run._\n")
        return
    out.append("#### Network engine beside FANN (float; FANN is Debian's build of the library, libfann-dev %s, `-lfloatfann`)\n"
               % os.environ.get("FANN_VERSION", "?"))
    out.append("| benchmark | 10-30-1 | 75-37-1 |")
    out.append("|---|---|---|")

    def cell(name, arg, what):
        b = runs.get("%s/%d" % (name, arg))
        if b is None or "error" in b:
            return b["error"] if b else "–"
        t = ns(b)
        if what == "connections":
            return "%s, %s connections/s" % (fmt_time(t), fmt_rate(b["connections"] * 1e9 / t))
        return "%s, %s weight updates/s" % (fmt_time(t), fmt_rate(b["weight_updates/s"]))

    def ratio(a, b, arg):
        x, y = runs.get("%s/%d" % (a, arg)), runs.get("%s/%d" % (b, arg))
        if not x or not y or "error" in x or "error" in y:
            return None
        return ns(x) / ns(y)

    row = lambda label, f: out.append("| %s | %s | %s |" % (label, f(10), f(75)))
    row("forward pass, Synaptor", lambda a: cell("BM_ForwardSynaptor", a, "connections"))
    row("forward pass, FANN `fann_run`", lambda a: cell("BM_ForwardFann", a, "connections"))

    def goal_ratio(slow, fast, goal, met):
        """The ratio of two benchmarks' times, marked against its goal on both shapes."""
        def text(a):
            r = ratio(slow, fast, a)
            if r is None:
                return "–"
            shape = "10-30-1" if a == 10 else "75-37-1"
            return "%.2f×" % r + " (goal %s: %s)" % (goal, mark("%s ÷ %s, %s" % (slow, fast, shape), "%.2f×" % r,
                                                                  goal, met(r)))
        return text

    forward_ratio = goal_ratio("BM_ForwardFann", "BM_ForwardSynaptor", "≥ 4×", lambda r: r >= 4)
    row("Synaptor's connections/s ÷ FANN's", forward_ratio)

    clock = runs.get("BM_ClockCalibration")
    ghz = clock.get("GHz") if clock and "error" not in clock else None

    def peak_share(a):
        b = runs.get("BM_ForwardSynaptor/%d" % a)
        if not ghz or not b or "error" in b:
            return "–"
        share = b["connections"] * 1e9 / ns(b) / (FMA_PER_CYCLE * ghz * 1e9)
        goal = "" if a != 75 else " (goal ≥ 45 %%: %s)" % mark(
            "forward pass 75-37-1, share of the core's multiply-add peak", "%.0f %%" % (share * 100), "≥ 45 %",
            share >= 0.45)
        return "%.0f %%%s" % (share * 100, goal)

    row("Synaptor's multiply-adds ÷ the core's peak (%d a cycle at the measured %s GHz)"
        % (FMA_PER_CYCLE, "%.2f" % ghz if ghz else "?"), peak_share)
    row("outputs, largest relative difference",
        lambda a: "%.1e" % runs["BM_ForwardSynaptor/%d" % a]["max_rel_diff_fann"]
        if "BM_ForwardSynaptor/%d" % a in runs and "error" not in runs["BM_ForwardSynaptor/%d" % a] else "–")
    row("training presentation, Synaptor's rule", lambda a: cell("BM_TrainSynaptor", a, "updates"))
    row("its floor (same arithmetic, plain arrays; weights bit for bit)", lambda a: cell("BM_TrainSynaptorFloor", a, "updates"))

    floor_ratio = goal_ratio("BM_TrainSynaptor", "BM_TrainSynaptorFloor", "≤ 1.5×", lambda r: r <= 1.5)
    row("Synaptor ÷ its floor", floor_ratio)
    row("training presentation, FANN incremental (another rule)", lambda a: cell("BM_TrainFann", a, "updates"))
    row("its floor (FANN's order and clips; weights within 1e-5)", lambda a: cell("BM_TrainFannFloor", a, "updates"))
    row("FANN's floor against fann_train after 1,000 presentations, largest relative weight difference",
        lambda a: "%.1e" % runs["BM_TrainFannFloor/%d" % a]["max_rel_diff_fann"]
        if "BM_TrainFannFloor/%d" % a in runs and "error" not in runs["BM_TrainFannFloor/%d" % a] else "–")
    row("FANN ÷ its floor", lambda a: ("%.2f×" % ratio("BM_TrainFann", "BM_TrainFannFloor", a))
        if ratio("BM_TrainFann", "BM_TrainFannFloor", a) else "–")
    out.append("")
    out.append("Same data set (S&P 500 closes through the network data set: 10 lagged closes for 10-30-1, "
               "75 for 75-37-1), same initial weights, same sample order. Connections and weight updates "
               "count the biases (361 and 2,850).\n")


def indicators(folder, out):
    runs, _ = load(folder, "bench_indicators")
    compare = {}
    for name, b in runs.items():
        if not name.startswith("Compare/"):
            continue
        _, indicator, who, series = name.split("/")
        compare.setdefault((series, indicator), {})[who] = b
    if not compare:
        out.append("_bench_indicators did not run._\n")
        return
    out.append("#### Indicators beside Tulip Indicators 0.8.20 and TA-Lib (double, C sources built with the engine's flags)\n")
    out.append("| series | indicator | ours, ns/bar | Tulip | TA-Lib | ours ÷ faster peer (goal ≤ %g×) | largest difference after warm-up: Tulip / TA-Lib | why they differ |" % INDICATOR_GOAL)
    out.append("|---|---|---|---|---|---|---|---|")
    order = [i for i in CONVENTIONS]
    for series in ("SP500", "synthetic1M"):
        for indicator in order:
            sides = compare.get((series, indicator))
            if not sides:
                continue
            per_bar = {}
            for who, b in sides.items():
                if "error" not in b:
                    per_bar[who] = ns(b) / b["bars"]
            peers = [per_bar[w] for w in ("tulip", "talib") if w in per_bar]
            ours = per_bar.get("zeva")
            if ours is not None and peers:
                r = ours / min(peers)
                ratio = "%.2f× %s" % (r, mark("%s on %s ÷ the faster peer" % (indicator, series), "%.2f×" % r,
                                              "≤ %g×" % INDICATOR_GOAL, r <= INDICATOR_GOAL))
            else:
                ratio = "–"
            diffs = " / ".join("%.3g" % sides[w]["max_diff"] if w in sides and "max_diff" in sides[w] else "–"
                               for w in ("tulip", "talib"))
            cells = ["%.2f" % per_bar[w] if w in per_bar else "–" for w in ("zeva", "tulip", "talib")]
            label = "S&P 500 (%d bars)" % sides["zeva"]["bars"] if series == "SP500" else "synthetic (1,000,000 bars)"
            out.append("| %s | %s | %s | %s | %s | %s | %s | %s |" % (label, indicator, cells[0], cells[1], cells[2],
                                                                   ratio, diffs, CONVENTIONS[indicator]))
    out.append("")


# Figures with a goal of their own: (program, benchmark, counter or "time") -> (goal text, test).
# A time is in nanoseconds.
GOALS = {
    ("bench_broker", "BM_Level1ToFiveSubscribers/real_time", "quotes/s"): ("≥ 400 k", lambda v: v >= 400e3),
    ("bench_iqfeed", "BM_Level1Quotes/min_time:2.000/real_time", "items_per_second"):
        ("≥ 400 k", lambda v: v >= 400e3),
    ("bench_loader", "BM_LoadDailyFile/5550", "time"): ("≤ 10 ms", lambda v: v <= 10e6),
    ("bench_loader", "BM_LoadDailyFile/1000000", "time"): ("≤ 300 ms", lambda v: v <= 300e6),
    ("bench_loader", "BM_LoadDailyFile/1000000", "peak_MB"): ("≤ 120", lambda v: v <= 120),
    ("bench_startup", "BM_FirstStart/iterations:3/manual_time", "time"): ("≤ 0.6 s", lambda v: v <= 600e6),
    ("bench_startup", "BM_WarmStart/iterations:3/manual_time", "time"): ("≤ 0.4 s", lambda v: v <= 400e6),
}

# Every program scripts/bench runs, in the table's order, with its heading.
TITLES = [
    ("bench_indicators", "Indicators over the S&P 500, float, as the data sets call them"),
    ("bench_synaptor", "Network engine, 10-30-1"),
    ("bench_tickerbook", "Security data object"),
    ("bench_loader", "Loading a daily price file: the S&P 500's 5,550 bars and a million (peak resident memory of the process)"),
    ("bench_iqfeed", "IQFeed client delivery (level I and level II lines through the client's channel)"),
    ("bench_broker", "Program manager broadcasts and level I channel"),
    ("bench_cuewright", "Trade simulation and the moving-average trade signal"),
    ("bench_evolvia", "Genetic optimiser, one generation"),
    ("bench_predictionfile", "Prediction file open and save, trained for a moment"),
    ("bench_techchart", "Tech chart: load and paint of the S&P 500 with every indicator, 1000 × 600"),
    ("bench_bidasktrade", "Bid/ask/trade graph: redraw and insertion of quotes"),
    ("bench_moneyflow", "Money-flow graph: the calculation and a full redraw"),
    ("bench_config", "Data processing page: Auto Find"),
    ("bench_zevatools", "Tools server: cycle analysis of 8192 closes (N = 4096), the FFT and the pre-screener"),
    ("bench_predictiongraph", "Prediction graph: redraw of 50 solution lines, the combination of 50 best"),
    ("bench_surface3d", "3D weights surface: one plot"),
    ("bench_portfolio_quotes", "Level I quotes through the portfolio view"),
    ("bench_portfolio_rows", "Portfolio list: the cells of one page and row updates"),
    ("bench_startup", "Start of the main program under Xvfb to its first window: a fresh home, and one that has started before (peak resident memory of the program)"),
]


def goal_text(program, name, key, v):
    goal = GOALS.get((program, name, key))
    if not goal:
        return ""
    figure = fmt_time(v) if key == "time" else ("%s %s" % (fmt_rate(v) if v >= 1000 else "%.3g" % v, key))
    return " (goal %s: %s)" % (goal[0], mark("%s %s" % (program, name), figure, goal[0], goal[1](v)))


def plain(folder, program, out, title):
    runs, _ = load(folder, program)
    rows = [(n, b) for n, b in runs.items() if not n.startswith("Compare/") and n != "BM_ClockCalibration"]
    if not rows:
        if os.path.exists(os.path.join(folder, program + ".log")):
            out.append("#### %s (`%s`)\n" % (title, program))
            out.append("_%s failed: no figures (see its log)._\n" % program)
        return
    out.append("#### %s (`%s`)\n" % (title, program))
    out.append("| benchmark | time (CPU; wall for /real_time and /manual_time) | counters |")
    out.append("|---|---|---|")
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations", "real_time",
            "cpu_time", "time_unit", "family_index", "per_family_instance_index", "aggregate_name", "aggregate_unit"}
    for name, b in rows:
        if "error" in b:
            out.append("| %s | %s | |" % (name, b["error"]))
            continue

        def counter(k, v):
            text = "%s %s" % (k, fmt_rate(v) if v >= 1000 else "%.3g" % v)
            return text + goal_text(program, name, k, v)

        counters = ", ".join(counter(k, v) for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
        t = ns(b)
        out.append("| %s | %s%s | %s |" % (name, fmt_time(t), goal_text(program, name, "time", t), counters))
    out.append("")


def main():
    folder = sys.argv[1]
    _, context = load(folder, "bench_indicators")
    out = []
    if context:
        out.append("Machine: %s CPUs at %.0f MHz, %s; run %s.\n" % (
            context.get("num_cpus", "?"), context.get("mhz_per_cpu", 0), os.uname().machine, context.get("date", "?")))
    network(folder, out)
    indicators(folder, out)
    known = set()
    for program, title in TITLES:
        plain(folder, program, out, title)
        known.add(program)
    # A program added to the script but not yet given a heading is still reported.
    others = sorted({os.path.splitext(f)[0] for f in os.listdir(folder) if f.endswith((".json", ".log"))})
    for program in others:
        if program not in known and program != "bench_network_peers":
            plain(folder, program, out, program)
    if SUMMARY:
        missed = [g for g in SUMMARY if not g[3]]
        head = ["#### Goals: %d of %d held\n" % (len(SUMMARY) - len(missed), len(SUMMARY))]
        if missed:
            head.append("| missed | figure | goal |")
            head.append("|---|---|---|")
            head += ["| %s | %s | %s |" % (what, figure, goal) for what, figure, goal, _ in missed]
            head.append("")
        out[1:1] = head if context else []
        if not context:
            out[0:0] = head
    print("\n".join(out))


if __name__ == "__main__":
    main()
