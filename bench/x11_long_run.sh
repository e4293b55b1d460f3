#!/usr/bin/env bash
# A long run of the mascot on a real X desktop: build/dist/PAKILO with the sample set at
# TIME=50, perched on a window, for MINUTES. Every INTERVAL seconds it samples the program's
# resident memory and the X resources the server holds for it (xrestop: windows, GCs,
# pixmaps, total bytes), prints the series, and fails when either has grown by the end.
#
#   bash scripts/assemble-dist.sh && bash bench/x11_long_run.sh [MINUTES]   (default 10)
#   LONG_RUN_INTERVAL=SECONDS (default 30), LONG_RUN_SECONDS (instead of MINUTES),
#   PAKILO=EXECUTABLE (default build/dist/PAKILO)
#
# Growth means: the last sample's windows, GCs or pixmaps above the first sample's, its X
# total bytes above the first sample's by more than 64 KiB, or its RSS above the first
# sample's by more than 2 MiB (the allocator's and the font cache's noise). The first sample
# is taken after 5 s, once the program has loaded its pictures and shown a few frames.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
interval=${LONG_RUN_INTERVAL:-30}
exe=${PAKILO:-build/dist/PAKILO}
[ -x "$exe" ] || { echo "x11_long_run: $exe is missing (run scripts/assemble-dist.sh)" >&2; exit 1; }
for tool in xrestop Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "x11_long_run: needs $tool (apt-get install xrestop)" >&2; exit 77; }
done
target=${PERCH_TARGET:-$(find build -name perch_target -type f -perm -u+x | head -n 1)}
[ -x "$target" ] || { echo "x11_long_run: perch_target is not built" >&2; exit 1; }
samples_dir=resources/sample

# shellcheck source=bench/lib_bench.sh
source bench/lib_bench.sh
bench_session_start || exit $?

"$target" --title "long run target" --x 400 --y 300 --width 500 --height 300 >/dev/null &
pids+=($!)
sleep 1

prog="$work/PAKILO"
mkdir -p "$prog/sample"
cp "$exe" "$prog/PAKILO"
cp "$samples_dir"/*.bmp "$prog/sample/"
printf '[DATA]\r\nLOCK=0\r\nPICLOAD=0\r\nVERINF=\r\nPICDIR=\\sample\\\r\n' >"$prog/PAKILO.ini"
printf '[DATA]\r\nPATN=0\r\nTIME=50\r\nZUREX=0\r\nZUREY=0\r\n' >"$prog/sample/PAKILO.ini"
"$prog/PAKILO" >"$work/pakilo.log" 2>&1 &
pid=$!
pids+=("$pid")

# One line: "rss_kib windows gcs pixmaps total_bytes", the X figures over the program's
# connections (xsession_x_held: by PID, and the one that made the mascot's window).
sample() {
  local rss win w g p b
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  win=$(xdotool search --pid "$pid" --name '^Form1$' 2>/dev/null | head -n 1)
  read -r w g p _ b <<<"$(xsession_x_held "$pid" "$win")"
  echo "$rss $w $g $p $b"
}

sleep 5
kill -0 "$pid" 2>/dev/null || { echo "x11_long_run: PAKILO ended at start-up"; cat "$work/pakilo.log"; exit 1; }
printf '%8s %10s %8s %6s %8s %12s\n' "time" "RSS KiB" windows GCs pixmaps "X bytes"
series=()
total=${LONG_RUN_SECONDS:-$((minutes * 60))}
for ((t = 0; ; t += interval)); do
  line=$(sample)
  series+=("$line")
  # shellcheck disable=SC2086
  printf '%7ss %10s %8s %6s %8s %12s\n' "$t" $line
  ((t + interval > total)) && break
  sleep "$interval"
  kill -0 "$pid" 2>/dev/null || { echo "x11_long_run: PAKILO ended after ${t}s"; cat "$work/pakilo.log"; exit 1; }
done

read -r r0 w0 g0 p0 b0 <<<"${series[0]}"
read -r r1 w1 g1 p1 b1 <<<"${series[${#series[@]} - 1]}"
failed=0
((w0 > 0)) || { echo "FAIL: xrestop shows no windows for PAKILO (pid $pid)"; failed=1; }
((w1 <= w0 && g1 <= g0 && p1 <= p0)) || { echo "FAIL: X resources grew: windows $w0->$w1, GCs $g0->$g1, pixmaps $p0->$p1"; failed=1; }
((b1 <= b0 + 65536)) || { echo "FAIL: X bytes grew: $b0 -> $b1"; failed=1; }
((r1 <= r0 + 2048)) || { echo "FAIL: RSS grew: $r0 -> $r1 KiB"; failed=1; }
((failed)) && exit 1
echo "ok: ${total} s at TIME=50: RSS $r0 -> $r1 KiB, X windows $w0 -> $w1, GCs $g0 -> $g1, pixmaps $p0 -> $p1, bytes $b0 -> $b1"
