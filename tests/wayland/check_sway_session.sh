#!/usr/bin/env bash
# The harness itself on sway: sway comes up headless with Xwayland, an X11 window (xterm,
# through Xwayland) and a native Wayland window (foot) stand where sway was told to put them
# as get_tree reports, and grim's screenshot shows them there.
set -u
# shellcheck source=tests/wayland/lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
wl_init xterm foot grim || exit $?
sway_start || exit $?

wl_spawn "$work/xterm.log" xterm -T "perch x11" -bg white -fg black -geometry 40x10
wl_spawn "$work/foot.log" foot --app-id=perch-foot --title="perch wayland" \
    --override=colors.background=202020 sleep 600
e2e_wait 100 sway_find name "perch x11" >/dev/null || fail "the xterm never showed in get_tree"
e2e_wait 100 sway_find app_id perch-foot >/dev/null || fail "foot never showed in get_tree"
sway_place '[title="^perch x11$"]' 100 100 400 300 || fail "sway would not place the xterm"
sway_place '[app_id="^perch-foot$"]' 700 200 400 300 || fail "sway would not place foot"

at() { [[ $(sway_find "$1" "$2" | cut -d' ' -f1-5) == "$3" ]]; }
e2e_wait 50 at name "perch x11" "100 100 400 300 xwayland" ||
    fail "the xterm stands at $(sway_find name 'perch x11'), not 100 100 400 300 xwayland"
e2e_wait 50 at app_id perch-foot "700 200 400 300 xdg_shell" ||
    fail "foot stands at $(sway_find app_id perch-foot), not 700 200 400 300 xdg_shell"

# The X side sees the xterm too.
xid=$(e2e_find_window "perch x11")
[[ -n $xid ]] || fail "xdotool does not find the xterm on Xwayland ($DISPLAY)"

sleep 0.3
sway_shot sway_session || fail "grim took no screenshot"
if [[ -s $work/sway_session.png ]]; then
    [[ $(e2e_pixel "$work/sway_session.png" 300 380) == "#FFFFFF" ]] ||
        fail "the xterm's white does not show at 300,380 in the screenshot"
    [[ $(e2e_pixel "$work/sway_session.png" 1000 480) == "#202020" ]] ||
        fail "foot's background does not show at 1000,480 in the screenshot"
    # sway clears an empty desktop with its own grey (no background program runs).
    [[ $(e2e_pixel "$work/sway_session.png" 600 700) == "#3F3F3F" ]] ||
        fail "the empty desktop at 600,700 is not sway's grey"
fi
wl_finish "sway $(wl_as swaymsg -t get_version -r | python3 -c 'import json,sys; print(json.load(sys.stdin)["human_readable"])') on $WAYLAND_DISPLAY, Xwayland on $DISPLAY"
