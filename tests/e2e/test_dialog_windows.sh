#!/usr/bin/env bash
# The program's windows as the user meets them, at the session's dpi (XSESSION_DPI): the
# progress window, the popup menu, the settings dialog, the about box and the folder picker.
# Each dialog stands centred on the screen with its frame, asks the window manager for a
# title bar and a close button only (no resizing, minimising or maximising), comes back
# when the manager minimises it all the same, and Alt+F4 closes that dialog alone: the
# mascot goes on. Every window is left as a screenshot in $E2E_SHOTS, named with the dpi.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_dialog_windows.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init xrdb || exit $?
dpi=${XSESSION_DPI:-96}
# Desktops that scale set Xft.dpi; the program must follow the server's dpi without it too,
# so the 120 dpi run has none.
[[ -z $(xrdb -query 2>/dev/null | grep -i '^Xft.dpi') ]] || fail "the session already sets Xft.dpi"

read -r sw sh <<<"$(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')"

# extents ID: "left right top bottom" of the window manager's frame.
extents() { xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ','; }

# check_dialog ID NAME [quick]: centred, the right hints, minimising undone (not when quick:
# the progress window lasts only as long as its load); a screenshot.
check_dialog() {
    local id=$1 name=$2 quick=${3:-} x y w h l r t b hints actions
    e2e_wait 30 eval '[[ -n $(extents "$id") ]]' || { fail "$name: never framed"; return 1; }
    # What the window asks for and what the manager allows, first: the progress window
    # lasts only as long as its load.
    hints=$(xprop -id "$id" _MOTIF_WM_HINTS | sed -n 's/.*= *//p')
    actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
    [[ -n $quick ]] || sleep 0.5  # let the window settle and paint
    read -r x y w h <<<"$(e2e_geometry "$id")"
    read -r l r t b <<<"$(extents "$id")"
    [[ -n ${h:-} && -n ${b:-} ]] || { fail "$name went away while it was checked"; return 1; }
    e2e_shot "${name}_${dpi}dpi"
    local ox=$((x - l)) oy=$((y - t)) ow=$((w + l + r)) oh=$((h + t + b))
    echo "$name: outer ${ow}x$oh at $ox,$oy (inner ${w}x$h, frame $l $r $t $b)"
    local dx=$((2 * ox + ow - sw)) dy=$((2 * oy + oh - sh))
    ((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
        fail "$name is not centred: outer ${ow}x$oh at $ox,$oy on ${sw}x$sh"
    # _MOTIF_WM_HINTS: functions and decorations given (3); move and close (0x24); border,
    # title and window menu (0x1a).
    [[ $hints == "0x3, 0x24, 0x1a, 0x0, 0x0" ]] || fail "$name: _MOTIF_WM_HINTS are '$hints'"
    [[ $actions == *_NET_WM_ACTION_CLOSE* ]] || fail "$name cannot be closed: $actions"
    [[ $actions != *MAXIMIZE* && $actions != *RESIZE* ]] ||
        fail "$name can be maximised or resized: $actions"
    [[ -n $quick ]] && return 0
    # Openbox offers minimising to every framed window whatever it asks for.
    xdotool windowminimize "$id"
    local state
    for ((i = 0; i < 20; i++)); do
        sleep 0.1
        state=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/.*Map State: //p')
        [[ $state == IsViewable ]] && break
    done
    [[ -n $state ]] || fail "$name went away while it was checked"
    [[ -z $state || $state == IsViewable ]] || fail "$name stays minimised ($state)"
}

# alt_f4 ID NAME TITLE: Alt+F4 on the dialog closes it and nothing else.
alt_f4() {
    local id=$1 name=$2 title=$3
    xdotool windowactivate --sync "$id" 2>/dev/null
    sleep 0.3
    xdotool key alt+F4
    e2e_wait 50 eval '[[ -z $(e2e_find_window "$title") ]]' || fail "Alt+F4 left $name open"
    sleep 0.5
    kill -0 "$pakilo_pid" 2>/dev/null || { fail "Alt+F4 on $name ended the program"; return 1; }
    [[ -n $(e2e_find_window Form1) ]] || fail "the mascot is gone after Alt+F4 on $name"
}

# --- the progress window, during a load long enough for its checks
e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=1 LOCK=0 "VERINF=試作版 0.9 テスト"
e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=200 ZUREX=0 ZUREY=0
# Large discs as GIF files: slow to scan, small on the disk, all of them within the
# program's memory budget for a set (256 MB of pixels).
for k in $(seq 10 59); do
    convert -size 1100x1100 xc:'#00ff00' +antialias -fill "rgb($((k * 4)),40,200)" \
        -draw "ellipse 550,550 549,549 0,360" "GIF:$app/sample/f$k.gif" ||
        { fail "could not make the pictures"; exit 1; }
done
cp "$PAKILO" "$app/PAKILO"
"$app/PAKILO" >"$work/pakilo.log" 2>&1 &
pakilo_pid=$!
progress=""
e2e_wait_window progress PAKILO 300 || fail "no progress window"
if [[ -n $progress ]]; then
    check_dialog "$progress" progress_window quick
    xdotool windowactivate --sync "$progress" 2>/dev/null
    xdotool key alt+F4
    e2e_wait 30 eval '[[ -z $(e2e_find_window PAKILO) ]]' || fail "Alt+F4 left the progress window open"
    sleep 0.5
    kill -0 "$pakilo_pid" 2>/dev/null || fail "Alt+F4 on the progress window ended the program"
    [[ -z $(e2e_find_window PAKILO) ]] || fail "the progress window came back during the load"
fi
kill "$pakilo_pid" 2>/dev/null && wait "$pakilo_pid" 2>/dev/null

# --- the menu, the settings dialog and the about box, over a small mascot
rm -f "$app"/sample/*.gif
e2e_picture "$app/sample/f0.bmp" 96 80 || { fail "could not make the picture"; exit 1; }
e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0 LOCK=0 "VERINF=試作版 0.9 テスト"
"$app/PAKILO" >"$work/pakilo.log" 2>&1 &
pakilo_pid=$!
e2e_wait_window fid Form1 100 || { fail "no Form1 window appeared"; e2e_finish; }
e2e_target 450 430 400 300 || e2e_finish
sleep 1

e2e_open_menu && {
    sleep 0.3
    e2e_shot "menu_${dpi}dpi"
    xdotool key Down Return  # 設定
    e2e_wait_window dialog 設定 50 || fail "no settings dialog"
    if [[ -n $dialog ]]; then
        check_dialog "$dialog" settings_dialog
        alt_f4 "$dialog" "the settings dialog" 設定
    fi
}
sleep 1
e2e_open_menu && {
    xdotool key Down Down Return  # バージョン情報
    e2e_wait_window about バージョン情報 50 || fail "no about box"
    if [[ -n $about ]]; then
        check_dialog "$about" about_box
        alt_f4 "$about" "the about box" バージョン情報
    fi
}
kill "$pakilo_pid" 2>/dev/null && wait "$pakilo_pid" 2>/dev/null
pakilo_pid=""
e2e_stop_target

# --- the folder picker: the picture folder is empty, the message box asks for another, and
# the picker opens with the program folder selected (it holds a picture): OK at once takes it.
rm -rf "$app" && mkdir -p "$app/sample" "$app/pic"
e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0 LOCK=0
e2e_picture "$app/f0.bmp" 64 48 || fail "could not make the picture"
cp "$PAKILO" "$app/PAKILO"
"$app/PAKILO" >"$work/pakilo.log" 2>&1 &
pakilo_pid=$!
e2e_wait_window box PAKILO 100 || fail "no message box for the empty folder"
if [[ -n $box ]]; then
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key Return
    picker=""
    # Qt's own picker, in Japanese.
    e2e_wait_window picker ディレクトリの検索 100
    if [[ -z $picker ]]; then
        fail "no folder picker titled ディレクトリの検索"
    else
        sleep 1
        e2e_shot "folder_picker_${dpi}dpi"
        xdotool windowactivate --sync "$picker" 2>/dev/null
        xdotool key Return
        e2e_wait_window fid Form1 100 || fail "OK in the picker did not give the program folder back"
        tr -d '\r' <"$app/PAKILO.ini" | grep -qx 'PICDIR=\\' ||
            fail "PAKILO.ini holds '$(tr -d '\r' <"$app/PAKILO.ini" | tr '\n' ' ')'"
    fi
fi
e2e_finish "every window is centred, fixed, closes alone with Alt+F4 and is on the screen at $dpi dpi"
