#!/usr/bin/env bash
# Writes cmake/PAKILO.order, the list of the Linux executable's functions that run at start-up
# and on every tick, which the link (cmake/layout.cmake) places together at the front of .text;
# and cmake/pakilo-check.order, the same for pakilo-check checking a folder.
#
# Why: the kernel maps the executable's code in windows of 64 KiB (and more) around every page
# that faults, so hot functions spread over all of .text make nearly all of it resident. Packed together,
# they make a few windows resident and the dialogs, the distribution builder and the error
# paths stay on disk until they run.
#
#   bash scripts/hot-order.sh            (builds the linux preset, then about half a minute)
#   HOT_ORDER_TICK_SECONDS=N             seconds of ticking per run (default 10)
#   HOT_ORDER_OUT=FILE                   where to write (default cmake/PAKILO.order)
#   HOT_ORDER_CHECK_OUT=FILE             the same for pakilo-check (cmake/pakilo-check.order)
#
# Refresh the files and commit them after larger code changes to the start-up or the tick
# (functions added, renamed or moved between files), after a compiler upgrade (different
# clones and inlining) or when bench/rss_sample.sh shows the executable's r-xp mapping
# growing. A stale file is harmless: names that no longer exist are skipped by the linker
# (--no-warn-symbol-ordering) and new hot functions land among the cold ones, so only the
# saving shrinks. The build never runs this script.
#
# How: the real program runs under `valgrind --tool=callgrind` on Xvfb + openbox, from a
# program folder made by `cmake --install` with the sample set, twice: as bench/rss_sample.sh
# runs it (no window to perch on, PATN 0, TIME 50) and perched on a window that is moved and
# raised while it ticks, with the sample set's own INI. Each run is dumped once the mascot's
# window is up (start-up) and again after ticking. The file lists the executable's own
# functions (mangled, as the linker knows them) that ran: first those that ran while ticking,
# then those that ran only at start-up, each group sorted by name. The sort keeps the file's
# diffs small when it is refreshed (first-executed order is not stable between runs, and
# within a group the order does not change what becomes resident: all of it runs); the split
# puts the code that keeps running at the very front, so that it shares the fewest pages with
# code that ran once.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${HOT_ORDER_OUT:-cmake/PAKILO.order}
check_out=${HOT_ORDER_CHECK_OUT:-cmake/pakilo-check.order}
tick_seconds=${HOT_ORDER_TICK_SECONDS:-10}
for tool in valgrind callgrind_control xdotool; do
  command -v "$tool" >/dev/null || { echo "hot-order: needs $tool (scripts/setup.sh)" >&2; exit 1; }
done

cmake --preset linux >/dev/null
cmake --build --preset linux -j4 --target PAKILO pakilo-wayland pakilo-check perch_target >/dev/null
target=$(find build -name perch_target -type f -perm -u+x | head -n 1)
[ -x "$target" ] || { echo "hot-order: perch_target is not built" >&2; exit 1; }

# shellcheck source=bench/lib_bench.sh
source bench/lib_bench.sh
prog=$work/prog
cmake --install build --prefix "$prog" >/dev/null
printf '[DATA]\r\nLOCK=0\r\nPICLOAD=0\r\nVERINF=\r\nPICDIR=\\sample\\\r\n' >"$prog/PAKILO.ini"
shipped_ini=$(cat resources/sample/PAKILO.ini)
exe=$prog/PAKILO

bench_session_start || exit $?

mascot_window() { xdotool search --pid "$1" --name '^Form1$' 2>/dev/null | head -n 1; }
has_mascot() { [[ -n $(mascot_window "$1") ]]; }

# profile NAME [perch]: one callgrind run; leaves $work/NAME.1 (start-up) and $work/NAME.2
# (ticking).
profile() {
  local name=$1 perch=${2:-} tpid="" tid="" pid i
  if [[ -n $perch ]]; then
    "$target" --title "hot order target" --x 300 --y 250 --width 400 --height 300 \
      >"$work/target.id" &
    tpid=$!
    pids+=("$tpid")
    # shellcheck disable=SC2016 # expanded by eval, on every try
    _xsession_wait_for 100 eval '[[ -n $(head -n 1 "$work/target.id" 2>/dev/null) ]]'
    tid=$(head -n 1 "$work/target.id")
  fi
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$name" \
    "$exe" >"$work/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  if ! _xsession_wait_for 1200 has_mascot "$pid"; then
    echo "hot-order: the mascot did not appear in the $name run; its log:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  sleep 2 # the first frames
  callgrind_control --dump=start-up "$pid" >/dev/null 2>&1
  if [[ -n $tid ]]; then
    # Moving and raising the target makes the mascot follow it on the following ticks.
    for ((i = 0; i < tick_seconds; i++)); do
      xdotool windowmove "$tid" $((200 + 40 * i)) $((200 + 20 * i)) windowactivate "$tid" \
        2>/dev/null || true
      sleep 1
    done
  else
    sleep "$tick_seconds"
  fi
  callgrind_control --dump=ticking "$pid" >/dev/null 2>&1
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [[ -n $tpid ]]; then
    kill "$tpid" 2>/dev/null || true
    wait "$tpid" 2>/dev/null || true
  fi
  # The dumps are NAME.1 and NAME.2; the final one, NAME, at the kill, is not needed.
}

# functions EXE FILE...: EXE's functions with a cost in the callgrind dumps, one a line.
# Names are compressed in the dumps: "fn=(id) name" the first time, "fn=(id)" after,
# with one id space shared by fn= and cfn= (and one by ob= and cob=).
functions() {
  local object=$1
  shift
  awk -v exe="$object" '
    FNR == 1 { delete obs; delete fns; ob = "" }
    function named(line, table,   id, name) {
      if (match(line, /^\([0-9]+\)/)) {
        id = substr(line, 2, RLENGTH - 2)
        name = substr(line, RLENGTH + 1)
        sub(/^ /, "", name)
        if (name != "") table[id] = name
        return table[id]
      }
      return line
    }
    /^ob=/ { ob = named(substr($0, 4), obs); next }
    /^cob=/ { named(substr($0, 5), obs); next }
    /^cfn=/ { named(substr($0, 5), fns); next }
    /^fn=/ {
      fn = named(substr($0, 4), fns)
      sub(/'\''[0-9]+$/, "", fn) # recursion levels
      # Unnamed code ("0x...") and the labels of valgrind ("(below main)") are no symbols.
      if (ob == exe && fn ~ /^[A-Za-z_.$][A-Za-z0-9_.$]*$/) print fn
    }' "$@" | LC_ALL=C sort -u
}

printf '[DATA]\r\nPATN=0\r\nTIME=50\r\nZUREX=0\r\nZUREY=0\r\n' >"$prog/sample/PAKILO.ini"
profile bench
printf '%s' "$shipped_ini" >"$prog/sample/PAKILO.ini"
profile perched perch

functions "$exe" "$work/bench.2" "$work/perched.2" >"$work/ticking"
functions "$exe" "$work/bench.1" "$work/perched.1" |
  LC_ALL=C comm -23 - "$work/ticking" >"$work/start-up"
[[ -s $work/ticking && -s $work/start-up ]] || {
  echo "hot-order: no functions of $exe in the profiles" >&2
  exit 1
}
{
  echo "# The functions of PAKILO that run while it ticks, then those that run only at start-up,"
  echo "# each group sorted; the link puts them first in .text in this order. Written by"
  echo "# scripts/hot-order.sh (see there for when to refresh it); do not edit by hand."
  cat "$work/ticking" "$work/start-up"
} >"$out"
echo "hot-order: $out: $(wc -l <"$work/ticking") ticking, $(wc -l <"$work/start-up") start-up only"

# pakilo-check: what it runs to check a folder, its most common use, sorted by name.
valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/check" \
  "$prog/pakilo-check" "$prog/sample" >"$work/check.log" 2>&1
{
  echo "# The functions of pakilo-check that run when it checks a folder, sorted; the link"
  echo "# puts them first in .text. Written by scripts/hot-order.sh; do not edit by hand."
  functions "$prog/pakilo-check" "$work/check"
} >"$check_out"
echo "hot-order: $check_out: $(grep -vc '^#' "$check_out") functions"

# The next build links with the new files.
cmake --preset linux >/dev/null
