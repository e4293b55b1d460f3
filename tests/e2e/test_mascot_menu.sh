#!/usr/bin/env bash
# The popup menu of the real program: a right click on an opaque pixel of the mascot opens
# it; a left click does not; "終了", the last item, ends the program with exit code 0.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_mascot_menu.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init || exit $?

e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0 LOCK=0
e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=200 ZUREX=0 ZUREY=0
for k in 0 1; do
    e2e_picture "$app/sample/f$k.bmp" 96 80 $((80 + k * 80)) || { fail "could not make the pictures"; exit 1; }
done
e2e_target 400 300 400 300 || exit 1
e2e_start_pakilo || exit 1
sleep 0.5  # let it perch, so that the click lands where the mascot stays

# A left click opens nothing.
at=$(e2e_opaque_point "$fid") || { fail "Form1 has no outline"; e2e_finish; }
# shellcheck disable=SC2086
xdotool mousemove $at click 1
sleep 0.5
[[ -z $(e2e_menu_window) ]] || fail "a left click opened a menu"

e2e_open_menu || e2e_finish
menu=$(e2e_menu_window)
read -r _ _ mw mh <<<"$(e2e_geometry "$menu")"
# Three items and two separators: taller than three rows of text, not a screen full.
((mh > 3 * 16 && mh < 200 && mw > 40)) || fail "the menu is ${mw}x$mh"
e2e_shot menu

# Down skips the separators: 設定, バージョン情報, 終了.
xdotool key Down Down Down Return
e2e_expect_exit "終了 was chosen"
[[ -z $(e2e_find_window Form1) ]] || fail "a Form1 window is still on the screen"
e2e_finish "the menu opens on a right click and 終了 ends the program with exit code 0"
