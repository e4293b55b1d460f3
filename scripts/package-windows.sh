#!/usr/bin/env bash
# Builds PAKILO.exe and packs the Windows program folder into build/PAKILO-windows.zip:
# PAKILO.exe, its INI naming the sample set, and the sample set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686 -j "$(nproc)"
exe=$(find build-win32 -name PAKILO.exe -type f | head -n 1)
[ -n "$exe" ] || { echo "package-windows: no PAKILO.exe was built" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/PAKILO/sample"
cp "$exe" "$stage/PAKILO/PAKILO.exe"
cp resources/dist/PAKILO.ini "$stage/PAKILO/PAKILO.ini"
cp resources/sample/* "$stage/PAKILO/sample/"
out="$PWD/build/PAKILO-windows.zip"
mkdir -p build
rm -f "$out"
(cd "$stage" && python3 -m zipfile -c "$out" PAKILO)
echo "$out"
