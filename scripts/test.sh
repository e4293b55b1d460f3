#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Linux build (unit,
# scenario, contract and end-to-end tests), the Windows cross build under Wine, and a build
# with AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== Linux build"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --preset linux -j "$jobs" --timeout 600

echo "== Sanitizer build"
cmake --preset linux-sanitize >/dev/null
cmake --build --preset linux-sanitize -j "$jobs"
ctest --preset linux-sanitize -j "$jobs" --timeout 600 -LE "e2e|oracle"

if [ "${PAKILO_NO_WINE:-0}" != 1 ]; then
  echo "== Windows build (tests under Wine)"
  cmake --preset mingw-i686 >/dev/null
  cmake --build --preset mingw-i686 -j "$jobs"
  ctest --preset mingw-i686 -j 4 --timeout 900
fi
