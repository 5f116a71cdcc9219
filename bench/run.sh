#!/usr/bin/env bash
# Runs the benchmarks against the optimised build that `scripts/test.sh` leaves in build/release:
# the in-process screen work and the write fence's mount table (Google Benchmark), the editor's
# CPU time per event on a pseudo-terminal, the quick commands beside /bin/true, and a push into a
# large kitty.conf (reads and peak memory, in-process and whole process).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/build/release/tintra_bench" \
  --benchmark_filter='Idle|Nudge|FirstPaint|Unchanged|Fence' "$@"
"$root/build/release/tintra_push_bench"
python3 "$root/bench/editor_cpu.py" "$root/build/release/tintra"
python3 "$root/bench/commands.py" "$root/build/release/tintra"
python3 "$root/bench/push_memory.py" "$root/build/release/tintra"
