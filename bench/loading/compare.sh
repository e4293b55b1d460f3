#!/usr/bin/env bash
# Whole process against whole process: the mascot's loading path (bench_load_pictures,
# decoding ahead on its worker threads, and again with BENCH_WORKERS=0: one picture after the
# other on one thread) against a generic Qt program (bench_qt_load) on 24 pictures per
# format, each program's start-up (the same program with no pictures) subtracted. For each:
# wall time, CPU time (user + system, all threads), and the minor page faults per megabyte
# of decoded pixels and per frame, start-up's faults subtracted.
# Usage: bash bench/loading/compare.sh [BUILD_DIR] [PICTURE_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-bench}
pics=${2:-${TMPDIR:-/tmp}/pakilo-bench-pictures}
ours="$build/bench/bench_load_pictures"
qt="$build/bench/bench_qt_load"
[ -x "$ours" ] && [ -x "$qt" ] || { echo "build the bench preset first ($ours, $qt)" >&2; exit 2; }
[ -f "$pics/p23.gif" ] || bash "$here/make_pictures.sh" "$pics"
export QT_QPA_PLATFORM=offscreen
json=$(mktemp -d)
trap 'rm -rf "$json"' EXIT
one="env BENCH_WORKERS=0 $ours"
for fmt in bmp jpg gif; do
  files=$(ls "$pics"/*."$fmt" | tr '\n' ' ')
  hyperfine -N --style basic --warmup 3 --runs "${RUNS:-30}" --export-json "$json/$fmt.json" \
    "$ours" "$ours $files" "$one" "$one $files" "$qt" "$qt $files" >/dev/null
  python3 - "$json/$fmt.json" "$fmt" "$ours" "$qt" $files <<'PY'
import json, os, subprocess, sys
path, fmt, ours, qt, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
res = json.load(open(path))["results"]
wall = [x["mean"] for x in res]
cpu = [x["user"] + x["system"] for x in res]
def faults(cmd, env=None):
    best = None
    for _ in range(5):
        p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             env=dict(os.environ, **(env or {})))
        out = p.stdout.read().decode()
        _, _, ru = os.wait4(p.pid, 0)
        best = ru.ru_minflt if best is None else min(best, ru.ru_minflt)
    return best, out
_, text = faults([ours] + files)
mb = int(text.split()[2]) / 1e6
n = len(files)
rows = [("ours", ours, None, 0), ("ours, 1 thread", ours, {"BENCH_WORKERS": "0"}, 2),
        ("qt", qt, None, 4)]
qt_wall = wall[5] - wall[4]
print(f"{fmt.upper()}: {n} pictures, {mb:.1f} MB of pixels")
for name, prog, env, i in rows:
    w, c = wall[i + 1] - wall[i], cpu[i + 1] - cpu[i]
    base, _ = faults([prog], env)
    full, _ = faults([prog] + files, env)
    f = full - base
    print(f"  {name:15} wall {w*1e3:6.1f} ms  cpu {c*1e3:6.1f} ms  qt/this wall {qt_wall/w:5.2f}"
          f"  minor faults {f:6d}: {f/mb:6.1f} per MB, {f/n:6.1f} per frame")
PY
done
