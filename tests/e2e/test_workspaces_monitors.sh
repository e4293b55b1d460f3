#!/usr/bin/env bash
# Every workspace and every monitor, on the real program: the mascot is on every virtual
# desktop (an override-redirect window, it stays mapped when the desktop changes), and
# on a screen of two RandR monitors a window maximised on the right one keeps the mascot on
# the right one, standing at that monitor's left edge on its floor.
# Usage (inside an X session of 2560 x 800 with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_workspaces_monitors.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init wmctrl xrandr || exit $?

read -r sw sh <<<"$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')"
((sw >= 2 * 640)) || { echo "SKIP: the screen is ${sw}x$sh, too narrow for two monitors"; exit 77; }
half=$((sw / 2))
# Two logical monitors side by side on the one output, as a wide virtual screen has them.
xrandr --setmonitor left "$half/300x$sh/200+0+0" screen >/dev/null 2>&1 &&
    xrandr --setmonitor right "$half/300x$sh/200+$half+0" none >/dev/null 2>&1 ||
    { fail "xrandr could not set two monitors"; e2e_finish; }
[[ $(xrandr --listmonitors | head -n1) == "Monitors: 2" ]] || fail "the server lists no two monitors"
openbox --reconfigure
sleep 0.5

mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
mascot_at() {
    local x y w h
    read -r x y w h <<<"$(e2e_geometry "$fid")" || return 1
    [[ $x == "$1" && $((y + h)) == "$2" ]]
}

e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0 LOCK=0
e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=100 ZUREX=0 ZUREY=0
e2e_picture "$app/sample/f0.bmp" 96 80 || { fail "could not make the picture"; exit 1; }
e2e_target $((half + 300)) 200 400 300 || exit 1
e2e_start_pakilo || exit 1
sleep 0.5

# On the right monitor, inside it: the mascot perches on the window's corner.
e2e_wait 30 mascot_at $((half + 300)) 200 ||
    fail "the mascot stands at $(e2e_geometry "$fid"), not on the window at $((half + 300)), 200"

# Maximised on the right monitor: its corner is that monitor's corner, the screen's edge of
# the perch rule, so the mascot stands at the right monitor's left edge on its floor.
wmctrl -i -r "$tid" -b add,maximized_vert,maximized_horz
# openbox takes a moment to maximise it (and drop its border) under load.
corner_at() {
    read -r tx ty <<<"$(e2e_outer_corner "$tid")"
    [[ $tx == "$1" && $ty == "$2" ]]
}
e2e_wait 30 corner_at "$half" 0 || fail "the maximised window's corner is $tx, $ty, not $half, 0"
read -r _ _ _ wh <<<"$(e2e_work_area)"
e2e_wait 30 mascot_at "$half" "$wh" ||
    fail "the mascot stands at $(e2e_geometry "$fid"), not at $half on the floor $wh"
e2e_shot two_monitors

# Every workspace: the mascot is override-redirect, which no window manager hides when the
# desktop changes, and stays mapped on another desktop.
xwininfo -id "$fid" | grep -q 'Override Redirect State: yes' ||
    fail "the mascot is not override-redirect"
wmctrl -s 1
e2e_wait 20 eval '[[ $(xprop -root _NET_CURRENT_DESKTOP | sed -n "s/.*= *//p") == 1 ]]' ||
    fail "the desktop did not change"
sleep 0.5
mapped "$tid" && fail "the perch target is still mapped on desktop 2: the switch did nothing"
mapped "$fid" || fail "the mascot left the screen on desktop 2"
e2e_shot second_desktop
wmctrl -s 0
e2e_finish "the mascot is on every desktop and stays on the right monitor with a window maximised there"
