#!/bin/sh
# The test command: set-up (as root on Debian 12), build, and every test through CTest,
# the desktop tests in a virtual X session included.
set -eu
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] && sh scripts/setup-deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j 1 --timeout 900

# The fuzz targets need clang's libFuzzer; a separate build keeps the main one on g++.
if [ -f tests/fuzz/CMakeLists.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMAIDUO_FUZZ=ON -DMAIDUO_DESKTOP_TESTS=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzz_all
  ctest --test-dir build-fuzz --output-on-failure -L fuzz
fi
