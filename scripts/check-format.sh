#!/bin/sh
# Every C++ file of the project against its .clang-format, with the release's clang-format
# (14 on Debian 12, 19 on Debian 13). The code is written so that both give the same layout:
# where they differ (an empty brace initialiser after a name, some lambdas as arguments) it
# takes the form both agree on. Prints the files that differ; fails if any does. To fix: the
# same command with --fix.
set -eu
cd "$(dirname "$0")/.."
clang_format=clang-format
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find src tools tests bench -name '*.cpp' -o -name '*.h' | sort)
fi
if [ "${1:-}" = "--fix" ]; then
  # shellcheck disable=SC2086
  "$clang_format" -i $files
  exit 0
fi
bad=""
for f in $files; do
  "$clang_format" --dry-run --Werror "$f" >/dev/null 2>&1 || bad="$bad $f"
done
if [ -n "$bad" ]; then
  echo "format: these files differ from .clang-format (sh scripts/check-format.sh --fix):"
  for f in $bad; do echo "  $f"; done
  exit 1
fi
echo "format: every file matches"
