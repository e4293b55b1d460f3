#!/usr/bin/env bash
# Builds PAKILO.exe and packs the Windows program folder into build/PAKILO-windows.zip with
# CPack: the folder PAKILO/ holding PAKILO.exe, its INI naming the sample set, and the sample
# set, as `cmake --install build-win32` lays it out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686 -j "$(nproc)"
[ -f build-win32/PAKILO.exe ] || { echo "package-windows: no PAKILO.exe was built" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cpack --config build-win32/CPackConfig.cmake -B "$stage" >/dev/null
mkdir -p build
out="$PWD/build/PAKILO-windows.zip"
mv -f "$stage/PAKILO-windows.zip" "$out"
echo "$out"
