#!/usr/bin/env bash
# What `tintra use` costs with many mounts inside /etc. As root, in a mount namespace of its own,
# /etc becomes a scratch copy of itself that gets COUNT bind mounts of one directory below it, and
# each binary given pushes a theme into a scratch kitty.conf a few times there. The real /etc is
# never written: everything is mounted in the private namespace, which goes when the script ends.
# Usage: bash bench/fence_mounts.sh COUNT BINARY...
set -euo pipefail
if [[ ${1-} != --inside ]]; then
  scratch="$(mktemp -d /tmp/tintra-fence-bench-XXXXXX)"
  trap 'rmdir "$scratch"' EXIT
  unshare -m --propagation private bash "$0" --inside "$scratch" "$@"
  exit
fi
scratch="$2"
count="$3"
shift 3
mount -t tmpfs tintra-bench "$scratch"
mkdir "$scratch/etc" "$scratch/shown" "$scratch/home"
cp -a /etc/. "$scratch/etc/"
mount --bind "$scratch/etc" /etc
mkdir /etc/tintra-mounts
for ((i = 0; i < count; i++)); do
  mkdir "/etc/tintra-mounts/$i"
  mount --bind "$scratch/shown" "/etc/tintra-mounts/$i"
done
echo "$(wc -l </proc/self/mountinfo) mounts in the table"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$XDG_CONFIG_HOME/kitty"
echo "color0 #000000" >"$XDG_CONFIG_HOME/kitty/kitty.conf"
TIMEFORMAT='%R s'
for binary in "$@"; do
  "$binary" new bench >/dev/null 2>&1
  echo "$binary"
  for run in 1 2 3; do
    time "$binary" use bench --to kitty --no-reload >/dev/null 2>&1 || echo "  (failed)"
  done
  rm -rf "$XDG_CONFIG_HOME/tintra"
done
