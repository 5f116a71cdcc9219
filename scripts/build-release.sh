#!/usr/bin/env bash
# Configures and builds the optimised tintra binary in build/release; extra arguments go to
# CMake. -O2 rather than CMake's -O3: g++ 12 reports false -Wrestrict warnings inside
# libstdc++'s string code at -O3, which the test command's warnings-as-errors build would stop on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" "$@"
cmake --build "$root/build/release" --target tintra
