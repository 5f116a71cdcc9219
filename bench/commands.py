#!/usr/bin/env python3
"""Whole-process cost of the quick commands, side by side with /bin/true.

Sets up a scratch library of 50 themes, then runs each command and /bin/true in turn, many
times, and prints the median wall time of each and its ratio to /bin/true's, with the same for
the CPU time (user + system of the child, from the kernel's accounting).

    bench/commands.py [path/to/tintra]
"""

import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/tintra")
RUNS = 300
THEMES = 50
COMMANDS = [["list"], ["show", "theme-07"], ["--dump"], ["--formats"], ["--version"]]


def run_once(argv, env):
    """Wall and CPU seconds of one run with its output thrown away."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    with tempfile.TemporaryDirectory() as home:
        env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "cfg"), "PATH": "/usr/bin:/bin"}
        for i in range(THEMES):
            subprocess.run([BINARY, "new", f"theme-{i:02}", "--no-push"], env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
        print(f"{'command':>16} {'wall ms':>8} {'true ms':>8} {'wall x':>7} {'cpu x':>7}")
        for args in COMMANDS:
            mine, base = [], []
            for _ in range(RUNS):
                mine.append(run_once([BINARY, *args], env))
                base.append(run_once(["/bin/true"], env))
            wall = statistics.median(w for w, _ in mine)
            true_wall = statistics.median(w for w, _ in base)
            # CPU times are counted in scheduler ticks per process; the mean over many runs is
            # the fair figure where a median would round to a tick.
            cpu = statistics.mean(c for _, c in mine)
            true_cpu = statistics.mean(c for _, c in base)
            print(f"{' '.join(args):>16} {wall * 1e3:>8.3f} {true_wall * 1e3:>8.3f} "
                  f"{wall / true_wall:>7.2f} {cpu / true_cpu if true_cpu else float('nan'):>7.2f}")


if __name__ == "__main__":
    main()
