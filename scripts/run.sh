#!/usr/bin/env bash
# Installs what is missing, builds, assembles the program folder build/dist (cmake --install,
# through scripts/assemble-dist.sh) and starts the mascot from there on the current display. Without a display it shows the mascot on a virtual X
# desktop for a few seconds and saves screenshots under build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
# The Windows program rides along in the folder, so that a distribution group built here
# runs on Windows too. Its build is optional for running the mascot on Linux.
if [ "${PAKILO_NO_WINE:-0}" != 1 ]; then
  if cmake --preset mingw-i686 >/dev/null 2>&1 && cmake --build --preset mingw-i686 -j "$jobs" >/dev/null 2>&1; then
    :
  else
    echo "run: the Windows build failed; build/dist will hold no PAKILO.exe" >&2
  fi
fi
dist=$(bash scripts/assemble-dist.sh)

if [ ! -x "$dist/PAKILO" ]; then
  echo "run: no desktop backend is built yet: there is no $dist/PAKILO to start." >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "$dist/PAKILO"
fi

# No display: a virtual desktop of our own, an ordinary window to perch on, screenshots.
demo=build/demo
mkdir -p "$demo"
rm -f "$demo"/*.png
# shellcheck source=tests/e2e/xsession.sh
source tests/e2e/xsession.sh
xsession_start
target_pid=""
mascot_pid=""
cleanup() {
  [ -n "$mascot_pid" ] && kill "$mascot_pid" 2>/dev/null || true
  [ -n "$target_pid" ] && kill "$target_pid" 2>/dev/null || true
  xsession_stop
}
trap cleanup EXIT
target=$(find build -name perch_target -type f -perm -u+x | head -n 1)
if [ -n "$target" ]; then
  "$target" --title "メモ帳 — PAKILO demo" --x 420 --y 260 --width 520 --height 360 &
else
  xterm -geometry 70x20+420+260 -title "PAKILO demo" &
fi
target_pid=$!
sleep 1
"$dist/PAKILO" &
mascot_pid=$!
for i in 1 2 3 4 5 6; do
  sleep 1
  import -window root "$demo/desktop-$i.png"
done
kill "$mascot_pid" 2>/dev/null || true
wait "$mascot_pid" 2>/dev/null || true
mascot_pid=""
echo "run: the mascot ran on a virtual desktop; screenshots are in $demo/"
ls "$demo"
