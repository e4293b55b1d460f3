#!/usr/bin/env bash
# What a mascot costs on a real X desktop: PAKILO with the sample set at TIME=50 next to
# oneko and xpenguins, one after the other on the same Xvfb + openbox, each for SECONDS.
# Reports CPU time (user + sys) of the program and of the X server per displayed frame,
# and the program's peak and start/end resident memory.
#
#   bash scripts/assemble-dist.sh && bash bench/x11_cost.sh [SECONDS]   (default 120)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
frame_ms=50
dist=build/dist
[ -x "$dist/PAKILO" ] || { echo "x11_cost: build/dist/PAKILO is missing (run scripts/assemble-dist.sh)" >&2; exit 1; }
command -v oneko >/dev/null || [ -x /usr/games/oneko ] || { echo "x11_cost: needs oneko (apt-get install oneko xpenguins)" >&2; exit 1; }

work=$(mktemp -d)
source tests/e2e/xsession.sh
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  xsession_stop
  rm -rf "$work"
}
trap cleanup EXIT
xsession_start

hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
hwm_kib() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }
xvfb_pid=$_xsession_xvfb_pid

target=$(find build -name perch_target -type f -perm -u+x | head -n 1)
"$target" --title "bench target" --x 400 --y 300 --width 500 --height 300 &
pids+=($!)
sleep 1

# The program folder of the measured mascot: the sample set, at 50 ms a frame.
prog="$work/PAKILO"
mkdir -p "$prog/sample"
cp "$dist/PAKILO" "$prog/"
cp "$dist"/sample/*.bmp "$prog/sample/"
printf '[DATA]\r\nLOCK=0\r\nPICLOAD=0\r\nVERINF=\r\nPICDIR=\\sample\\\r\n' > "$prog/PAKILO.ini"

measure() {  # name command...
  local name=$1
  shift
  local x0 p0 rss0 p1 x1 rss1 hwm frames
  x0=$(cpu_ticks "$xvfb_pid")
  "$@" >/dev/null 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 3
  rss0=$(rss_kib "$pid")
  p0=$(cpu_ticks "$pid")
  x0=$(cpu_ticks "$xvfb_pid")
  sleep "$seconds"
  p1=$(cpu_ticks "$pid")
  x1=$(cpu_ticks "$xvfb_pid")
  rss1=$(rss_kib "$pid")
  hwm=$(hwm_kib "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  frames=$((seconds * 1000 / frame_ms))
  awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v f="$frames" -v hz="$hz" \
      -v r0="$rss0" -v r1="$rss1" -v h="$hwm" 'BEGIN {
        pm = p * 1000 / hz / f; xm = x * 1000 / hz / f;
        printf "%-22s %8.3f ms %8.3f ms %8.3f ms %8.1f MB %7.1f -> %.1f MB\n", n, pm, xm, pm + xm, h / 1024, r0 / 1024, r1 / 1024 }'
}

printf '%-22s %11s %11s %11s %11s %s\n' program "own CPU" "X server" "together" "peak RSS" "RSS start -> end"
printf '[DATA]\r\nPATN=0\r\nTIME=%d\r\nZUREX=0\r\nZUREY=0\r\n' "$frame_ms" > "$prog/sample/PAKILO.ini"
measure "PAKILO (every frame)" "$prog/PAKILO"
printf '[DATA]\r\nPATN=2\r\nTIME=%d\r\nZUREX=0\r\nZUREY=0\r\n' "$frame_ms" > "$prog/sample/PAKILO.ini"
measure "PAKILO (blink)" "$prog/PAKILO"
oneko_bin=$(command -v oneko || echo /usr/games/oneko)
measure "oneko" "$oneko_bin" -time $((frame_ms * 1000))
if command -v xpenguins >/dev/null; then
  measure "xpenguins" xpenguins --delay "$frame_ms" -q
fi
echo "(per displayed frame: $((seconds * 1000 / frame_ms)) frames of ${frame_ms} ms in ${seconds} s each)"
