#!/usr/bin/env bash
# Assembles the portable program folder build/dist from the builds with `cmake --install`:
# the Linux build gives PAKILO, pakilo-check, the application INI naming the sample set and
# the sample set; the Windows build, when it exists, adds PAKILO.exe. INI files already in
# the folder are the user's and stay (cmake/install.cmake). Prints the folder.
set -euo pipefail
cd "$(dirname "$0")/.."

dist=build/dist
if [ ! -f build/cmake_install.cmake ]; then
  echo "assemble-dist: the Linux build is not configured (cmake --preset linux)" >&2
  exit 1
fi
cmake --install build --prefix "$dist" >/dev/null
if [ -f build-win32/cmake_install.cmake ] && [ -f build-win32/PAKILO.exe ]; then
  cmake --install build-win32 --prefix "$dist" >/dev/null
fi
echo "$dist"
