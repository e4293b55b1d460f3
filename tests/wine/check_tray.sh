#!/usr/bin/env bash
# check_tray.sh PAKILO.exe wine_probe.exe WINEPREFIX   (inside an X session)
# PAKILO.exe's notification-area icon in Wine's own notification area (its "Wine System
# Tray" window, which Wine shows when the X desktop has no tray host): a right click on it
# opens its menu; 隠す and 表示 take the mascot off the screen and back,
# ログイン時に起動 makes and removes the shortcut in the Startup folder, 設定 opens the settings
# dialog and 終了 ends the program.
set -u
exe=$1 probe=$2
source "$(dirname "$0")/lib_wine.sh"
wine_session "$3" convert import xdotool xwininfo wmctrl
mkdir "$dir/prog"
cp "$exe" "$dir/prog/PAKILO.exe"
cd "$dir/prog" || exit 1
convert -size 40x30 xc:white -fill "rgb(70,40,200)" -draw "ellipse 20,15 18,10 0,360" \
    BMP3:frame1.bmp || exit 1
printf '[DATA]\r\nPICDIR=\\\r\nPATN=0\r\nTIME=200\r\nZUREX=0\r\nZUREY=0\r\n' >PAKILO.ini

say() { echo "$@"; }
shots=${PAKILO_E2E_SHOTS:-/tmp}
mkdir -p "$shots"

# The mapped override-redirect window that a menu is (openbox keeps a 1 x 1 one of its own).
menu_window() {
    local id info
    for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        grep -q 'Override Redirect State: yes' <<<"$info" || continue
        grep -q 'Map State: IsViewable' <<<"$info" || continue
        awk '/Width:/{w=$2} /Height:/{h=$2} END{exit !(w > 20 && h > 20)}' <<<"$info" || continue
        echo "$id"
        return 0
    done
    return 1
}
# Opens the icon's menu with a right click and clicks its n-th item. The menu's window has no
# keyboard focus under Wine (its owner is a window that is never shown), so the item is
# reached by the mouse: five items of one height and three separators of 8 pixels, in the
# order 隠す, ログイン時に起動, -, 設定, -, バージョン情報, -, 終了.
choose() {
    local menu="" mx my mw mh row y
    xdotool mousemove "$tx" "$ty" click 3
    wait_for 30 eval 'menu=$(menu_window)' || { bad "no menu after a right click on the icon"; return 1; }
    sleep 0.5
    [[ -n ${2:-} ]] && { import -window root "$dir/$2.png"; cp "$dir/$2.png" "$shots/$2.png"; }
    read -r mx my mw mh < <(xwininfo -id "$menu" | awk '/Absolute upper-left X/{x=$4}
        /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
    row=$(((mh - 2 - 3 * 8) / 5))
    local before=(0 0 0 1 2 3)  # separators above item n
    y=$((my + 1 + ($1 - 1) * row + ${before[$1]} * 8 + row / 2))
    xdotool mousemove $((mx + mw / 2)) "$y" sleep 0.3 click 1
    wait_for 30 eval '! menu_window >/dev/null'
    sleep 1
}
mascot_shown() { [[ -n $(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null) ]]; }

wine PAKILO.exe &
pakilo=$!
pids+=($pakilo)
wait_for 300 eval '[[ -n $(xdotool search --onlyvisible --name "^Form1\$" 2>/dev/null) ]]' ||
    { bad "the mascot did not come up"; exit 1; }
# Without a tray host of the X desktop, Wine's notification area is a window of its own.
wait_for 100 eval '[[ -n $(xdotool search --onlyvisible --name "^Wine System Tray\$" 2>/dev/null) ]]' ||
    { echo "skip: Wine shows no notification area"; exit 77; }
tray=$(xdotool search --onlyvisible --name '^Wine System Tray$' | head -n1)
read -r ix iy iw ih < <(xwininfo -id "$tray" | awk '/Absolute upper-left X/{x=$4}
    /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
# The first icon stands at the window's left.
tx=$((ix + ih / 2)) ty=$((iy + ih / 2))
sleep 3  # past the start, when the program hands the foreground back
import -window root "$dir/tray.png"
cp "$dir/tray.png" "$shots/wine_tray_icon.png"
colours=$(convert "$dir/tray.png" -crop "${ih}x$ih+$ix+$iy" -format %k info:)
((colours > 4)) && say "ok   the icon shows in Wine's notification area ($colours colours)" ||
    bad "the notification area's first icon shows $colours colours"

choose 1 wine_tray_menu
wait_for 30 eval '! mascot_shown' && say "ok   隠す takes the mascot off the screen" ||
    bad "the mascot is still on the screen after 隠す"
choose 1
wait_for 30 mascot_shown && say "ok   表示 brings it back" || bad "the mascot did not come back"

startup=$(find "$WINEPREFIX/drive_c/users" -ipath '*Start Menu/Programs/Startup' -type d | head -n1)
choose 2
link=$(find "$WINEPREFIX/drive_c/users" -iname PAKILO.lnk -ipath '*Startup*' | head -n1)
[[ -n $link ]] && say "ok   ログイン時に起動 made ${link#"$WINEPREFIX"/}" ||
    bad "no PAKILO.lnk in the Startup folder (${startup:-none found})"
# The shortcut names this program folder's executable (its path is kept in UTF-16 too).
if [[ -n $link ]]; then
    { strings -el "$link"; strings "$link"; } | grep -q 'prog\\PAKILO\.exe' &&
        say "ok   the shortcut starts prog\\PAKILO.exe" || bad "the shortcut names no prog\\PAKILO.exe"
fi
choose 2 wine_tray_menu_ticked
[[ -z $(find "$WINEPREFIX/drive_c/users" -iname PAKILO.lnk -ipath '*Startup*') ]] &&
    say "ok   the second ログイン時に起動 removed it" || bad "PAKILO.lnk is still there"

choose 3
if wait_for 50 eval '[[ -n $(xdotool search --onlyvisible --name "^設定\$" 2>/dev/null) ]]'; then
    say "ok   設定 opened the settings dialog"
    dlg=$(xdotool search --onlyvisible --name '^設定$' | head -n1)
    import -window root "$dir/settings.png"
    cp "$dir/settings.png" "$shots/wine_tray_settings.png"
    wmctrl -i -c "$dlg"
    wait_for 50 eval '[[ -z $(xdotool search --onlyvisible --name "^設定\$" 2>/dev/null) ]]' ||
        bad "the settings dialog did not close"
    sleep 1
else
    bad "no settings dialog after 設定"
fi

choose 5
if wait_for 100 eval '! kill -0 $pakilo 2>/dev/null'; then
    say "ok   終了 ended the program"
else
    bad "the program still runs after 終了"
fi
exit $fail
