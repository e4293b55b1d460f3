#!/usr/bin/env bash
# Peak RSS of the mascot on the sample set against a bare Qt window (bench/qt_bare_window.cpp),
# both on one Xvfb + openbox, and where the difference lies: resident KB per mapping (file and
# permissions; [anon] for the unnamed ones) of the mascot, of the bare window, and the
# difference, largest first. The program folder is copied whole (the executable with the
# modules beside it), with PATN 0 and TIME 50 as in bench/x11_cost.sh.
#
#   bash scripts/assemble-dist.sh && bash bench/rss_sample.sh [RUNS]   (default 3)
#   PAKILO=EXECUTABLE (default build/dist/PAKILO)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
exe=$(realpath "${PAKILO:-build/dist/PAKILO}")
[ -x "$exe" ] || { echo "rss_sample: $exe is missing (run scripts/assemble-dist.sh)" >&2; exit 1; }

# shellcheck source=bench/lib_bench.sh
source bench/lib_bench.sh

# shellcheck disable=SC2046
c++ -O2 -g -fPIC -std=c++20 -o "$work/bare-qt" bench/qt_bare_window.cpp \
  $(pkg-config --cflags --libs Qt6Widgets)
prog=$work/prog
mkdir -p "$prog/pics"
cp "$exe" "$prog/PAKILO"
for m in "$(dirname "$exe")"/*.so; do [ -f "$m" ] && cp "$m" "$prog/"; done
cp resources/sample/*.bmp "$prog/pics/"
printf '[DATA]\r\nLOCK=0\r\nPICLOAD=0\r\nVERINF=\r\nPICDIR=\\pics\\\r\n' >"$prog/PAKILO.ini"
printf '[DATA]\r\nPATN=0\r\nTIME=50\r\nZUREX=0\r\nZUREY=0\r\n' >"$prog/pics/PAKILO.ini"

bench_session_start || exit $?

hwm_kib() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }
# Resident KB per mapping of process $1, as "KB name perms" lines.
mappings() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { n = (NF >= 6 ? $6 : "[anon]") " " $2 }
       /^Rss:/ { r[n] += $2 }
       END { for (k in r) if (r[k]) printf "%d %s\n", r[k], k }' "/proc/$1/smaps"
}

for i in $(seq "$runs"); do
  "$prog/PAKILO" >/dev/null 2>&1 &
  pid=$!
  pids=("$pid")
  sleep 4
  printf 'PAKILO   peak %6d KB  threads %d\n' "$(hwm_kib "$pid")" "$(ls "/proc/$pid/task" | wc -l)"
  [ "$i" = "$runs" ] && mappings "$pid" | sed "s|$prog/PAKILO|EXE|" >"$work/mascot"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
"$work/bare-qt" >/dev/null 2>&1 &
pid=$!
pids=("$pid")
sleep 4
printf 'bare Qt  peak %6d KB\n' "$(hwm_kib "$pid")"
mappings "$pid" | sed "s|$work/bare-qt|EXE|" >"$work/bare"

echo "   diff  mascot    bare  mapping"
awk 'FNR == NR { b[$2 " " $3] = $1; next } { m[$2 " " $3] = $1 }
     END { for (k in b) if (!(k in m)) m[k] = 0
           for (k in m) { d = m[k] - b[k]; if (d >= 8 || d <= -8) printf "%7d %7d %7d  %s\n", d, m[k], b[k], k } }' \
  "$work/bare" "$work/mascot" | sort -rn
