#!/usr/bin/env bash
# Whole process against whole process: the mascot's loading path (bench_load_pictures)
# against a generic Qt program (bench_qt_load) on 24 pictures per format, each program's
# start-up (the same program with no pictures) subtracted. Also the minor page faults per
# megabyte of decoded pixels, start-up's faults subtracted.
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
for fmt in bmp jpg gif; do
  files=$(ls "$pics"/*."$fmt" | tr '\n' ' ')
  hyperfine -N --style basic --warmup 3 --runs "${RUNS:-30}" --export-json "$json/$fmt.json" \
    "$ours" "$ours $files" "$qt" "$qt $files" >/dev/null
  python3 - "$json/$fmt.json" "$fmt" "$ours" "$qt" $files <<'PY'
import json, os, subprocess, sys
path, fmt, ours, qt, files = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
r = [x["mean"] for x in json.load(open(path))["results"]]
o, q = r[1] - r[0], r[3] - r[2]
def faults(cmd):
    best = None
    for _ in range(3):
        p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        out = p.stdout.read().decode()
        _, _, ru = os.wait4(p.pid, 0)
        best = ru.ru_minflt if best is None else min(best, ru.ru_minflt)
    return best, out
base_o, _ = faults([ours]); full_o, text = faults([ours] + files)
base_q, _ = faults([qt]); full_q, _ = faults([qt] + files)
mb = int(text.split()[2]) / 1e6
print(f"{fmt.upper():4} ours {o*1e3:7.1f} ms  qt {q*1e3:7.1f} ms  qt/ours {q/o:5.2f}  "
      f"minor faults per MB: ours {(full_o-base_o)/mb:6.1f}  qt {(full_q-base_q)/mb:6.1f}  "
      f"({mb:.1f} MB decoded)")
PY
done
