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

# The whole program, the packer, the tools and every unit test again under AddressSanitizer
# (leaks included) and UBSan, in a tree of their own, and a short session of the sanitized
# program from the tray in the virtual X session (label asan). No optimisation and line tables
# only: the reports still name file and line, and the build takes half the time. Settings and
# suppressions: tests/sanitizers. MAIDUO_SANITIZE=0 skips this part.
if [ "${MAIDUO_SANITIZE:-1}" != 0 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAIDUO_SANITIZE=ON \
    -DMAIDUO_BUILD_TESTS=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG"
  cmake --build build-asan -j "$jobs"
  ctest --test-dir build-asan --output-on-failure -j 1 --timeout 900 -L '^(unit|asan)$'
fi
