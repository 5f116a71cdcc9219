#!/usr/bin/env bash
# Installs the Debian packages that building and testing tintra need, when they are missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libfmt-dev libcli11-dev libicu-dev libutf8proc-dev)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libgtest-dev libgmock-dev libvterm-dev libbenchmark-dev python3 tmux rclone fuse3)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "tintra needs these Debian packages, which are missing: ${missing[*]}" >&2
  echo "install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq </dev/null
apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
