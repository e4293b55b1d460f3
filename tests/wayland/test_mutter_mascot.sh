#!/usr/bin/env bash
# The real program on mutter (nested in an Xvfb, with Xwayland), started as a user starts it on
# a Wayland session (qt6-wayland installed, WAYLAND_DISPLAY and DISPLAY set, no Qt platform
# chosen), one case per run:
#
#   perch_x11    it stands on the top-left corner of the active X11 window, which keeps the
#                focus; cut to the picture on the screen
#   bottom_left  with a native window (foot) focused it stands at the bottom-left of the work
#                area (mutter tells no client where native windows are)
#   outline      a click on a transparent pixel, made through mutter, reaches the window below
#   dialog       the settings dialog is whole, and when it closes the focus goes back to the
#                window the user was in
#
# Usage: PAKILO=... PERCH_TARGET=... QT_PROBE=... test_mutter_mascot.sh CASE
set -u
# shellcheck source=tests/wayland/lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
case=${1:?usage: test_mutter_mascot.sh CASE}
wl_init foot wmctrl || exit $?
[[ -n ${PAKILO:-} && -n ${PERCH_TARGET:-} && -n ${QT_PROBE:-} ]] ||
    { echo "SKIP: PAKILO, PERCH_TARGET and QT_PROBE must be set"; exit 77; }
mutter_start || exit $?
wl_pictures 64 64 || { fail "could not make the pictures"; wl_finish; }

active() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *//p'; }
# is_active ID: the X side names that window active (ids compared as numbers: xprop drops
# the leading zeros).
is_active() { local a; a=$(active); [[ -n $a ]] && ((a == $1)); }

# stands_on X Y: Form1's bottom-left is at (X, Y).
stands_on() {
    local fx fy fw fh
    read -r fx fy fw fh <<<"$(e2e_geometry "$fid")" || return 1
    ((fx == $1 && fy + fh == $2))
}

case $case in
perch_x11)
    e2e_target 300 250 400 300 || wl_finish
    wl_start_pakilo || wl_finish
    read -r tx ty <<<"$(e2e_outer_corner "$tid")"
    e2e_wait 30 stands_on "$tx" "$ty" ||
        fail "Form1 ($(e2e_geometry "$fid")) does not stand on the target's corner $tx,$ty"
    sleep 0.5
    is_active "$tid" || fail "the focus is on $(active), not on the target ($tid)"
    read -r fx fy fw fh <<<"$(e2e_geometry "$fid")"
    mutter_shot mutter_perch_x11 $((fx + 20)) $((fy + 20)) "#FFFFFF" || fail "no screenshot of the Xvfb"
    inside=$(e2e_pixel "$work/mutter_perch_x11.png" $((fx + 20)) $((fy + 20)))
    corner=$(e2e_pixel "$work/mutter_perch_x11.png" $((fx + 2)) $((fy + 2)))
    beside=$(e2e_pixel "$work/mutter_perch_x11.png" $((fx - 3)) $((fy + 2)))
    [[ $inside == "#FFFFFF" ]] || fail "the picture's white square is $inside on the screen"
    wl_near "$corner" "$beside" ||
        fail "around the picture the screen shows $corner, not the desktop ($beside) beside it"
    wl_finish "Form1 ${fw}x$fh on the target's corner $tx,$ty, cut to its picture"
    ;;
bottom_left)
    e2e_target 300 250 400 300 || wl_finish
    wl_start_pakilo || wl_finish
    # A native window is active: the X side sees no active window at all.
    mutter_foot || fail "foot came up but the X side still names $(active) active"
    # mutter offers no window source of its own: the backend reads the X side, and knows that
    # its keys stay inside Xwayland. Nor does it offer the layer shell: the mascot is the X11
    # window.
    caps=$(wl_caps) || fail "the capability probe did not run"
    [[ $caps == *"windowSource=WindowSystem keysReachSwitcher=0"* ]] ||
        fail "the backend's record on mutter's Xwayland: $caps"
    [[ $caps == *" mascotWindow=WindowSystem"* ]] || fail "the mascot's window on mutter: $caps"
    # Asked for, the layer surface cannot be had there either.
    WL_EXTRA_ENV=(PAKILO_MASCOT_WINDOW=layer-shell)
    caps=$(wl_caps) || fail "the capability probe did not run"
    WL_EXTRA_ENV=()
    [[ $caps == *" mascotWindow=WindowSystem"* ]] ||
        fail "with PAKILO_MASCOT_WINDOW=layer-shell on mutter the mascot's window: $caps"
    [[ $caps == *"foreground=|0 0 0 0|"* ]] || fail "the backend sees a foreground window: $caps"
    read -r ax ay _ ah <<<"$(e2e_work_area)"
    e2e_wait 30 stands_on "$ax" $((ay + ah)) ||
        fail "Form1 ($(e2e_geometry "$fid")) is not at the work area's bottom-left $ax,$((ay + ah))"
    mutter_shot mutter_bottom_left
    wl_finish "Form1 at the bottom-left of the work area while foot is focused"
    ;;
outline)
    # A wide window below, the target above it and reaching out of it: the mascot perches on
    # the target's corner, over the wide window.
    e2e_target 100 100 900 500 "perch below" || wl_finish
    below=$tid below_pid=$target_pid
    wl_pids+=("$below_pid")
    target_pid=""
    e2e_target 700 350 500 400 || wl_finish
    wl_start_pakilo || wl_finish
    read -r tx ty <<<"$(e2e_outer_corner "$tid")"
    e2e_wait 30 stands_on "$tx" "$ty" || fail "Form1 ($(e2e_geometry "$fid")) did not perch"
    sleep 0.5
    read -r fx fy _ _ <<<"$(e2e_geometry "$fid")"
    # The clicks go to the Xvfb, through mutter's own input path. One on the window below,
    # beside the mascot, shows that they reach it; the target is then brought back.
    DISPLAY=$xvfb_display xdotool mousemove $((fx - 20)) $((fy + 2)) click 1
    e2e_wait 20 is_active "$below" || fail "a click on the window below went to $(active), not to it ($below)"
    DISPLAY=$xvfb_display xdotool mousemove $((tx + 450)) $((ty + 350)) click 1
    e2e_wait 20 is_active "$tid" || fail "a click on the target went to $(active), not to it ($tid)"
    e2e_wait 30 stands_on "$tx" "$ty" || fail "Form1 ($(e2e_geometry "$fid")) did not perch again"
    mutter_shot mutter_outline
    DISPLAY=$xvfb_display xdotool mousemove $((fx + 2)) $((fy + 2)) click 1
    e2e_wait 20 is_active "$below" ||
        gap "a click on a transparent pixel went to $(active), not the window below ($below); Form1 is $(printf 0x%x "$fid")"
    wl_finish "the window below takes a click on a transparent pixel"
    ;;
dialog)
    e2e_target 300 250 400 300 || wl_finish
    wl_start_pakilo || wl_finish
    sleep 0.5
    e2e_open_menu || wl_finish
    xdotool key Down Return # 設定
    e2e_wait_window dlg 設定 50 || { fail "no window titled 設定 after choosing 設定"; wl_finish; }
    sleep 0.5
    read -r _ _ dw dh <<<"$(e2e_geometry "$dlg")"
    # On an X11 desktop its client area is 271 x 366 (4065 x 5490 twips at 15 a pixel).
    [[ "$dw $dh" == "271 366" ]] || fail "the settings dialog is ${dw}x$dh, not 271x366"
    mutter_shot mutter_settings
    wmctrl -i -c "$dlg"
    e2e_wait 50 eval '[[ -z $(e2e_find_window 設定) ]]' || fail "the dialog did not close"
    e2e_wait 20 is_active "$tid" ||
        gap "after the dialog closed the focus is on $(active), not on the target ($tid); Form1 is $fid"
    wl_finish "the settings dialog is whole and the focus goes back to the target"
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac
