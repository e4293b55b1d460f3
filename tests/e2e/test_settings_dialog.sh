#!/usr/bin/env bash
# The settings dialog of the real program: "設定" in the popup menu opens it, a number typed
# into its timer box changes how often the mascot changes frame at once, and "確定" writes
# the new interval to the picture folder's INI file.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_settings_dialog.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init xev timeout || exit $?

e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0 LOCK=0 VERINF=
e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=100 ZUREX=0 ZUREY=0
# Frames of different widths: every tick changes the window's size, which X reports.
for k in 0 1 2; do
    e2e_picture "$app/sample/f$k.bmp" $((80 + k * 8)) 80 $((60 + k * 60)) ||
        { fail "could not make the pictures"; exit 1; }
done
e2e_target 500 350 400 300 || exit 1
e2e_start_pakilo || exit 1
sleep 0.5

# ticks SECONDS: how many times Form1 changed its size in that time, as ConfigureNotify
# events on its window tell.
ticks() {
    timeout "$1" xev -id "$fid" -event structure 2>/dev/null |
        awk '/ConfigureNotify/ { getline; if (match($0, /width [0-9]+, height [0-9]+/)) {
                 s = substr($0, RSTART, RLENGTH); if (s != last) n++; last = s } }
             END { print n + 0 }'
}

e2e_open_menu || e2e_finish
xdotool key Down Return  # 設定
e2e_wait_window dlg 設定 50 || { fail "no window titled 設定 after choosing 設定"; e2e_finish; }
sleep 0.5
read -r dx dy dw dh <<<"$(e2e_geometry "$dlg")"
# 4065 x 5490 twips outside, 15 twips a pixel at 96 dpi: 271 x 366 with the frame.
echo "settings dialog: client ${dw}x$dh at $dx,$dy"
e2e_shot settings_dialog

fast=$(ticks 2)
# Text1 lies in Frame1 at (120, 120) + (600, 960) twips, 735 x 270: its middle in pixels.
xdotool mousemove $((dx + 48 + 24)) $((dy + 72 + 9)) click 1
sleep 0.2
xdotool key ctrl+a type 1000
sleep 0.3
e2e_shot settings_dialog_typed
slow=$(ticks 3)
echo "frame changes: $fast in 2 s at TIME=100, $slow in 3 s after typing 1000"
((fast >= 8)) || fail "at 100 ms a frame Form1 changed only $fast times in 2 s"
((slow <= 5)) || fail "after typing 1000 into the timer box Form1 still changed $slow times in 3 s"

# 確定 is Command1 at (120, 4920) twips, 1095 x 375.
xdotool mousemove $((dx + 8 + 36)) $((dy + 328 + 12)) click 1
e2e_wait 50 eval '[[ -z $(e2e_find_window 設定) ]]' || fail "the dialog is still open after 確定"
sleep 0.3
ini=$(tr -d '\r' <"$app/sample/PAKILO.ini")
grep -qx 'TIME=1000' <<<"$ini" || fail "the folder INI does not hold TIME=1000 after 確定: $ini"
grep -qx 'PATN=0' <<<"$ini" || fail "the folder INI lost PATN=0: $ini"
kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO is no longer running"
e2e_finish "the timer box sets the frame rate at once ($fast vs $slow changes) and 確定 saves it"
