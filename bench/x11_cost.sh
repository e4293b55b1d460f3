#!/usr/bin/env bash
# What a mascot costs on a real X desktop, per displayed frame: CPU of the program, of the X
# server and of the window manager (openbox), for PAKILO and for the floor program
# (bench/x11_floor.c: only the per-frame work, override-redirect, frames in server pixmaps)
# on five picture sets — the sample set, one size, mixed sizes, ragged 200x200 and 400x300 —
# next to oneko, all on one Xvfb + openbox, one after the other, each for SECONDS.
# PAKILO runs with PATN 0 and TIME 50, so every tick shows a new frame; the floor program
# does the same. oneko (-time 50000: a tick every 50 ms) shows a new picture only on some
# ticks (a sleeping cat: one in four), so its frames are counted (bench/x11_frames.c counts
# its outline requests) and its cost is given per shown frame and per tick. On the sample set the
# floor also runs with its picture as the window's background (floor-bg, x11_floor -b), and a
# bare Qt window (bench/qt_bare_window.cpp, shown and left alone: its CPU is not per frame)
# gives the peak RSS any Qt program starts from.
#
#   bash scripts/assemble-dist.sh && bash bench/x11_cost.sh [SECONDS]   (default 30)
#   PAKILO=EXECUTABLE (default build/dist/PAKILO)
#
# On the sample set PAKILO runs once more under a compositing manager (xcompmgr; PAKILO+cm),
# whose CPU is counted in the WM column.
# Columns: frames shown in the run; own, X server, window manager and the sum in ms of CPU
# per shown frame; the sum against oneko's and against the floor's on the same set; peak RSS;
# what the X server holds for the program (xrestop's total bytes: pixmaps, windows, GCs) at
# the end. The last line gives oneko's cost per tick as well, the figure to compare when every
# tick is taken for a frame.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
frame_ms=50
exe=${PAKILO:-build/dist/PAKILO}
[ -x "$exe" ] || { echo "x11_cost: $exe is missing (run scripts/assemble-dist.sh)" >&2; exit 1; }
oneko_bin=$(command -v oneko || echo /usr/games/oneko)
[ -x "$oneko_bin" ] || { echo "x11_cost: needs oneko (bash scripts/setup.sh)" >&2; exit 1; }

# shellcheck source=bench/lib_bench.sh
source bench/lib_bench.sh

xcb_flags=$(pkg-config --cflags --libs xcb xcb-shape)
# shellcheck disable=SC2086
cc -O2 -o "$work/x11_floor" bench/x11_floor.c $xcb_flags
# shellcheck disable=SC2086
cc -O2 -o "$work/x11_frames" bench/x11_frames.c $xcb_flags
# shellcheck disable=SC2046
c++ -O2 -g -fPIC -std=c++20 -o "$work/bare-qt" bench/qt_bare_window.cpp \
  $(pkg-config --cflags --libs Qt6Widgets)
python3 bench/make_bench_sets.py "$work/sets"
mkdir -p "$work/sets/sample"
cp resources/sample/*.bmp "$work/sets/sample/"

bench_session_start || exit $?
xvfb_pid=$_xsession_xvfb_pid
wm_pid=$_xsession_wm_pid

# CPU time run, in ns, of all of a process's threads: the scheduler's own count, finer than
# the clock ticks of /proc/PID/stat, which charge a whole tick to whoever runs when it falls.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
hwm_kib() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }
# The X server's total bytes for a program, by its PID or a client name containing $2.
x_bytes() { xsession_x_held "$1" "" "$2" | awk '{print $5}'; }

target=${PERCH_TARGET:-$(find build -name perch_target -type f -perm -u+x | head -n 1)}
if [ -x "$target" ]; then
  "$target" --title "bench target" --x 400 --y 300 --width 500 --height 300 >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
fi

# The compositing manager's CPU, while one runs (cm_pid), counts with the window manager's.
cm_pid=""
cm_ns() { if [ -n "$cm_pid" ]; then cpu_ns "$cm_pid"; else echo 0; fi; }

oneko_ms=""
declare -A floor_ms
# count_window: a pattern of `xwininfo -root -children` naming the window whose shown frames
# are counted during the next measure; without it every tick is a frame.
count_window=""
# measure NAME SET command...: prints one row, and sets $last to the sum per frame and
# $last_tick to the sum per tick.
measure() {
  local name=$1 set=$2
  shift 2
  "$@" >/dev/null 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 3
  kill -0 "$pid" 2>/dev/null || { echo "x11_cost: $name ended at start-up" >&2; return 1; }
  local ticks=$((seconds * 1000 / frame_ms)) frames counter="" counted window=""
  frames=$ticks
  if [ -n "$count_window" ]; then
    window=$(xwininfo -root -children | grep -F -- "$count_window" | awk '{print $1; exit}')
    [ -n "$window" ] || { echo "x11_cost: no window of $name to count" >&2; return 1; }
    counted=$(mktemp -p "$work")
    "$work/x11_frames" "$window" "$seconds" >"$counted" &
    counter=$!
  fi
  local p0 x0 w0 p1 x1 w1 hwm xb
  p0=$(cpu_ns "$pid") x0=$(cpu_ns "$xvfb_pid") w0=$(($(cpu_ns "$wm_pid") + $(cm_ns)))
  sleep "$seconds"
  p1=$(cpu_ns "$pid") x1=$(cpu_ns "$xvfb_pid") w1=$(($(cpu_ns "$wm_pid") + $(cm_ns)))
  if [ -n "$counter" ]; then
    wait "$counter" || true
    frames=$(cat "$counted")
    [ "${frames:-0}" -gt 0 ] || { echo "x11_cost: $name showed no frame" >&2; return 1; }
  fi
  hwm=$(hwm_kib "$pid")
  xb=$(x_bytes "$pid" "${name%%+*}")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local t=$((p1 - p0 + x1 - x0 + w1 - w0))
  last=$(awk -v t=$t -v f="$frames" 'BEGIN { printf "%.3f", t / 1e6 / f }')
  last_tick=$(awk -v t=$t -v f="$ticks" 'BEGIN { printf "%.3f", t / 1e6 / f }')
  awk -v n="$name" -v s="$set" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v w=$((w1 - w0)) \
      -v f="$frames" -v h="$hwm" -v xb="$xb" -v o="${oneko_ms:-0}" \
      -v fl="${floor_ms[$set]:-0}" 'BEGIN {
        pm = p / 1e6 / f; xm = x / 1e6 / f; wm = w / 1e6 / f; t = pm + xm + wm;
        ro = o > 0 ? sprintf("%5.2fx", t / o) : "    -";
        rf = fl > 0 ? sprintf("%5.2fx", t / fl) : "    -";
        printf "%-10s %-10s %6d %7.3f %7.3f %7.3f %7.3f  %s  %s %7.1f MB %7.0f KiB\n",
               n, s, f, pm, xm, wm, t, ro, rf, h / 1024, xb / 1024 }'
}

# A program folder for PAKILO per set.
pakilo_folder() {
  local set=$1 prog="$work/prog-$1"
  mkdir -p "$prog/pics"
  cp "$exe" "$prog/PAKILO"
  cp "$work/sets/$set"/*.bmp "$prog/pics/"
  printf '[DATA]\r\nLOCK=0\r\nPICLOAD=0\r\nVERINF=\r\nPICDIR=\\pics\\\r\n' >"$prog/PAKILO.ini"
  printf '[DATA]\r\nPATN=0\r\nTIME=%d\r\nZUREX=0\r\nZUREY=0\r\n' "$frame_ms" >"$prog/pics/PAKILO.ini"
  echo "$prog"
}

printf '%-10s %-10s %6s %7s %7s %7s %7s  %6s  %6s %10s %10s\n' program set frames own "X srv" \
  WM sum "/oneko" "/floor" "peak RSS" "X held"
count_window=$oneko_bin
measure oneko - "$oneko_bin" -time $((frame_ms * 1000))
count_window=""
oneko_ms=$last
oneko_tick_ms=$last_tick
measure bare-qt - "$work/bare-qt"
for set in sample one-size mixed ragged200 ragged400; do
  measure floor "$set" "$work/x11_floor" "$frame_ms" "$work/sets/$set"/*.bmp
  floor_ms[$set]=$last
  if [ "$set" = sample ]; then
    measure floor-bg "$set" "$work/x11_floor" -b "$frame_ms" "$work/sets/$set"/*.bmp
  fi
  prog=$(pakilo_folder "$set")
  measure PAKILO "$set" "$prog/PAKILO"
  # Most X desktops composite: there the mascot has a 32-bit window with alpha outside the
  # outline, and the compositor's own work on each frame counts too.
  if [ "$set" = sample ] && command -v xcompmgr >/dev/null; then
    xcompmgr >/dev/null 2>&1 &
    cm_pid=$!
    pids+=("$cm_pid")
    sleep 1
    measure PAKILO+cm "$set" "$prog/PAKILO"
    kill "$cm_pid" 2>/dev/null || true
    wait "$cm_pid" 2>/dev/null || true
    cm_pid=""
  fi
done
echo "(ms of CPU per shown frame, ticks of ${frame_ms} ms for ${seconds} s each; oneko per tick:" \
  "$oneko_tick_ms ms)"
