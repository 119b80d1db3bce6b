#!/usr/bin/env python3
"""Start-up of the real program beside its two yardsticks, in one run (README-startup.md).

    python3 bench/startup_bench.py [--build build] [--movies 100,1000,10000] [--rounds 7] [--compare OTHER]

For each library size it writes the synthetic library into a throw-away home once, then
runs rounds; in every round the three are run one after the other in a fresh random order:

- ours: build/bin/Marquetide, from launch to its first window exposed and drawn;
- minimal: build/bin/MinimalWindow (a QMainWindow holding a QListView), the same moment;
- parse: build/bin/BareParse, libplist alone reading and parsing the same library file;
- with --compare OTHER: OTHER/bin/Marquetide too (another build of the program, e.g. before a
  change; its MarquetideHelper beside it), in the same rounds, as "other".

Both programs write the monotonic clock at the end of their first window's first expose
(MQ_FIRST_EXPOSED_FILE, see platform/FirstExposure.h); the launch is read on the same clock
just before the process is started, so loading, any start-over and the first paint count.
After the window each program is left until it has used no processor time for half a
second (work deferred past the window counts too), then its peak resident memory (VmHWM)
is read and it is ended with SIGTERM.

Goals: ours <= 1.5 x minimal + 0.4 x parse; peak ours <= 2 x file + peak minimal.
Needs an X server with a window manager on $DISPLAY (or --display N starts Xvfb + openbox).
"""
import argparse
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def run_window(program, env, timeout=120.0):
    """Seconds from launch to the first window drawn, and the peak memory in KB once settled."""
    stamp = tempfile.NamedTemporaryFile(prefix="mq-exposed-", delete=False)
    stamp.close()
    os.unlink(stamp.name)
    env = dict(env, MQ_FIRST_EXPOSED_FILE=stamp.name)
    start = time.monotonic_ns()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not (os.path.exists(stamp.name) and os.path.getsize(stamp.name) > 0):
            if proc.poll() is not None:
                raise RuntimeError(f"{program} ended before showing its window")
            if (time.monotonic_ns() - start) / 1e9 > timeout:
                raise RuntimeError(f"{program} showed no window within {timeout} s")
            time.sleep(0.002)
        with open(stamp.name) as f:
            shown = int(f.read().strip())
        # Settled: no processor time used for half a second (at most 20 s).
        last, quiet_since, settle_start = cpu_ticks(proc.pid), time.monotonic(), time.monotonic()
        while time.monotonic() - quiet_since < 0.5 and time.monotonic() - settle_start < 20:
            time.sleep(0.1)
            now = cpu_ticks(proc.pid)
            if now != last:
                last, quiet_since = now, time.monotonic()
        peak = peak_kb(proc.pid)
    finally:
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if os.path.exists(stamp.name):
            os.unlink(stamp.name)
    return (shown - start) / 1e9, peak


def run_parse(program, library):
    out = subprocess.run([program, library], check=True, capture_output=True, text=True).stdout
    return float(out.strip())


def spread(values):
    return f"{min(values):.3f}-{max(values):.3f}"


def home_env(home, display):
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_CACHE_HOME=f"{home}/.cache", XDG_STATE_HOME=f"{home}/.local/state", DISPLAY=display)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("MQ_FIRST_EXPOSED_FILE", None)
    return env


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--movies", default="100,1000,10000")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--display", help="start Xvfb and openbox on this display number")
    parser.add_argument("--homes", default=os.path.join(tempfile.gettempdir(), "mq-startup-bench"))
    parser.add_argument("--compare", help="a second build folder whose program runs in the same rounds")
    args = parser.parse_args()

    binaries = {name: os.path.join(args.build, "bin", name)
                for name in ("Marquetide", "MarquetideHelper", "MinimalWindow", "BareParse", "WriteSyntheticLibrary")}
    if args.compare:
        binaries["other"] = os.path.join(args.compare, "bin", "Marquetide")
    for path in binaries.values():
        if not os.access(path, os.X_OK):
            sys.exit(f"no {path}: build it with -DMQ_BUILD_BENCH=ON first")

    servers = []
    display = os.environ.get("DISPLAY", "")
    if args.display:
        display = f":{args.display}"
        if subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True).returncode != 0:
            servers.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(1)
            servers.append(subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(1)
    if not display:
        sys.exit("no X display: set DISPLAY or pass --display N")

    try:
        print(f"load average before: {open('/proc/loadavg').read().split()[:3]}")
        for movies in [int(m) for m in args.movies.split(",")]:
            home = os.path.join(args.homes, str(movies))
            env = home_env(home, display)
            library = os.path.join(home, "Documents", "Bench.mqlib", "Marquetide.plist")
            if not os.path.exists(library):
                shutil.rmtree(home, ignore_errors=True)
                os.makedirs(home)
                subprocess.run([binaries["WriteSyntheticLibrary"], f"--movies={movies}"],
                               env=dict(env, QT_QPA_PLATFORM="offscreen"), check=True, stdout=subprocess.DEVNULL)
            file_kb = os.path.getsize(library) / 1024
            # One start outside the figures: the first start of a home writes its defaults
            # and folders, and the files are read into the page cache for every side alike.
            run_window(binaries["Marquetide"], env)
            if args.compare:
                run_window(binaries["other"], env)
            results = {"ours": [], "minimal": [], "parse": []}
            peaks = {"ours": [], "minimal": []}
            if args.compare:
                results["other"], peaks["other"] = [], []
            loads = []
            for _ in range(args.rounds):
                order = list(results)
                random.shuffle(order)
                for side in order:
                    if side == "parse":
                        results[side].append(run_parse(binaries["BareParse"], library))
                    else:
                        program = {"ours": "Marquetide", "minimal": "MinimalWindow", "other": "other"}[side]
                        seconds, peak = run_window(binaries[program], env)
                        results[side].append(seconds)
                        peaks[side].append(peak)
                loads.append(float(open("/proc/loadavg").read().split()[0]))
            med = {side: statistics.median(v) for side, v in results.items()}
            peak = {side: statistics.median(v) for side, v in peaks.items()}
            budget = 1.5 * med["minimal"] + 0.4 * med["parse"]
            memory_budget = 2 * file_kb + peak["minimal"]
            # The ratio of ours to its budget in each round, for the spread of the verdict.
            print(f"\n{movies} movies, library file {file_kb / 1024:.1f} MB, {args.rounds} rounds, "
                  f"load average {min(loads):.1f}-{max(loads):.1f}")
            for side in results:
                print(f"  {side:<8} median {med[side]:.3f} s  spread {spread(results[side])} s")
            for side in [s for s in ("ours", "other") if s in results]:
                per_round = [o / (1.5 * m + 0.4 * p)
                             for o, m, p in zip(results[side], results["minimal"], results["parse"])]
                print(f"  launch to window: {side} {med[side]:.3f} s against 1.5 x minimal + 0.4 x parse = {budget:.3f} s: "
                      f"{med[side] / budget:.2f} of the goal (per round {min(per_round):.2f}-{max(per_round):.2f})")
                print(f"  peak memory: {side} {peak[side] / 1024:.1f} MB (spread {min(peaks[side]) / 1024:.1f}-"
                      f"{max(peaks[side]) / 1024:.1f}), minimal {peak['minimal'] / 1024:.1f} MB; goal 2 x file + minimal = "
                      f"{memory_budget / 1024:.1f} MB: {peak[side] / memory_budget:.2f} of the goal")
    finally:
        for server in reversed(servers):
            server.terminate()
            server.wait()


if __name__ == "__main__":
    main()
