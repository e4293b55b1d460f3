#!/usr/bin/env bash
# check_dialogs.sh PAKILO.exe wine_probe.exe WINEPREFIX DPI   (inside an X session)
# The Windows build's windows as the user meets them at DPI (the prefix's LogPixels, put
# back to 96 afterwards): the progress window, the popup menu, the settings dialog, the about
# box and the folder picker. Each dialog stands centred on the screen, asks the window
# manager for a title bar and a close button only, and Alt+F4 closes that dialog alone: the
# mascot goes on. Every window is left as a screenshot in $PAKILO_E2E_SHOTS.
set -u
exe=$1 probe=$2 dpi=$4
source "$(dirname "$0")/lib_wine.sh"
wine_session "$3" convert import xdotool xprop xwininfo xdpyinfo
shots=${PAKILO_E2E_SHOTS:-/tmp}
mkdir -p "$shots"
set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wineserver -w
}
trap 'wineserver -k 2>/dev/null; set_dpi 96; _wine_cleanup' EXIT
set_dpi "$dpi"

find_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
read -r sw sh <<<"$(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')"
shot() { import -window root "$shots/wine_$1_${dpi}dpi.png"; }

# check_dialog TITLE NAME: centred as Windows sees it, the right hints; a screenshot.
check_dialog() {
    local title=$1 name=$2 l t r b xid
    read -r l t r b <<<"$(probe rect "$title")"
    [[ -n ${b:-} ]] || { bad "$name: no window titled $title"; return 1; }
    echo "$name: outer $((r - l))x$((b - t)) at $l,$t"
    local dx=$((l + r - sw)) dy=$((t + b - sh))
    ((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
        bad "$name is not centred: $l $t $r $b on ${sw}x$sh"
    shot "$name"
    xid=$(find_window "$title")
    [[ -n $xid ]] || { bad "$name: no X window"; return 1; }
    # Functions and decorations given (3); move and close (0x24); border, title, menu (0x1a).
    local hints
    hints=$(xprop -id "$xid" _MOTIF_WM_HINTS | sed -n 's/.*= *//p')
    [[ $hints == "0x3, 0x24, 0x1a, 0x0, 0x0" ]] || bad "$name: _MOTIF_WM_HINTS are '$hints'"
    local actions
    actions=$(xprop -id "$xid" _NET_WM_ALLOWED_ACTIONS)
    [[ $actions != *MAXIMIZE* && $actions != *RESIZE* ]] ||
        bad "$name can be maximised or resized: $actions"
}

# alt_f4 TITLE NAME: Alt+F4 on the dialog closes it and nothing else.
alt_f4() {
    local title=$1 name=$2 xid
    xid=$(find_window "$title")
    [[ -n $xid ]] && xdotool windowactivate --sync "$xid" 2>/dev/null
    sleep 0.5
    xdotool key alt+F4
    wait_for 50 eval '[[ -z $(find_window "$title") ]]' || bad "Alt+F4 left $name open"
    sleep 1
    kill -0 "$pakilo" 2>/dev/null || { bad "Alt+F4 on $name ended the program"; return 1; }
    [[ -n $(probe rect Form1) ]] || bad "the mascot is gone after Alt+F4 on $name"
    echo "ok   Alt+F4 closed $name only"
}

# Ends every Wine process of the check and starts the window to perch on anew: a program
# started within a moment of the last one's end shows no window.
new_session() {
    wineserver -k 2>/dev/null
    wait 2>/dev/null
    pids=()
    sleep 2
    wine "$probe" target 300 200 400 300 PerchTarget &
    pids+=($!)
    wait_for 300 eval '[[ $(probe foreground) == PerchTarget ]]' || { bad "no target window"; exit 1; }
}

mkdir -p "$dir/prog/pic"
cp "$exe" "$dir/prog/PAKILO.exe"
cd "$dir/prog" || exit 1
new_session

# --- the progress window during a long load, then the dialogs over a small mascot.
# Large discs as GIF files: slow to scan, small on the disk.
for k in $(seq 10 39); do
    convert -size 1600x1200 xc:white +antialias -fill "rgb($((k * 4)),40,200)" \
        -draw "ellipse 800,600 790,590 0,360" GIF:"pic/f$k.gif" || exit 1
done
printf '[DATA]\r\nPICDIR=\\pic\\\r\nPICLOAD=1\r\nLOCK=0\r\nVERINF=test 0.9\r\n' >PAKILO.ini
printf '[DATA]\r\nPATN=0\r\nTIME=200\r\nZUREX=0\r\nZUREY=0\r\n' >pic/PAKILO.ini
wine PAKILO.exe &
pakilo=$!
pids+=($pakilo)
if wait_for 300 eval '[[ -n $(find_window PAKILO) ]]'; then
    sleep 1
    check_dialog PAKILO progress_window
    xid=$(find_window PAKILO)
    xdotool windowactivate --sync "$xid" 2>/dev/null
    sleep 0.3
    xdotool key alt+F4
    wait_for 50 eval '[[ -z $(find_window PAKILO) ]]' || bad "Alt+F4 left the progress window open"
    sleep 1
    kill -0 "$pakilo" 2>/dev/null && echo "ok   Alt+F4 closed the progress window only" ||
        bad "Alt+F4 on the progress window ended the program"
else
    bad "no progress window"
fi
new_session
rm -f pic/*.gif
convert -size 60x50 xc:white -fill "rgb(90,40,200)" -draw "ellipse 30,25 28,23 0,360" BMP3:pic/f0.bmp
printf '[DATA]\r\nPICDIR=\\pic\\\r\nPICLOAD=0\r\nLOCK=0\r\nVERINF=test 0.9\r\n' >PAKILO.ini
wine PAKILO.exe &
pakilo=$!
pids+=($pakilo)
perched() {
    read -r ml mt mr mb <<<"$(probe rect Form1)"
    [[ -n ${mb:-} && $((mr - ml)) == 60 ]]
}
wait_for 300 perched || bad "the mascot did not come up"
open_menu() {
    read -r ml mt mr mb <<<"$(probe rect Form1)"
    xdotool mousemove $(((ml + mr) / 2)) $(((mt + mb) / 2)) click 3
    sleep 1
}
open_menu
shot menu
xdotool key Down Return  # 設定
if wait_for 100 eval '[[ -n $(find_window 設定) ]]'; then
    sleep 1
    check_dialog 設定 settings_dialog
    alt_f4 設定 "the settings dialog"
else
    bad "no settings dialog"
fi
open_menu
xdotool key Down Down Return  # バージョン情報
if wait_for 100 eval '[[ -n $(find_window バージョン情報) ]]'; then
    sleep 1
    check_dialog バージョン情報 about_box
    alt_f4 バージョン情報 "the about box"
else
    bad "no about box"
fi
new_session

# --- the folder picker, for an empty picture folder.
rm -f pic/*.bmp pic/*.gif
wine PAKILO.exe &
pakilo=$!
pids+=($pakilo)
if wait_for 300 eval '[[ -n $(find_window PAKILO) ]]'; then
    xdotool windowactivate --sync "$(find_window PAKILO)" 2>/dev/null
    xdotool key Return
    sleep 3
    shot folder_picker
else
    bad "no message box for the empty folder"
fi
exit $fail
