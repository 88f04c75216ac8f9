#!/bin/sh
# Installs the web players the desktop tests and the bench put on their pages (hls.js, dash.js,
# shaka-player, video.js, mpegts.js, flv.js), at the versions tests/players/package.json pins,
# from the npm registry into tests/players/node_modules. Without npm, or offline, it says so and
# the tests that need a player skip.
set -eu
folder="$(cd "$(dirname "$0")/../tests/players" && pwd)"
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: npm is missing; the tests with web players will skip"
  exit 0
fi
if [ -f "$folder/node_modules/.installed" ] && [ "$folder/node_modules/.installed" -nt "$folder/package.json" ]; then
  exit 0
fi
echo "setup: installing the web players into $folder/node_modules"
if (cd "$folder" && npm install --no-audit --no-fund --no-package-lock --ignore-scripts --loglevel=error \
    --fetch-timeout=60000 --fetch-retries=1); then
  touch "$folder/node_modules/.installed"
else
  echo "setup: the web players could not be installed; the tests with web players will skip"
fi
