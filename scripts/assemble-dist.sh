#!/usr/bin/env bash
# Assembles the portable program folder build/dist from the builds: the Linux executable,
# pakilo-check, the application INI naming the sample set, the sample set, and PAKILO.exe
# when the Windows build exists.
set -euo pipefail
cd "$(dirname "$0")/.."

dist=build/dist
mkdir -p "$dist"
# The first file of that name under a build tree, leaving the program folder itself out.
built() { find "$1" -path "$dist" -prune -o -name "$2" -type f -print 2>/dev/null | head -n 1; }

exe=$(built build PAKILO)
if [ -n "$exe" ]; then install -m 755 "$exe" "$dist/PAKILO"; fi
check=$(built build pakilo-check)
if [ -n "$check" ]; then install -m 755 "$check" "$dist/pakilo-check"; fi
if [ -d build-win32 ]; then
  winexe=$(built build-win32 PAKILO.exe)
  if [ -n "$winexe" ]; then install -m 644 "$winexe" "$dist/PAKILO.exe"; fi
fi
# The INI files are the user's once they exist: a later build does not overwrite them.
[ -f "$dist/PAKILO.ini" ] || install -m 644 resources/dist/PAKILO.ini "$dist/PAKILO.ini"
mkdir -p "$dist/sample"
for f in resources/sample/*; do
  name=$(basename "$f")
  if [ "$name" = PAKILO.ini ] && [ -f "$dist/sample/PAKILO.ini" ]; then continue; fi
  install -m 644 "$f" "$dist/sample/$name"
done
echo "$dist"
