#!/usr/bin/env python3
"""Ratios of our code to libplist alone, from a benchmark's JSON output.

    build/bin/PlistBench --benchmark_repetitions=5 --benchmark_format=json | python3 bench/ratios.py

Pairs every "<Name>_Ours" with each "<Name>_Bare..." (Save_Ours with Save_Bare
and with Save_Bare_Flushed) and prints both medians and their ratio, by
wall-clock and by CPU time. With repetitions the medians are used; otherwise the single run.
With repetitions a second line gives the spread (lowest-highest wall-clock of each side, and
of the ratio of the repetitions taken in the same place of the run).
"""
import json
import sys


def base_name(run):
    return run.get("run_name", run["name"]).split("/")[0]


def main():
    runs = json.load(sys.stdin)["benchmarks"]
    medians = {}
    each = {}  # name -> wall-clock of every repetition, in order
    for run in runs:
        if run.get("run_type") == "iteration" and not run.get("error_occurred"):
            each.setdefault(base_name(run), []).append(run["real_time"])
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        name = base_name(run)
        if run.get("run_type") == "iteration" and name in medians:
            continue  # keep the median when there is one
        if run.get("run_type") == "aggregate" or name not in medians:
            medians[name] = (run["real_time"], run["cpu_time"], run.get("time_unit", "ns"))
    print(f"{'pair':<22}{'ours':>10}{'bare':>10}{'ratio':>8}{'cpu ours':>10}{'cpu bare':>10}{'ratio':>8}")
    for name, (real, cpu, unit) in medians.items():
        if "_Ours" not in name:
            continue
        for other, bare in medians.items():
            if not other.startswith(name.replace("_Ours", "_Bare")):
                continue
            pair = other.replace("_Bare", "")
            print(f"{pair:<22}{real:>8.0f}{unit:<2}{bare[0]:>8.0f}{unit:<2}{real / bare[0]:>8.2f}"
                  f"{cpu:>8.0f}{unit:<2}{bare[1]:>8.0f}{unit:<2}{cpu / bare[1]:>8.2f}")
            a, b = each.get(name, []), each.get(other, [])
            if len(a) > 1 and len(b) > 1:
                ratios = [x / y for x, y in zip(a, b)]
                print(f"{'  spread':<22}{min(a):>.0f}-{max(a):.0f}{unit}  {min(b):.0f}-{max(b):.0f}{unit}"
                      f"  ratio {min(ratios):.2f}-{max(ratios):.2f}")


if __name__ == "__main__":
    main()
