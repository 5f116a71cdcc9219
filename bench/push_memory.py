#!/usr/bin/env python3
"""Whole-process cost of a push into a large kitty configuration.

Sets up a scratch home with a 100 MB kitty.conf (which includes a small colours file) beside small
Ghostty and Alacritty configurations, runs `tintra use NAME --no-reload` on it and prints the
peak resident memory from the kernel's accounting of the child, less that of `tintra --version`,
as a multiple of the kitty.conf's size; then, under strace when it is installed, how often the
push opened each configuration file for reading (by its path or through its directory) and how
many bytes it read from each, as a multiple of the file's size.

    bench/push_memory.py [path/to/tintra] [size in MB]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/tintra")
SIZE = (int(sys.argv[2]) if len(sys.argv) > 2 else 100) << 20


def write_large_kitty(path, size):
    """A kitty configuration of about `size` bytes (settings, comments, key maps and colours),
    written in blocks: this process stays small, as a forked child's peak counts it too."""
    block = []
    for n in range(4096):
        block.append(f"# setting block {n}\nfont_size {10 + n % 8}\nmap ctrl+shift+{n % 26} new_tab\n"
                     f"color{n % 16} #{n:06x}\n")
    block = "".join(block).encode()
    with open(path, "wb") as out:
        out.write(b"include colors.conf\nbackground #101010\n")
        while out.tell() < size:
            out.write(block)


def peak_rss(argv, env):
    """The child's peak resident set in bytes, from wait4's rusage."""
    child = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed with {child.returncode}")
    return usage.ru_maxrss * 1024


def main():
    with tempfile.TemporaryDirectory() as home:
        cfg = os.path.join(home, "cfg")
        env = {"HOME": home, "XDG_CONFIG_HOME": cfg, "PATH": "/usr/bin:/bin"}
        large = "kitty/kitty.conf"
        files = {
            large: None,
            "kitty/colors.conf": b"foreground #e0e0e0\ncolor1 #aa0000\n",
            "ghostty/config": b"font-size = 12\nbackground = 101010\n",
            "alacritty/alacritty.toml": b"[colors.primary]\nbackground = '#202020'\n",
        }

        def lay_out():
            for rel, data in files.items():
                os.makedirs(os.path.dirname(os.path.join(cfg, rel)), exist_ok=True)
                if data is None:
                    write_large_kitty(os.path.join(cfg, rel), SIZE)
                    continue
                with open(os.path.join(cfg, rel), "wb") as out:
                    out.write(data)

        subprocess.run([BINARY, "new", "bench", "--no-push"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        use = [BINARY, "use", "bench", "--no-reload"]
        lay_out()
        size = os.path.getsize(os.path.join(cfg, large))
        base = peak_rss([BINARY, "--version"], env)
        peak = peak_rss(use, env)
        print(f"push into a {size / 2**20:.0f} MB kitty.conf: peak RSS {peak / 2**20:.0f} MB, "
              f"{(peak - base) / 2**20:.0f} MB over `--version` = {(peak - base) / size:.2f}x "
              f"the file")
        if not shutil.which("strace"):
            print("strace is not installed: reads per file not counted")
            return
        lay_out()
        sizes = {rel: os.path.getsize(os.path.join(cfg, rel)) or 1 for rel in files}
        trace = os.path.join(home, "trace")
        # -y names the file behind every descriptor, so that a file opened through its directory
        # (openat(dirfd, "kitty.conf", ...)) counts as one opened by its full path, and each
        # read(2) is put down to the file it reads.
        subprocess.run(["strace", "-f", "-qq", "-y", "-s", "0", "-e", "trace=openat,read,pread64",
                        "-o", trace, *use], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        opened = re.compile(r'openat\([^)]*O_RDONLY[^)]*\) = \d+<([^>]*)>')
        read = re.compile(r'(?:read|pread64)\(\d+<([^>]*)>.*\) = (\d+)$')
        opens = {rel: 0 for rel in files}
        bytes_read = {rel: 0 for rel in files}
        with open(trace) as lines:
            for line in lines:
                line = line.rstrip("\n")
                for pattern, counts, amount in ((opened, opens, None), (read, bytes_read, 2)):
                    found = pattern.search(line)
                    if not found or not found.group(1).startswith(cfg + "/"):
                        continue
                    rel = found.group(1)[len(cfg) + 1:]
                    if rel in counts:
                        counts[rel] += int(found.group(amount)) if amount else 1
        print("opened for reading: " + ", ".join(f"{rel} {n}x" for rel, n in opens.items()))
        print("bytes read, as a multiple of the file's size: " +
              ", ".join(f"{rel} {bytes_read[rel] / sizes[rel]:.2f}x" for rel in files))

if __name__ == "__main__":
    main()
