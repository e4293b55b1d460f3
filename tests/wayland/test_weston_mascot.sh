#!/usr/bin/env bash
# The real program on weston (headless, with Xwayland), started as a user starts it on a
# Wayland session (qt6-wayland installed, no Qt platform chosen), one case per run:
#
#   dialogs  the settings dialog and the about box are whole: weston publishes no
#            _NET_FRAME_EXTENTS and draws invisible shadow margins around Xwayland windows,
#            which must not be taken for a frame
#
# Usage: PAKILO=... QT_PROBE=... test_weston_mascot.sh CASE
set -u
# shellcheck source=tests/wayland/lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
case=${1:?usage: test_weston_mascot.sh CASE}
wl_init xterm || exit $?
[[ -n ${PAKILO:-} && -n ${QT_PROBE:-} ]] || { echo "SKIP: PAKILO and QT_PROBE must be set"; exit 77; }
weston_start || exit $?
wl_pictures 64 64 || { fail "could not make the pictures"; wl_finish; }
e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0 LOCK=0 "VERINF=試作版 0.9 テスト"
wl_own_app

# open_dialog ITEM_KEYS TITLE VAR: the mascot's menu, the keys that choose the item, and the
# window of that title into VAR.
open_dialog() {
    local -n win=$3
    wl_open_menu || return 1
    # shellcheck disable=SC2086
    xdotool key $1
    e2e_wait_window win "$2" 50 || { fail "no window titled $2 from the menu"; return 1; }
    sleep 0.5
}

case $case in
dialogs)
    wl_spawn "$work/xterm.log" xterm -T "perch x11" -geometry 40x10+300+250
    wl_start_pakilo || wl_finish
    sleep 0.5
    if open_dialog "Down Return" 設定 dlg; then
        read -r _ _ dw dh <<<"$(e2e_geometry "$dlg")"
        # On an X11 desktop its client area is 271 x 366 (4065 x 5490 twips at 15 a pixel).
        [[ "$dw $dh" == "271 366" ]] || gap "the settings dialog is ${dw}x$dh, not 271x366"
        weston_shot weston_settings || fail "weston-screenshooter took no screenshot"
    fi
    # weston's window manager does not close windows for others (_NET_CLOSE_WINDOW): a new
    # program for the next dialog.
    kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO ended with the settings dialog open"
    wl_stop_pakilo
    wl_start_pakilo || wl_finish
    sleep 0.5
    if open_dialog "Down Down Return" バージョン情報 box; then
        read -r _ _ bw bh <<<"$(e2e_geometry "$box")"
        # With VERINF its inner area ends below the version text: 1455 twips.
        ((bh == 97)) || gap "the about box's inner area is ${bw}x$bh, not 97 px high"
        weston_shot weston_about || fail "weston-screenshooter took no screenshot"
    fi
    kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO is no longer running"
    wl_finish "the dialogs are whole on weston"
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac
