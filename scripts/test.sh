#!/usr/bin/env bash
# Builds tintra and its tests under AddressSanitizer and UndefinedBehaviorSanitizer (installing
# missing Debian packages first) and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh" --tests
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTINTRA_TESTS=ON -DTINTRA_SANITIZE=ON -DTINTRA_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build "$root/build/test"
# The optimised build warns where the test build does not, so the binary users run is built too,
# with the benchmarks, which must keep compiling. Warnings are errors in both builds here (and
# only here), and the install rule must put the binary where packagers expect it.
bash "$root/scripts/build-release.sh" -DTINTRA_BENCH=ON -DTINTRA_WERROR=ON
cmake --build "$root/build/release" --target tintra_bench tintra_push_bench
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT
cmake --install "$root/build/release" --prefix "$staging" >/dev/null
"$staging/bin/tintra" --version >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
cd "$root/build/test"
ctest --output-on-failure -j "$(nproc)" </dev/null
