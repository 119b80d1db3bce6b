#!/usr/bin/env python3
"""Ratios of our code to libplist alone, from a benchmark's JSON output.

    build/bin/PlistBench --benchmark_repetitions=5 --benchmark_format=json | python3 bench/ratios.py

Pairs every "<Name>_Ours" with each "<Name>_Bare..." (Save_Ours with Save_Bare
and with Save_Bare_Flushed) and prints both medians and their ratio, by
wall-clock and by CPU time. With repetitions the medians are used; otherwise the single run.
"""
import json
import sys


def base_name(run):
    return run.get("run_name", run["name"]).split("/")[0]


def main():
    runs = json.load(sys.stdin)["benchmarks"]
    medians = {}
    for run in runs:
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


if __name__ == "__main__":
    main()
