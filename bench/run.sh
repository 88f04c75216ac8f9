#!/bin/sh
# Benchmarks: builds what they need in build-bench (RelWithDebInfo, MAIDUO_BENCH=ON) and prints
# the codec and skin engine micro-benchmarks, the whole-program figures (a private X session,
# as the desktop tests use), what a screen reader costs and hears, and what closed about
# windows keep. Figures only: nothing passes or fails on time.
# See docs/performance.md.
#   sh bench/run.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)
if [ "$(id -u)" = 0 ]; then
  sh scripts/setup-deps.sh
  # The peer a viewer would use instead: a column of the whole-program figures.
  # The frame-path prototype needs the engine's QML module (bench/threads.py).
  dpkg -s chromium qml6-module-qtwebengine >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends chromium qml6-module-qtwebengine \
    qml6-module-qtquick qml6-module-qtquick-window
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAIDUO_BENCH=ON \
  -DMAIDUO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$jobs" --target maiduo-tv skins bench_all
# google-benchmark 1.8 and later want the unit on the minimum time (1.7, Debian 12's, refuses it).
min_time=0.5
if dpkg --compare-versions "$(pkg-config --modversion benchmark 2>/dev/null || echo 0)" ge 1.8; then
  min_time=0.5s
fi
echo "## Machine"
echo "$(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), \
$(uname -sr), load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo
echo "## Codec"
build-bench/bench/bench_lzhuf --benchmark_min_time="$min_time"
echo
echo "## Skin engine (offscreen)"
build-bench/bench/bench_skin --benchmark_min_time="$min_time"
echo
echo "## Whole program"
python3 bench/whole_program.py build-bench "${1:-10}"
echo
echo "## Screen reader"
python3 bench/screenreader.py build-bench 3
echo
echo "## About windows"
python3 bench/about_windows.py build-bench
if [ -n "${MAIDUO_BENCH_THREADS:-}" ]; then
  echo
  echo "## Video per thread"
  python3 bench/threads.py build-bench 20 "$MAIDUO_BENCH_THREADS"
fi
