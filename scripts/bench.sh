#!/usr/bin/env bash
# Benchmarks: builds Rekuper for speed (Release) with its benchmark programs,
# runs the micro-benchmarks, then the whole-run comparisons side by side
# (rekuper-cli against cat, the literal block scan, file(1) and a bare
# loop; peak memory on a 5 GiB sparse file; extended identification on
# against off, its walk over a 1 GiB package against cat, crafted packages
# against one read of them; the whole-file checks against the deep scan on
# the same genuine files and a run with --verify against one without). The
# data is built once, the same bytes every time, in build/bench-data (about
# 2.2 GiB on disk). Every run rewrites the figures table of bench/README.md.
# Not part of scripts/test.sh; the figures never fail anything.
#
#   scripts/bench.sh [--runs N] [--quick]
#     --runs N   runs per command for the medians (default 11)
#     --quick    fewer runs, micro-benchmarks briefly
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

runs=11
micro_time=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --quick) runs=5; micro_time=0.2; shift ;;
    *) echo "usage: $0 [--runs N] [--quick]" >&2; exit 2 ;;
  esac
done

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DREKUPER_TESTS=OFF -DREKUPER_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target rekuper-cli rekuper_micro_bench rekuper_make_bench_data \
  rekuper_literal_scan rekuper_bare_loop rekuper_scan_file rekuper_identify_run rekuper_crafted_zip \
  rekuper_whole_against_scan >/dev/null
if cmake --build "$build" --target help | grep -q rekuper_window_run; then
  cmake --build "$build" -j "$(nproc)" --target rekuper_window_run >/dev/null
fi

echo "=== micro-benchmarks"
"$build/bench/rekuper_micro_bench" --benchmark_min_time="$micro_time" \
  --benchmark_out="$build/micro.json" --benchmark_out_format=json
echo
echo "=== whole runs"
python3 bench/whole_run.py --build "$build" --data build/bench-data --runs "$runs" --micro "$build/micro.json"
echo
echo "=== extended identification"
python3 bench/extended_run.py --build "$build" --data build/bench-data --runs "$runs"
echo
echo "=== whole files (--verify)"
python3 bench/whole_speed.py --build "$build" --data build/bench-data --runs "$runs"
