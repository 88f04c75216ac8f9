#!/bin/sh
# The test command: set-up (as root on Debian 12 or 13), build, and every test through CTest,
# the desktop tests in a virtual X session included. Every stage runs even when an earlier
# one failed, each failure is reported at the end, and the command then fails.
set -u
cd "$(dirname "$0")/.."
if [ "$(id -u)" = 0 ]; then
  sh scripts/setup-deps.sh || { echo "test: set-up failed"; exit 1; }
fi
jobs=$(nproc)
failed=""
stage() { # stage NAME COMMAND...: runs the command, remembers a failure
  name=$1; shift
  echo "== test: $name"
  "$@" || failed="$failed
  $name"
}

stage "format" sh scripts/check-format.sh

# Warnings are errors in every build of the test command. The benchmarks are built with the
# program (not run: bench/run.sh does that), so that they keep building and are analysed.
# The trees that built are analysed at the end (static_trees).
static_trees=""
if cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAIDUO_BUILD_TESTS=ON \
     -DMAIDUO_BENCH=ON -DMAIDUO_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
   && cmake --build build -j "$jobs"; then
  static_trees="build"
  stage "tests (unit, desktop, reliability)" ctest --test-dir build --output-on-failure -j 1 --timeout 900
else
  failed="$failed
  build"
fi

# The fuzz targets need clang's libFuzzer; a separate build keeps the main one on g++.
if [ -f tests/fuzz/CMakeLists.txt ]; then
  if CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DMAIDUO_FUZZ=ON -DMAIDUO_DESKTOP_TESTS=OFF -DMAIDUO_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
     && cmake --build build-fuzz -j "$jobs" --target fuzz_all; then
    static_trees="$static_trees build-fuzz"
    stage "fuzz" ctest --test-dir build-fuzz --output-on-failure -L fuzz
  else
    failed="$failed
  fuzz build"
  fi
fi

# The whole program, the packer, the tools and every unit test again under AddressSanitizer
# (leaks included) and UBSan, in a tree of their own, and a short session of the sanitized
# program from the tray in the virtual X session (label asan). No optimisation and line tables
# only: the reports still name file and line, and the build takes half the time. Settings and
# suppressions: tests/sanitizers. MAIDUO_SANITIZE=0 skips this part.
if [ "${MAIDUO_SANITIZE:-1}" != 0 ]; then
  if cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAIDUO_SANITIZE=ON \
       -DMAIDUO_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
       -DMAIDUO_BUILD_TESTS=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" \
       -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" \
     && cmake --build build-asan -j "$jobs"; then
    static_trees="$static_trees build-asan"
    stage "sanitizers" ctest --test-dir build-asan --output-on-failure -j 1 --timeout 900 -L '^(unit|asan)$'
  else
    failed="$failed
  sanitizer build"
  fi
fi

# clang-tidy and clang's static analyzer over every file the builds above compiled: the main
# build's, then the files only the fuzz and sanitizer builds have (the fuzzers, the probe).
# Without the main build there is nothing to analyse against (its failure is reported).
if [ "${static_trees%% *}" = build ]; then
  # shellcheck disable=SC2086
  stage "static analysis" sh scripts/check-tidy.sh $static_trees
fi

# The build, unit, desktop and packaging tests again on Debian 13 (Qt 6.8, g++ 14, clang 19),
# on a Debian 12 host only: in a chroot that debootstrap makes and keeps in
# /var/cache/maiduo-tv (scripts/test-in-debian13.sh). On Debian 13 the stages above are those
# tests already. MAIDUO_DEBIAN13=0 leaves it out; MAIDUO_DEBIAN13_STAGES picks other stages.
if [ "${MAIDUO_DEBIAN13:-1}" != 0 ] && grep -q '^12\.' /etc/debian_version 2>/dev/null; then
  # shellcheck disable=SC2086
  stage "Debian 13" sh scripts/test-in-debian13.sh ${MAIDUO_DEBIAN13_STAGES:-}
fi

if [ -n "$failed" ]; then
  echo "test: FAILED:$failed"
  exit 1
fi
echo "test: every stage passed"
