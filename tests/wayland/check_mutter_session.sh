#!/usr/bin/env bash
# The harness itself on mutter: mutter comes up nested in an Xvfb with Xwayland, an X11 window
# (perch_target, through Xwayland) stands where it asked to be with mutter's frame around it,
# a native Wayland window (foot) takes the focus away from the X side, and the Xvfb's root
# shows both.
# Usage: PERCH_TARGET=... check_mutter_session.sh
set -u
# shellcheck source=tests/wayland/lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
wl_init foot || exit $?
[[ -n ${PERCH_TARGET:-} ]] || { echo "SKIP: PERCH_TARGET is not set"; exit 77; }
mutter_start || exit $?

e2e_target 200 150 400 300 || wl_finish
read -r tx ty <<<"$(e2e_outer_corner "$tid")"
[[ "$tx $ty" == "200 150" ]] || fail "perch_target's frame is at $tx,$ty, not 200,150"
ext=$(xprop -id "$tid" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')
[[ -n $ext ]] || fail "mutter publishes no _NET_FRAME_EXTENTS"
read -r cx cy _ _ <<<"$(e2e_geometry "$tid")"

active() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *//p'; }
(($(active) == tid)) || fail "the target is not active: $(active)"
mutter_shot mutter_session_x11 $((cx + 5)) $((cy + 5)) "#FFFFFF" || fail "no screenshot of the Xvfb"
# perch_target's client area is white.
[[ $(e2e_pixel "$work/mutter_session_x11.png" $((cx + 5)) $((cy + 5))) == "#FFFFFF" ]] ||
    fail "the target's white does not show at $((cx + 5)),$((cy + 5))"
mutter_foot || fail "with foot up the X side still names $(active) active"
mutter_shot mutter_session 1250 400 "#202020" || fail "no screenshot of the Xvfb"
if [[ -s $work/mutter_session.png ]]; then
    # foot is maximised (below mutter's top bar, if any): its background is counted.
    dark=$(convert "$work/mutter_session.png" -fill black +opaque '#202020' -fill white -opaque '#202020' \
        -format '%[fx:int(mean*w*h+0.5)]' info:)
    ((dark > 500000)) || fail "foot's background covers only $dark pixels of the screenshot"
fi
wl_finish "mutter on $WAYLAND_DISPLAY in $xvfb_display, Xwayland on $DISPLAY, frame extents $ext"
