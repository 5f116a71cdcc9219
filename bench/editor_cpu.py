#!/usr/bin/env python3
"""CPU time the editor spends per input event, measured from outside the process.

Runs `tintra edit` on a scratch theme in a pseudo-terminal of each size, waits for the first
paint to settle, then sends events one at a time: each is written, the editor is left to handle
it and go back to sleep, and its output is drained. The CPU time is the scheduler's own count
of the process's running time (/proc/PID/schedstat, in nanoseconds), taken before and after.

    bench/editor_cpu.py [path/to/tintra]

Prints, per size and kind of event, the mean CPU milliseconds per event and the
bytes written per event.
"""

import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/tintra")
EVENTS = 200
SIZES = [(80, 24), (160, 50), (240, 70)]


def cpu_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total


def sleeping(pid):
    with open(f"/proc/{pid}/stat") as f:
        state = f.read().rsplit(")", 1)[1].split()[0]
    return state in ("S", "D")


def drain(fd, quiet):
    """Reads what the editor writes until it has been quiet for `quiet` seconds."""
    got = 0
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return got
        try:
            data = os.read(fd, 1 << 16)
        except OSError:
            return got
        if not data:
            return got
        got += len(data)


def settle(fd, pid):
    """Drains output until the editor is asleep waiting for input and has written nothing more."""
    got = 0
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        got += drain(fd, 0.003)
        if sleeping(pid):
            more = drain(fd, 0.003)
            got += more
            if more == 0 and sleeping(pid):
                return got
    raise SystemExit("the editor did not settle")


def start(columns, rows, home):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "cfg"),
               "TERM": "xterm-256color", "PATH": "/usr/bin:/bin"}
        os.execve(BINARY, [BINARY, "edit", "dusk"], env)
    return pid, fd


def measure(fd, pid, events):
    """Mean CPU milliseconds and bytes written per event."""
    before = cpu_ns(pid)
    written = 0
    for event in events:
        os.write(fd, event)
        written += settle(fd, pid)
    return (cpu_ns(pid) - before) / len(events) / 1e6, written / len(events)


def main():
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "cfg"))
        subprocess.run([BINARY, "new", "dusk"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        print(f"{'size':>8} {'event':>14} {'CPU ms/event':>13} {'bytes/event':>12}")
        for columns, rows in SIZES:
            pid, fd = start(columns, rows, home)
            settle(fd, pid)
            # Pointer motion without a button over the middle of the screen: nothing changes.
            motion = [f"\x1b[<35;{10 + i % 40};{5 + i % 10}M".encode() for i in range(EVENTS)]
            # One-step hue nudges, up and down in turn, so the colours stay bounded.
            nudges = [b"w" if i % 2 == 0 else b"e" for i in range(EVENTS)]
            for name, events in (("mouse motion", motion), ("hue nudge", nudges)):
                ms, written = measure(fd, pid, events)
                print(f"{columns:>4}x{rows:<3} {name:>14} {ms:>13.3f} {written:>12.0f}")
            os.write(fd, b"\x03")
            drain(fd, 0.2)
            os.waitpid(pid, 0)
            os.close(fd)


if __name__ == "__main__":
    main()
