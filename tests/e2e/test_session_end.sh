#!/usr/bin/env bash
# The end of a Linux session: SIGTERM or SIGHUP while the settings dialog is open saves what
# the dialog would save on closing (an offset the user typed and saw applied), and the
# program ends.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_session_end.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init || exit $?

for signal in TERM HUP; do
    rm -rf "$app" && mkdir -p "$app/sample"
    e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0 LOCK=0 VERINF=
    e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=100 ZUREX=0 ZUREY=0
    e2e_picture "$app/sample/f0.bmp" 64 64 || { fail "no picture"; break; }
    e2e_start_pakilo || break
    sleep 0.5
    e2e_open_menu || break
    xdotool key Down Return  # 設定
    e2e_wait_window dlg 設定 50 || { fail "no settings dialog"; break; }
    sleep 0.5
    read -r dx dy _ _ <<<"$(e2e_geometry "$dlg")"
    # Text2(0) in Frame2 at (2400, 120) + (360, 240) twips, 495 x 270.
    xdotool mousemove $((dx + 160 + 24 + 16)) $((dy + 8 + 16 + 9)) click 1
    sleep 0.2
    xdotool key ctrl+a type 7
    sleep 0.5
    e2e_shot "session_end_$signal"
    kill -"$signal" "$pakilo_pid"
    e2e_wait 50 eval '! kill -0 "$pakilo_pid" 2>/dev/null' || fail "PAKILO still runs after SIG$signal"
    wait "$pakilo_pid" 2>/dev/null
    pakilo_pid=""
    ini=$(tr -d '\r' <"$app/sample/PAKILO.ini")
    grep -qx 'ZUREX=7' <<<"$ini" || fail "after SIG$signal the folder INI does not hold ZUREX=7: $ini"
done
e2e_finish "SIGTERM and SIGHUP save what the open settings dialog shows"
