#!/usr/bin/env python3
"""Where the main thread spends start-up off the processor (README-startup.md).

    sudo python3 bench/startup_offcpu.py --home HOME [--display :91] [--rounds 4] PROGRAM [PROGRAM ...]

Starts each program in turn, interleaved, with HOME as its home (a home the bench wrote, e.g.
/tmp/mq-startup-bench/10000), under `perf record -a` of the scheduler's switches and wake-ups,
from launch to the first window drawn (MQ_FIRST_EXPOSED_FILE, as startup_bench.py). For the
main thread it prints the time on a core, the time runnable but waiting for one (preempted),
and the time asleep, by who woke it (a thread of the program by name, or another process), in
three phases cut where the program makes its X event thread (the application object) and its
D-Bus thread (the window's first selection):

    launch .. application object | .. window built | .. first window drawn

Needs root (or perf_event_paranoid <= -1) and perf.
"""
import argparse
import collections
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

HEAD = re.compile(r"\s*(.*?)\s+(\d+)/(\d+)\s+(\d+\.\d+):\s+(\S+):\s+(.*)")
SWITCH = re.compile(r"prev_pid=(\d+) prev_prio=\d+ prev_state=(\S+) ==> next_comm=.* next_pid=(\d+)")
WOKEN = re.compile(r"pid=(\d+) prio")


def launch(program, home, display, hold):
    """Runs under perf; prints the program's pid, launch and first window (monotonic ns)."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_CACHE_HOME=f"{home}/.cache", XDG_STATE_HOME=f"{home}/.local/state", DISPLAY=display)
    env.pop("QT_QPA_PLATFORM", None)
    stamp = tempfile.mktemp(prefix="mq-offcpu-")
    env["MQ_FIRST_EXPOSED_FILE"] = stamp
    start = time.monotonic_ns()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not (os.path.exists(stamp) and os.path.getsize(stamp) > 0):
        if proc.poll() is not None:
            sys.exit(f"{program} ended before showing its window")
        time.sleep(0.002)
    with open(stamp) as f:
        shown = int(f.read().strip())
    os.unlink(stamp)
    time.sleep(hold)
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    print(proc.pid, start, shown)


def breakdown(data, pid, start, shown):
    out = subprocess.run(["perf", "script", "-i", data, "-F", "pid,tid,comm,time,event,trace"],
                         capture_output=True, text=True).stdout
    names, made, events = {}, [], []
    for line in out.splitlines():
        m = HEAD.match(line)
        if not m:
            continue
        comm, tgid, tid, t, ev, rest = m.group(1), int(m.group(2)), int(m.group(3)), float(m.group(4)), m.group(5), m.group(6)
        if tgid == pid:
            names[tid] = comm
        if start <= t <= shown:
            events.append((t, tgid, comm, ev, rest))
            if ev == "sched:sched_wakeup_new" and tgid == pid:
                made.append((t, int(WOKEN.search(rest).group(1))))
    cuts = [start]
    for prefix in ("QXcbEven", "QDBusCon"):
        first = [t for t, tid in made if names.get(tid, "").startswith(prefix)]
        cuts.append(first[0] if first else cuts[-1])
    cuts.append(shown)
    phases = []
    for a, b in zip(cuts, cuts[1:]):
        tot, last, state = collections.Counter(), a, "on a core"
        for t, tgid, comm, ev, rest in events:
            if t < a or t > b:
                continue
            if ev == "sched:sched_switch" and (s := SWITCH.search(rest)):
                if int(s.group(1)) == pid:
                    tot["on a core"] += t - last
                    last, state = t, ("preempted" if s.group(2).startswith("R") else "asleep")
                elif int(s.group(3)) == pid:
                    tot[state] += t - last
                    last, state = t, "on a core"
            elif ev == "sched:sched_wakeup" and state == "asleep" and int(WOKEN.search(rest).group(1)) == pid:
                who = f"ours: {comm}" if tgid == pid else "others"
                tot[f"asleep, woken by {who}"] += t - last
                last, state = t, "woken, waiting for a core"
        tot[state] += b - last
        phases.append((b - a, tot))
    return phases


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--home", required=True)
    parser.add_argument("--display", default=os.environ.get("DISPLAY", ""))
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--hold", type=float, default=0.3, help="seconds the window stays before SIGTERM")
    parser.add_argument("--launch", nargs=4, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.launch:
        launch(args.launch[0], args.launch[1], args.launch[2], float(args.launch[3]))
        return
    folder = tempfile.mkdtemp(prefix="mq-offcpu-")
    for round_ in range(args.rounds):
        for program in args.programs:
            data = os.path.join(folder, "sched.data")
            run = subprocess.run(["perf", "record", "-q", "-k", "mono", "-a", "-o", data,
                                  "-e", "sched:sched_switch", "-e", "sched:sched_wakeup", "-e", "sched:sched_wakeup_new",
                                  "--", sys.executable, __file__, "--home", args.home, "--launch", program, args.home,
                                  args.display, str(args.hold), "x"],
                                 capture_output=True, text=True, check=True)
            pid, start, shown = (int(v) for v in run.stdout.split()[-3:])
            load = open("/proc/loadavg").read().split()[0]
            print(f"round {round_ + 1} {program}: {(shown - start) / 1e9:.3f} s to the window, load {load}")
            for name, (length, tot) in zip(("to the application", "to the built window", "to the drawn window"),
                                           breakdown(data, pid, start / 1e9, shown / 1e9)):
                parts = ", ".join(f"{k} {v * 1000:.0f}" for k, v in sorted(tot.items(), key=lambda kv: -kv[1]) if v >= 0.0005)
                print(f"  {name:<20} {length * 1000:6.0f} ms: {parts}")
    subprocess.run(["rm", "-rf", folder])


if __name__ == "__main__":
    main()
