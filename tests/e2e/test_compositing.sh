#!/usr/bin/env bash
# The mascot under a compositing manager (xcompmgr), as on most X desktops of today: it gets a
# 32-bit window whose pixels outside the outline are transparent. Three frames of different
# sizes play in turn. Each shown frame must be the right picture at the right size, with the
# desktop showing through outside the outline, and the X server must keep each frame's
# words as a pixmap of the window's depth: a repeating animation is copied from there, not
# composed and uploaded whole on every tick.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_compositing.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init xcompmgr xrestop xdpyinfo || exit $?

xcompmgr >"$work/xcompmgr.log" 2>&1 &
e2e_pids+=($!)
# It takes _NET_WM_CM_S0 as it starts; the program asks at its own start.
sleep 1
kill -0 "${e2e_pids[-1]}" 2>/dev/null || { fail "xcompmgr did not start"; cat "$work/xcompmgr.log"; exit 1; }

# Three sizes, a shade each: the size of a shown frame tells which picture it must be.
sizes=("64 64 60" "96 72 140" "48 80 220")
e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0
e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=400 ZUREX=0 ZUREY=0
n=0
for s in "${sizes[@]}"; do
    read -r w h shade <<<"$s"
    e2e_picture "$app/sample/f$n.bmp" "$w" "$h" "$shade" || { fail "no picture"; exit 1; }
    n=$((n + 1))
done
# A light grey window to perch on, so that what shows through is not the black root.
e2e_target 300 250 400 300 || exit 1
e2e_start_pakilo || exit 1

# Until its first tick the mascot waits beyond the screen's corner.
screen_w=$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1]; exit}')
on_screen() {
    local x
    read -r x _ _ _ <<<"$(e2e_geometry "$fid")" && ((x < ${screen_w:-1280}))
}
e2e_wait 50 on_screen || fail "the mascot never came onto the screen"
depth=$(xwininfo -id "$fid" | awk '/Depth:/ {print $2}')
[[ $depth == 32 ]] || fail "the mascot's window has depth ${depth:-?} under a compositor, not 32"

# A frame is judged only when the window's geometry is the same before and after the shot.
seen=""
for ((round = 0; round < 12; round++)); do
    read -r x y w h <<<"$(e2e_geometry "$fid")"
    e2e_shot "compositing_$round" || { fail "no screenshot"; break; }
    read -r x2 y2 w2 h2 <<<"$(e2e_geometry "$fid")"
    [[ "$x $y $w $h" == "$x2 $y2 $w2 $h2" ]] || continue
    shade=""
    for s in "${sizes[@]}"; do
        read -r sw sh ss <<<"$s"
        ((sw == w && sh == h)) && shade=$ss
    done
    [[ -n $shade ]] || { fail "the mascot is ${w}x$h, the size of none of its pictures"; continue; }
    shot="$work/compositing_$round.png"
    want=$(printf '#%02X28C8' "$shade")
    # Inside the disc, away from the white square: the frame's own colour.
    inside=$(e2e_pixel "$shot" $((x + w * 3 / 4)) $((y + h / 2)))
    [[ $inside == "$want" ]] ||
        fail "the ${w}x$h frame shows $inside inside its disc, not $want"
    # A corner of the window lies outside the disc: the desktop below, not the key colour
    # and not black.
    corner=$(e2e_pixel "$shot" $((x + 1)) $((y + 1)))
    [[ $corner != "#00FF00" && $corner != "#000000" ]] ||
        fail "the ${w}x$h frame's corner shows $corner, not the desktop behind it"
    seen="$seen ${w}x$h"
done
[[ $(wc -w <<<"$seen") -ge 3 ]] || fail "too few steady frames were seen:${seen:- none}"
for s in "${sizes[@]}"; do
    read -r w h _ <<<"$s"
    [[ " $seen " == *" ${w}x$h "* ]] || fail "the ${w}x$h frame was never seen (seen:$seen)"
done

# Every frame has been shown more than once by now: the server keeps all three.
need=0
for s in "${sizes[@]}"; do
    read -r w h _ <<<"$s"
    need=$((need + w * h * 4))
done
read -r _ _ _ held _ <<<"$(xsession_x_held "$pakilo_pid" "$fid")"
((held >= need)) ||
    fail "the server keeps ${held:-0} bytes of pixmaps for the mascot, less than its frames' $need"

e2e_finish "under a compositor each frame shows whole, and the server keeps the frames"
