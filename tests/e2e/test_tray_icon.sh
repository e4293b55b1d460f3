#!/usr/bin/env bash
# The notification-area icon of the real program, docked into an XEmbed tray (trayer): it
# shows the program's icon; its menu hides and shows the mascot, writes and removes the
# XDG autostart entry, opens the settings dialog and ends the program.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_tray_icon.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init trayer || exit $?

# The id of the icon's window: a small mapped window of ours, which the tray has taken in
# (xdotool's search does not reach that deep into the tree).
tray_icon_window() {
    local id w h
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/"PAKILO": \("PAKILO" "PAKILO"\)/ {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        read -r _ _ w h <<<"$(e2e_geometry "$id")" || continue
        ((w > 0 && w <= 48 && h > 0 && h <= 48)) && { echo "$id"; return 0; }
    done
    return 1
}
# Opens the icon's menu with a right click on it.
open_tray_menu() {
    local x y w h
    read -r x y w h <<<"$(e2e_geometry "$icon")" || { fail "the icon has no geometry"; return 1; }
    e2e_open_menu_at $((x + w / 2)) $((y + h / 2)) "the icon" || return 1
    sleep 0.3
}
# Chooses the n-th item (separators are skipped by Down).
choose() {
    local keys=() k
    for ((k = 0; k < $1; k++)); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
    e2e_wait 30 eval '! e2e_menu_is_open'
    sleep 0.5
}
mascot_shown() { [[ -n $(e2e_find_window Form1) ]]; }

e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0 LOCK=0
e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=200 ZUREX=0 ZUREY=0
e2e_picture "$app/sample/f0.bmp" 96 80 || { fail "could not make the picture"; exit 1; }

trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent false >"$work/trayer.log" 2>&1 &
e2e_pids+=($!)
e2e_wait 50 eval '[[ -n $(xdotool search --class trayer 2>/dev/null) ]]' ||
    { fail "trayer did not start"; e2e_finish; }
sleep 0.5

export XDG_CONFIG_HOME="$work/config"
entry="$XDG_CONFIG_HOME/autostart/PAKILO.desktop"
e2e_target 400 300 400 300 || exit 1
e2e_start_pakilo || exit 1
icon=""
e2e_wait 50 eval 'icon=$(tray_icon_window)' || { fail "no icon docked in the tray"; e2e_finish; }
sleep 0.5
e2e_shot tray_icon
read -r ix iy iw ih <<<"$(e2e_geometry "$icon")"
colours=$(convert "$work/tray_icon.png" -crop "${iw}x$ih+$ix+$iy" -format %k info:)
((colours > 4)) || fail "the icon area shows $colours colours: no picture in it"

# 隠す: the mascot leaves the screen, and 表示 brings it back.
open_tray_menu || e2e_finish
e2e_shot tray_menu
choose 1
mascot_shown && fail "the mascot is still on the screen after 隠す"
open_tray_menu || e2e_finish
choose 1
e2e_wait 30 mascot_shown || fail "the mascot did not come back after 表示"

# ログイン時に起動 writes the autostart entry, then removes it.
open_tray_menu || e2e_finish
choose 2
if [[ -f $entry ]]; then
    grep -qxF "Exec=$app/PAKILO" "$entry" || fail "the entry starts something else: $(cat "$entry")"
else
    fail "no autostart entry after ログイン時に起動"
fi
open_tray_menu || e2e_finish
e2e_shot tray_menu_ticked
choose 2
[[ -e $entry ]] && fail "the autostart entry is still there after the second ログイン時に起動"

# 設定 opens the settings dialog, as the popup menu's item does.
open_tray_menu || e2e_finish
choose 3
e2e_wait_window dlg 設定 50 || fail "no window titled 設定 after choosing 設定 in the tray menu"
e2e_shot tray_settings
[[ -n ${dlg:-} ]] && wmctrl -i -c "$dlg"
e2e_wait 50 eval '[[ -z $(e2e_find_window 設定) ]]' || fail "the settings dialog did not close"
sleep 0.5

# 終了 ends the program with exit code 0, and the icon goes with it.
open_tray_menu || e2e_finish
choose 5
e2e_expect_exit "終了 was chosen in the tray menu"
sleep 0.3
tray_icon_window >/dev/null && fail "the icon is still in the tray after the end"
e2e_finish "the tray icon shows, and its menu hides and shows the mascot, writes and removes the autostart entry, opens the settings dialog and ends the program"
