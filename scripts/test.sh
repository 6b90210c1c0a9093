#!/usr/bin/env bash
# Builds Rekuper twice, plain and with AddressSanitizer,
# UndefinedBehaviorSanitizer and checked indexing, and runs every test in
# both builds; then a short fuzzing run (when clang is there), the Windows
# build under Wine (when MinGW and Wine are there) and the smoke tests of
# the packages. Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_build() {
  local name=$1; shift
  echo "=== build: $name"
  cmake -S . -B "build/$name" -G Ninja -DREKUPER_BENCH=OFF "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  echo "=== tests: $name"
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" --timeout 900
}

run_build plain -DCMAKE_BUILD_TYPE=Release
run_build sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREKUPER_SANITIZE=ON
# A short fuzzing run of the identification engine (skipped without clang).
./fuzz/run.sh "${REKUPER_FUZZ_SECONDS:-60}"
./scripts/test-win32.sh
# The packages, built and installed (the Windows ones under Wine).
./tests/packaging/run.sh
echo "=== all tests passed"
