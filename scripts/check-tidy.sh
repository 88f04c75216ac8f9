#!/bin/sh
# clang-tidy (14 on Debian 12, 19 on Debian 13) with the checks of .clang-tidy over every C++
# file the build compiles from src, tools and tests; any finding fails. Needs a configured and built
# tree (moc's output is part of the files) with compile_commands.json: the test command's
# build has one. Usage: sh scripts/check-tidy.sh [BUILD_DIR] (default: build).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
clang_tidy=clang-tidy
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json (configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON)"
  exit 1
fi
files=$(grep -o '"file": "[^"]*"' "$build/compile_commands.json" | sed 's/^"file": "//; s/"$//' \
  | grep -E "^$root/(src|tools|tests)/" | sort -u)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The build's -Werror is undone so that clang's warnings are judged by the checks' list, the
# same with or without it. Qt's logging macros are meant to be called without arguments, which
# clang's pedantic mode reports as a GNU extension; clang 19 alone reports it as a C++20
# extension and offers no narrower switch (the build's g++ still holds the code to C++17).
# Only our own headers are checked: not Qt's, and not what moc writes into the build tree.
no_macro_args=-Wno-gnu-zero-variadic-macro-arguments
if "$clang_tidy" --version | grep -q 'version 19\.'; then
  no_macro_args=-Wno-c++20-extensions
fi
# shellcheck disable=SC2086
printf '%s\n' $files | xargs -P "$(nproc)" -n 4 "$clang_tidy" -p "$build" --quiet \
  --extra-arg=-Wno-error --extra-arg="$no_macro_args" \
  --header-filter="^$root/(src|tools|tests)/" --warnings-as-errors='*' >"$log" 2>&1 || status=$?
if [ "${status:-0}" != 0 ]; then
  grep -E -A3 "(warning|error):" "$log" || cat "$log"
  echo "tidy: findings above (checks in .clang-tidy)"
  exit 1
fi
echo "tidy: no findings in $(printf '%s\n' $files | wc -l) files"
