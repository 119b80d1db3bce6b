#!/usr/bin/env python3
"""Runs ContentGridBench several times and prints, per step, the medians of wall and CPU
time of the grid and the icon-mode list over all runs and repetitions, their ratios and
the load average before and after.

    bench/content_grid_runs.py build-rel/bin/ContentGridBench [runs] [filter]
"""
import json
import os
import statistics
import subprocess
import sys

binary = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
pattern = sys.argv[3] if len(sys.argv) > 3 else "SelectAll|ScrollStep"
loads = [os.getloadavg()[0]]
samples = {}  # name -> [(wall, cpu)]
for _ in range(runs):
    out = subprocess.run([binary, "--benchmark_filter=" + pattern, "--benchmark_repetitions=3",
                          "--benchmark_enable_random_interleaving=true", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        parts = b["run_name"].split("/")
        name = parts[0].replace("BM_", "") + ("_" + parts[1] if parts[1] == "metal" else "")
        samples.setdefault(name, []).append((b["real_time"], b["cpu_time"], b.get("cells_painted")))
    loads.append(os.getloadavg()[0])

def med(name, i):
    return statistics.median(s[i] for s in samples[name])

print(f"{runs} runs x 3 repetitions; load average {' '.join(f'{l:.1f}' for l in loads)}")
steps = sorted({n.split("_", 1)[1] for n in samples if n.startswith("Grid_")})
for step in steps:
    # The grid on the metal background is set beside the same list (which has none).
    g, l = "Grid_" + step, "IconList_" + step.removesuffix("_metal")
    if g not in samples or l not in samples:
        continue
    gw, gc, lw, lc = med(g, 0), med(g, 1), med(l, 0), med(l, 1)
    cells = (samples[g][0][2], samples[l][0][2])
    print(f"{step}: grid {gw:.3f} ms (CPU {gc:.3f}), list {lw:.3f} ms (CPU {lc:.3f}); "
          f"ratio wall {gw / lw:.2f}, CPU {gc / lc:.2f}; cells {cells[0]} / {cells[1]}")
