#!/usr/bin/env bash
# Resident memory a loaded picture set adds: the real program (the Qt build, on a throw-away
# X desktop) started on a set of N frames of SIZE x SIZE and on a set of one frame, its
# VmRSS read once loading is over. Prints the difference against the frames' 32-bit pixels.
# Usage: bash bench/loading/memory.sh [PAKILO] [FRAMES] [SIZE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
pakilo=${1:-$root/build/toolkit/qt/PAKILO}
frames=${2:-51}
size=${3:-600}
[ -x "$pakilo" ] || { echo "no program at $pakilo (build the linux preset)" >&2; exit 2; }
# shellcheck source=../../tests/e2e/xsession.sh
source "$root/tests/e2e/xsession.sh"
xsession_start || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/pakilo-memory.XXXXXX")
pid=""
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
    xsession_stop
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb

ini() {
    { printf '[DATA]\r\n'; for kv in "${@:2}"; do printf '%s\r\n' "$kv"; done; } >"$1"
}

# Resident kilobytes of the program started on a set of $1 frames, once its RSS has stopped
# growing for a second (the load is over).
resident() {
    local n=$1 app="$work/app$1" i last=0 now=0 still=0
    mkdir -p "$app/set"
    for ((i = 0; i < n; i++)); do
        convert -size "${size}x${size}" xc:'#F0F0F0' -fill "rgb($((i * 5 % 256)),80,160)" \
            -draw "circle $((size / 2)),$((size / 2)) $((size / 2)),$((size / 8))" \
            -type truecolor BMP3:"$app/set/$(printf 'f%03d.bmp' "$i")"
    done
    ini "$app/PAKILO.ini" 'PICDIR=\set\' PICLOAD=0 LOCK=0
    ini "$app/set/PAKILO.ini" PATN=0 TIME=200 ZUREX=0 ZUREY=0
    cp "$pakilo" "$app/PAKILO"
    "$app/PAKILO" >"$work/pakilo$n.log" 2>&1 &
    pid=$!
    for ((i = 0; i < 600 && still < 10; i++)); do
        sleep 0.1
        now=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
        if ((now == last)); then still=$((still + 1)); else still=0; fi
        last=$now
    done
    echo "$now"
    kill "$pid" && wait "$pid" 2>/dev/null || true
    pid=""
}

one=$(resident 1)
many=$(resident "$frames")
pixels=$(( (frames - 1) * size * size * 4 / 1024 ))
awk -v one="$one" -v many="$many" -v px="$pixels" -v n="$frames" -v s="$size" 'BEGIN {
    printf "1 frame: %d KB resident; %d frames of %dx%d: %d KB; added %d KB for %d KB of pixels: %.2fx\n",
        one, n, s, s, many, many - one, px, (many - one) / px }'
