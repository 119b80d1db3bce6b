#!/usr/bin/env python3
"""Runs MovieViewBench several times and compares the movie view with the mpv tool.

    python3 bench/movieview_runs.py build-bench/bin/MovieViewBench [OTHER_BUILD ...] [--runs 5] [-- extra args]

Every run is a process of its own with its repetitions interleaved at random, so the
view and the tool share whatever load the machine has. With several programs (say the
one built before a change and the one after) the runs alternate between them, so they
share the load too, and each gets its own table. Prints, per move, the median
over every repetition of every run for both sides, their ratio, the spread of the
per-run ratios and how noisy the view's figures were (interquartile range / median).
"""
import json
import statistics
import subprocess
import sys

PAIRS = [
    ("pane: Open -> picture", "BM_PaneOpenToFirstFrame", "BM_MpvToolOpenToFirstFrame"),
    ("pane: open in its view", "BM_PaneViewOpenToFirstFrame", "BM_MpvToolOpenToFirstFrame"),
    ("pane: exact seek", "BM_PaneExactSeek", "BM_MpvToolExactSeek"),
    ("pane: one frame forward", "BM_PaneStepForward", "BM_MpvToolStepForward"),
    ("pane: one frame back", "BM_PaneStepBackward", "BM_MpvToolStepBackward"),
    ("view: open", "BM_ViewOpenToFirstFrame", "BM_MpvToolOpenToFirstFrame"),
    ("view: exact seek", "BM_ViewExactSeek", "BM_MpvToolExactSeek"),
    ("view: one frame forward", "BM_ViewStepForward", "BM_MpvToolStepForward"),
    ("view: one frame back", "BM_ViewStepBackward", "BM_MpvToolStepBackward"),
    ("pane: forward, cold", "BM_PaneStepForwardCold", "BM_MpvToolStepForwardCold"),
    ("pane: back, cold", "BM_PaneStepBackwardCold", "BM_MpvToolStepBackwardCold"),
    ("view: forward, cold", "BM_ViewStepForwardCold", "BM_MpvToolStepForwardCold"),
    ("view: back, cold", "BM_ViewStepBackwardCold", "BM_MpvToolStepBackwardCold"),
    ("1 h movie, view: open", "BM_LongViewOpenToFirstFrame", "BM_MpvToolLongOpenToFirstFrame"),
    ("1 h movie, view: exact seek", "BM_LongViewExactSeek", "BM_MpvToolLongExactSeek"),
    ("1 h movie, view: one frame forward", "BM_LongViewStepForward", "BM_MpvToolLongStepForward"),
    ("1 h movie, view: one frame back", "BM_LongViewStepBackward", "BM_MpvToolLongStepBackward"),
]


def run_once(binary, extra):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_enable_random_interleaving=true", *extra],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for run in json.loads(out)["benchmarks"]:
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        name = run.get("run_name", run["name"]).split("/")[0]
        times.setdefault(name, []).append(run["real_time"])
    return times


def iqr_ratio(values):
    if len(values) < 4:
        return 0.0
    q = statistics.quantiles(values, n=4)
    return (q[2] - q[0]) / statistics.median(values)


def report(title, per_run):
    all_times = {}
    for times in per_run:
        for name, values in times.items():
            all_times.setdefault(name, []).extend(values)
    others = sorted(set(all_times) - {n for _, a, b in PAIRS for n in (a, b)})
    print(title)
    print(f"{'move':<26}{'view ms':>9}{'mpv ms':>9}{'ratio':>7}{'per-run ratios':>26}{'view IQR':>10}")
    for label, ours, tool in PAIRS:
        if ours not in all_times or tool not in all_times:
            continue
        a, b = statistics.median(all_times[ours]), statistics.median(all_times[tool])
        ratios = [statistics.median(t[ours]) / statistics.median(t[tool]) for t in per_run if ours in t and tool in t]
        spread = f"{min(ratios):.2f}-{max(ratios):.2f}" if ratios else ""
        print(f"{label:<26}{a:>9.1f}{b:>9.1f}{a / b:>7.2f}{spread:>26}{iqr_ratio(all_times[ours]):>9.0%}")
    for name in others:
        print(f"{name:<26}{statistics.median(all_times[name]):>9.1f}")


def main():
    args = sys.argv[1:]
    extra = []
    if "--" in args:
        extra = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    runs = 5
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    binaries = args
    per_run = {b: [] for b in binaries}
    for i in range(runs):
        # Alternate the order, so neither program always runs first.
        for binary in (binaries if i % 2 == 0 else binaries[::-1]):
            per_run[binary].append(run_once(binary, extra))
        print(f"run {i + 1}/{runs} done", file=sys.stderr)
    for binary in binaries:
        report(binary, per_run[binary])


if __name__ == "__main__":
    main()
