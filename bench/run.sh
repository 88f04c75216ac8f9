#!/bin/sh
# Benchmarks: builds what they need in build-bench (RelWithDebInfo, MAIDUO_BENCH=ON) and prints
# the codec micro-benchmark and the whole-program figures (a private X session, as the desktop
# tests use). Figures only: nothing passes or fails on time. See docs/performance.md.
#   sh bench/run.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAIDUO_BENCH=ON \
  -DMAIDUO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$jobs" --target maiduo-tv skins bench_all
echo "## Codec"
build-bench/bench/bench_lzhuf --benchmark_min_time=0.5
echo
echo "## Whole program"
python3 bench/whole_program.py build-bench "${1:-10}"
