#!/bin/sh
# The test command: set-up (as root on Debian 12), build, and every test through CTest,
# the desktop tests in a virtual X session included.
set -eu
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] && sh scripts/setup-deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAIDUO_BUILD_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j 1 --timeout 900

# The fuzz targets need clang's libFuzzer; a separate build keeps the main one on g++.
if [ -f tests/fuzz/CMakeLists.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMAIDUO_FUZZ=ON -DMAIDUO_DESKTOP_TESTS=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzz_all
  ctest --test-dir build-fuzz --output-on-failure -L fuzz
fi

# The skin file reader, the packer and their unit tests again under AddressSanitizer and UBSan,
# in a tree of their own (every bad skin file of the corpus goes through them there).
# MAIDUO_SANITIZE=0 skips this part.
if [ "${MAIDUO_SANITIZE:-1}" != 0 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAIDUO_SANITIZE=ON
  cmake --build build-asan -j "$jobs" --target maiduo-skinpack test_skinformat test_badskins
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  build-asan/tests/unit/format/test_skinformat
  build-asan/tests/unit/badskins/test_badskins
fi
