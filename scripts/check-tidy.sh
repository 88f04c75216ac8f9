#!/bin/sh
# clang-tidy (14 on Debian 12, 19 on Debian 13) with the checks of .clang-tidy, clang's static
# analyzer among them, over every C++ file the builds compile from src, tools, tests and bench; any
# finding fails. Needs configured and built trees (moc's output is part of the files) with
# compile_commands.json: the test command's builds have one.
#   sh scripts/check-tidy.sh [BUILD_DIR...]        (default: build)
# With more than one tree (the test command passes its fuzz and sanitizer trees after the main
# one), a file is checked once, with the flags of the first tree that compiles it: the later
# trees add the files only they build. TIDY_FILES (a regular expression) narrows the files.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
[ $# -gt 0 ] || set -- build
clang_tidy=clang-tidy-14
command -v "$clang_tidy" >/dev/null 2>&1 || clang_tidy=clang-tidy
for build in "$@"; do
  if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: no $build/compile_commands.json (configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON)"
    exit 1
  fi
done
no_macro_args=-Wno-gnu-zero-variadic-macro-arguments
if "$clang_tidy" --version | grep -q 'version 19\.'; then
  no_macro_args=-Wno-c++20-extensions
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/seen"

# Findings that are wrong, each reported inside Qt's headers, where no NOLINT can reach it.
# Matched against a finding's first line (FILE:LINE:COL: warning: MESSAGE [CHECK]); anything
# else fails the check.
cat >"$work/wrong" <<'WRONG'
# QTimer::singleShot and QMetaObject::invokeMethod given a function make a slot object in the
# header and hand it to Qt, which owns and deletes it. Qt's headers are system headers to the
# analyzer (clang 14 and 19), which assumes that a system function never takes what it is given,
# and calls the slot object leaked.
/qt6/QtCore/qtimer\.h:[0-9]+:[0-9]+: warning: Potential memory leak \[clang-analyzer-cplusplus\.NewDeleteLeaks\]$
/qt6/QtCore/qobjectdefs\.h:[0-9]+:[0-9]+: warning: Potential memory leak \[clang-analyzer-cplusplus\.NewDeleteLeaks\]$
# Deleting a QObject clears every QPointer to it (its destructor, in Qt's library, does that);
# the analyzer (clang 14 and 19) does not see it, and takes a QPointer read after the delete for
# the deleted object.
/qt6/QtCore/qsharedpointer_impl\.h:[0-9]+:[0-9]+: warning: Use of memory after it is freed \[clang-analyzer-cplusplus\.NewDelete\]$
WRONG
grep -v '^#' "$work/wrong" >"$work/wrong.re"

total=0
for build in "$@"; do
  files=$(grep -o '"file": "[^"]*"' "$build/compile_commands.json" | sed 's/^"file": "//; s/"$//' \
    | grep -E "^$root/(src|tools|tests|bench)/" | grep -E "${TIDY_FILES:-.}" | sort -u \
    | grep -vxF -f "$work/seen" || true)
  [ -n "$files" ] || continue
  printf '%s\n' "$files" >>"$work/seen"
  total=$((total + $(printf '%s\n' "$files" | wc -l)))
  # The build's -Werror is undone so that clang's warnings are judged by the checks' list, the
  # same with or without it. Qt's logging macros are meant to be called without arguments,
  # which clang's pedantic mode reports as a GNU extension (clang 19 as a C++20 extension, with
  # no narrower switch; the build's g++ still holds the code to C++17). Only our own headers are checked: not Qt's, and not
  # what moc writes into the build tree (a finding there still counts where the analyzer's
  # path through it starts in our code). Each run writes a log of its own, so that parallel
  # runs' findings stay whole.
  # shellcheck disable=SC2016,SC2086
  printf '%s\n' $files | xargs -P "$(nproc)" -n 4 sh -c '"$0" "$@" >"$(mktemp -p "'"$work"'" log.XXXXXX)" 2>&1' \
    "$clang_tidy" -p "$build" --quiet \
    --extra-arg=-Wno-error --extra-arg="$no_macro_args" \
    --header-filter="^$root/(src|tools|tests|bench)/" || status=$?
done
# A finding runs from its first line to the next finding's; a known wrong one is left out.
cat "$work"/log.* 2>/dev/null | awk -v wrong="$work/wrong.re" '
  BEGIN { while ((getline re < wrong) > 0) if (re != "") res[++n] = re }
  /^[^ ].*:[0-9]+:[0-9]+: (warning|error): .*\[[^]]+\]$/ {
    keep = 1
    for (i = 1; i <= n; i++) if ($0 ~ res[i]) keep = 0
    if (keep) found++
  }
  /^[0-9]+ (warning|error)s? generated/ { next }
  keep { print }
  END { exit found > 0 }' >"$work/findings" || status=1
if [ "${status:-0}" != 0 ]; then
  if [ -s "$work/findings" ]; then cat "$work/findings"; else cat "$work"/log.*; fi
  echo "tidy: findings above (checks in .clang-tidy)"
  exit 1
fi
echo "tidy: no findings in $total files ($*)"
