#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy's checks) over the program's own sources in the Linux build's
# compile_commands.json, in parallel; exits non-zero on any finding.
#
#   bash scripts/tidy.sh           # check (scripts/test.sh runs this)
#   bash scripts/tidy.sh --fix     # apply the fixes clang-tidy offers, then clang-format
set -euo pipefail
cd "$(dirname "$0")/.."

fix=()
if [ "${1:-}" = --fix ]; then fix=(-fix -format); fi
if [ ! -f build/compile_commands.json ]; then
  cmake --preset linux >/dev/null
fi
jobs=${PAKILO_TIDY_JOBS:-$(nproc)}
# The translation units of the program and its tools: tests, benchmarks and fuzz targets
# follow the compiler's warnings only. GCC's own warning options mean nothing to clang.
sources="^$PWD/(app|region|settings|distribution|toolkit|resources|tools)/.*\\.cpp\$"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy-14 -quiet -j "$jobs" -p build "${fix[@]}" \
  -extra-arg=-Wno-unknown-warning-option "$sources" >"$log" 2>&1 || status=$?
# Only the findings, without colour and without clang-tidy's command lines and counts.
sed 's/\x1b\[[0-9;]*m//g' "$log" |
  grep -vE '^(clang-tidy-14 |[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings|Use -header-filter|Applying fixes|Running clang-apply-replacements)' || true
if [ "$status" -ne 0 ]; then
  echo "tidy: clang-tidy reported findings (bash scripts/tidy.sh --fix applies the ones it can fix)" >&2
fi
exit "$status"
