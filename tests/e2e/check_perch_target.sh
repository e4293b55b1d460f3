#!/usr/bin/env bash
# perch_target's frame stands where it was asked to, as the X utilities see it: the client's
# absolute position (xwininfo) minus _NET_FRAME_EXTENTS is the requested outer corner.
# Usage: check_perch_target.sh PATH_TO_PERCH_TARGET   (inside an X session with a window manager)
set -u
target=$1
out=$(mktemp)
pid=""
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -f "$out"
}
trap cleanup EXIT

failures=0
check() {  # check X Y WIDTH HEIGHT
    local x=$1 y=$2 w=$3 h=$4 id="" i
    : >"$out"
    "$target" --title "geometry check" --x "$x" --y "$y" --width "$w" --height "$h" >"$out" &
    pid=$!
    for ((i = 0; i < 100; i++)); do
        id=$(head -n1 "$out")
        [[ -n $id ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    # xwininfo with an empty id would wait for a click forever.
    if [[ ! $id =~ ^0x[0-9a-f]+$ ]]; then
        echo "FAIL: perch_target printed no window id"
        failures=$((failures + 1))
        return
    fi
    local info ax ay cw ch ext l r t b
    info=$(xwininfo -id "$id")
    ax=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    ay=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    cw=$(sed -n 's/.*Width: *//p' <<<"$info")
    ch=$(sed -n 's/.*Height: *//p' <<<"$info")
    ext=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')
    IFS=', ' read -r l r t b <<<"$ext"
    if [[ -z $l || -z $t ]]; then
        echo "FAIL: no _NET_FRAME_EXTENTS on $id"
        failures=$((failures + 1))
    elif ((ax - l != x || ay - t != y || cw != w || ch != h)); then
        echo "FAIL: asked for ($x, $y) ${w}x$h, frame at ($((ax - l)), $((ay - t))) client ${cw}x$ch"
        failures=$((failures + 1))
    else
        echo "ok: ($x, $y) ${w}x$h -> outer ($((ax - l)), $((ay - t)), $((ax + cw + r)), $((ay + ch + b)))"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
}

check 100 50 320 200
check 0 0 200 120
check 640 400 101 77
exit $((failures > 0))
