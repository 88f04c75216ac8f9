#!/bin/sh
# The run command: set-up (as root on Debian 12), build, then start the program from its
# program folder. With no display, a virtual desktop shows it and screenshots are taken.
set -eu
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] && sh scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAIDUO_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target maiduo-tv
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cd build/program
  [ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
  exec ./maiduo-tv
fi
exec python3 tests/desktop/demo.py build/program
