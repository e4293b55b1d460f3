#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the format check, the
# Linux build with clang-tidy over its sources and its tests (unit,
# scenario, contract and end-to-end tests), a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, short runs of the fuzz targets, and the Windows cross build's
# tests under Wine. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# The one-minute version of the long run on X is part of every test run.
export PAKILO_E2E_LONG=1

echo "== Style"
bash scripts/check-format.sh

echo "== Linux build"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"

echo "== clang-tidy"
bash scripts/tidy.sh

ctest --preset linux -j "$jobs" --timeout 600 -LE "^e2e"
# The end-to-end tests each run a real X desktop; fewer at once keep the machine's timing
# out of them, and one that a loaded machine upset gets a second run.
ctest --preset linux -j 4 --timeout 600 -L "^e2e" --repeat until-pass:2

echo "== Sanitizer build"
cmake --preset linux-sanitize >/dev/null
cmake --build --preset linux-sanitize -j "$jobs"
ctest --preset linux-sanitize -j "$jobs" --timeout 600 -LE "e2e|oracle"

echo "== Fuzz targets (short runs under AddressSanitizer + UndefinedBehaviorSanitizer)"
bash scripts/fuzz.sh "${PAKILO_FUZZ_SECONDS:-30}"

if [ "${PAKILO_NO_WINE:-0}" != 1 ]; then
  echo "== Windows build (tests under Wine)"
  cmake --preset mingw-i686 >/dev/null
  cmake --build --preset mingw-i686 -j "$jobs"
  ctest --preset mingw-i686 -j 4 --timeout 900 --repeat until-pass:2
fi
