#!/usr/bin/env bash
# Builds tintra (installing missing Debian packages first) and runs it with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh" >&2
log="$root/build/release-build.log"
mkdir -p "$root/build"
# The build's own output is shown only when it fails, so that tintra's output stands alone; the
# first build takes a while, so say what the silence is.
if [[ ! -x "$root/build/release/tintra" ]]; then
  echo "run.sh: first build of tintra under way (a minute or two); later runs start at once" >&2
fi
if ! bash "$root/scripts/build-release.sh" -DTINTRA_BENCH=OFF -DTINTRA_WERROR=OFF >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
exec "$root/build/release/tintra" "$@"
