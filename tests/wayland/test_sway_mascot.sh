#!/usr/bin/env bash
# The real program on sway, started as a user starts it on a Wayland session (qt6-wayland
# installed, WAYLAND_DISPLAY and DISPLAY set, no Qt platform chosen), one case per run:
#
#   start          Qt runs through Xwayland; the mascot is a layer-shell surface (not an X
#                  window), grim shows the picture; a platform the user chose
#                  (QT_QPA_PLATFORM=wayland) is kept
#   focus          the window focused before it started keeps the keyboard focus
#   perch_x11      it stands on the top-left corner of a focused X11 window (xterm)
#   perch_wayland  it stands on the top-left corner of a focused native window (foot), which
#                  the backend learns from sway's IPC
#   outline        around the picture the desktop shows (no black box), a click on a
#                  transparent pixel reaches the window below, one on the picture the mascot
#   dialog         the settings dialog is whole and leaves the mascot in sight, and when it
#                  closes the focus goes back to the window the user was in
#   dialog_wayland when the about box closes the focus goes back to a native window (foot)
#   workspace      it stays on the screen on another workspace and perches on its window
#   outputs        on a second output it perches on a window there, and comes back to the first
#   reload         after the settings dialog switches to another picture folder, the mascot
#                  shows the new pictures at their size, and nothing of the old ones stays
#
# With MODE x11 the mascot is the X11 window through Xwayland instead (PAKILO_MASCOT_WINDOW=x11):
# an override-redirect window, which sway stacks above every managed one.
#
# The clicks go through sway's seat from our virtual pointer (sway_pointer_start); sway
# headless has no input device of its own.
#
# Usage: PAKILO=... test_sway_mascot.sh CASE [layer|x11]
set -u
# shellcheck source=tests/wayland/lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
case=${1:?usage: test_sway_mascot.sh CASE [layer|x11]}
mode=${2:-layer}
[[ $mode == layer || $mode == x11 ]] || { echo "unknown mode $mode" >&2; exit 2; }
wl_init xterm foot grim || exit $?
[[ -n ${PAKILO:-} ]] || { echo "SKIP: PAKILO is not set"; exit 77; }
sway_start || exit $?
sway_pointer_start || exit $?
wl_pictures 64 64 || { fail "could not make the pictures"; wl_finish; }
# The X11 window is asked for; the layer surface is what the program picks by itself.
mode_env=()
[[ $mode == x11 ]] && mode_env=(PAKILO_MASCOT_WINDOW=x11)

# x11_window TITLE X Y W H [BG]: a floating xterm placed by sway, focused.
x11_window() {
    wl_spawn "$work/xterm-$1.log" xterm -T "$1" -bg "${6:-white}" -fg black -geometry 40x10
    e2e_wait 100 sway_find name "$1" >/dev/null || { fail "the xterm '$1' never showed"; return 1; }
    sway_place "[title=\"^$1\$\"]" "$2" "$3" "$4" "$5" && sway_cmd "[title=\"^$1\$\"] focus"
}

# wayland_window APP_ID X Y W H: a floating foot placed by sway, focused.
wayland_window() {
    wl_spawn "$work/foot-$1.log" foot --app-id="$1" --title="$1" \
        --override=colors.background=202020 sleep 600
    e2e_wait 100 sway_find app_id "$1" >/dev/null || { fail "foot '$1' never showed"; return 1; }
    sway_place "[app_id=\"^$1\$\"]" "$2" "$3" "$4" "$5" && sway_cmd "[app_id=\"^$1\$\"] focus"
}

# form1: "x y w h shell focused" of the mascot. As a layer surface it is in no tree a client
# can read: grim's screenshot shows where it is (find_mascot.py finds the picture's ellipse,
# which starts one pixel in from the window's top and left edges and ends at its right and
# bottom edges). As an X window it is override-redirect, which sway keeps out of its tree
# (an unmanaged Xwayland surface, placed where the program says and never focused): then
# Xwayland tells its place, the root's coordinates being sway's.
form1() {
    if [[ $mode == layer ]]; then
        wl_as grim "$runtime/probe.png" 2>/dev/null || return 1
        local l t r b
        read -r l t r b <<<"$("$(dirname "$0")/find_mascot.py" "$runtime/probe.png")" || return 1
        [[ -n $b ]] || return 1
        echo "$((l - 1)) $((t - 1)) $((r - l + 1)) $((b - t + 1)) layer 0"
        return 0
    fi
    sway_find name Form1 && return 0
    local id
    id=$(e2e_find_window Form1)
    [[ -n $id ]] || return 1
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' || return 1
    echo "$(e2e_geometry "$id") xwayland 0"
}

# start_mascot: the program as the user starts it, in the mode's window; waits until the
# mascot shows (an X window on Xwayland, or its picture on the screen).
start_mascot() {
    if [[ $mode == x11 ]]; then
        WL_EXTRA_ENV=("${mode_env[@]}")
        wl_start_pakilo
        local rc=$?
        WL_EXTRA_ENV=()
        return $rc
    fi
    (
        unset QT_QPA_PLATFORM
        wl_as "$app/PAKILO" >"$work/pakilo.log" 2>&1
    ) &
    pakilo_pid=$!
    e2e_wait 100 form1 >/dev/null || { fail "the mascot's picture never showed on the screen"; return 1; }
}

# mode_caps: the capability probe in the mode's environment.
mode_caps() {
    WL_EXTRA_ENV=(${mode_env[@]+"${mode_env[@]}"})
    wl_caps
    local rc=$?
    WL_EXTRA_ENV=()
    return $rc
}

# open_menu: a right click on the mascot's picture (its ellipse, below the white square),
# made through sway's seat as a user's; waits for the popup menu.
open_menu() {
    local fx fy
    read -r fx fy _ <<<"$(form1)"
    [[ -n ${fy:-} ]] || { fail "no mascot to click"; return 1; }
    sway_click $((fx + 32)) $((fy + 48)) right || { fail "sway would not click"; return 1; }
    e2e_wait 50 e2e_menu_is_open || { fail "no popup menu after a right click on the mascot"; return 1; }
}

# perches X Y: Form1's bottom-left stands on (X, Y) within two ticks.
stands_on() {
    local fx fy fw fh
    read -r fx fy fw fh _ <<<"$(form1)" || return 1
    ((fx == $1 && fy + fh == $2))
}

case $case in
start)
    caps=$(mode_caps) || fail "the capability probe did not run"
    start_mascot || wl_finish
    read -r fx fy fw fh shell _ <<<"$(form1)"
    if [[ $mode == layer ]]; then
        [[ $caps == *" mascotWindow=LayerShell"* ]] ||
            fail "the backend does not choose the layer-shell window on sway: $caps"
        [[ -z $(e2e_find_window Form1) ]] || fail "Form1 is also mapped on Xwayland"
    else
        [[ $caps == *" mascotWindow=WindowSystem"* ]] ||
            fail "with PAKILO_MASCOT_WINDOW=x11 the backend does not choose the X11 window: $caps"
        [[ ${shell:-} == xwayland || ${shell:-} == unmanaged ]] ||
            fail "Form1 is a ${shell:-missing} window to sway, not an Xwayland one"
    fi
    if [[ $mode == layer ]]; then
        # Its frames are shared-memory buffers kept by content: the three pictures repeating
        # at 250 ms make no new ones. Each buffer is one mapping of a "pakilo-frame" memfd:
        # the same mappings (address and inode) 2 s later are the same buffers.
        pid=""
        for p in $(wl_descendants "$pakilo_pid"); do
            [[ $(ps -o comm= -p "$p") == PAKILO ]] && pid=$p
        done
        buffers() { grep pakilo-frame "/proc/$pid/maps" 2>/dev/null | awk '{print $1, $5}' | sort; }
        sleep 1.5
        first=$(buffers)
        sleep 2
        second=$(buffers)
        count=$(grep -c . <<<"$first")
        ((count >= 3 && count <= 8)) ||
            fail "after 1.5 s the mascot holds $count frame buffers, not one for each of its 3 pictures"
        [[ $second == "$first" ]] ||
            fail "the mascot made new frame buffers while its pictures repeated: $(diff <(echo "$first") <(echo "$second") | grep -c '^[<>]') mappings changed"
    fi
    sleep 0.6
    sway_shot sway_start_$mode || fail "grim took no screenshot"
    if [[ -n ${fw:-} && -s $work/sway_start_$mode.png ]]; then
        # The white square of the picture, a quarter in from its top-left corner.
        px=$(e2e_pixel "$work/sway_start_$mode.png" $((fx + 20)) $((fy + 20)))
        [[ $px == "#FFFFFF" ]] || fail "at the picture's white square (${fx}+20,${fy}+20) grim shows $px"
    fi
    kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO is no longer running"
    wl_stop_pakilo
    # A platform the user chose is left alone: with QT_QPA_PLATFORM=wayland it is a native
    # window (not one of ours to perch: the choice is the user's).
    ( wl_as env QT_QPA_PLATFORM=wayland "$app/PAKILO" >"$work/pakilo-wayland.log" 2>&1 ) &
    pakilo_pid=$!
    e2e_wait 100 eval '[[ $(sway_find name Form1 | cut -d" " -f5) == xdg_shell ]]' ||
        fail "with QT_QPA_PLATFORM=wayland Form1 is not a native window: $(sway_find name Form1)"
    [[ -z $(e2e_find_window Form1) ]] || fail "with QT_QPA_PLATFORM=wayland Form1 is on Xwayland"
    wl_finish "the mascot ${fw:-?}x${fh:-?} as ${shell:-?} at ${fx:-?},${fy:-?} (${count:-?} frame buffers); a native window when the user asks"
    ;;
focus)
    x11_window "perch x11" 300 250 400 300 || wl_finish
    start_mascot || wl_finish
    # Soon after the start, and a few ticks later.
    for wait in 1 2; do
        sleep $wait
        now=$(sway_focused)
        [[ $now == "perch x11 | xwayland" ]] || gap "after the start (+${wait}s) the focus is on '$now', not on the xterm"
    done
    wl_finish "the xterm kept the focus"
    ;;
perch_x11)
    x11_window "perch x11" 300 250 400 300 || wl_finish
    caps=$(mode_caps) || fail "the capability probe did not run"
    [[ $caps == *"foreground=perch x11|300 250 700 550|"* ]] ||
        fail "the backend does not see the xterm focused at 300,250 (400 x 300): $caps"
    start_mascot || wl_finish
    e2e_wait 30 stands_on 300 250 || gap "Form1 ($(form1)) does not stand on the xterm's corner 300,250"
    sway_shot sway_perch_x11_$mode
    wl_finish "Form1 on the xterm's corner"
    ;;
perch_wayland)
    wayland_window perch-foot 300 250 400 300 || wl_finish
    # The backend learns the native window's place from sway's IPC.
    caps=$(mode_caps) || fail "the capability probe did not run"
    [[ $caps == *"windowSource=SwayIpc keysReachSwitcher=0"* ]] ||
        fail "the backend does not read sway's IPC on Xwayland: $caps"
    [[ $caps == *"foreground=perch-foot|300 250 700 550|0 0 1280 800"* ]] ||
        fail "the backend does not see foot focused at 300,250 (400 x 300): $caps"
    start_mascot || wl_finish
    e2e_wait 30 stands_on 300 250 || gap "Form1 ($(form1)) does not stand on foot's corner 300,250"
    sway_shot sway_perch_wayland_$mode
    wl_finish "Form1 on foot's corner"
    ;;
outline)
    # A white X11 window fills the desktop behind everything; a native window elsewhere holds
    # the focus while the clicks are made.
    wl_spawn "$work/xterm-backdrop.log" xterm -T backdrop -bg white -geometry 40x10
    e2e_wait 100 sway_find name backdrop >/dev/null || fail "the backdrop never showed"
    wayland_window perch-foot 900 600 300 150 || wl_finish
    start_mascot || wl_finish
    e2e_wait 30 stands_on 900 600 || fail "the mascot ($(form1)) does not stand on foot's corner 900,600"
    # The clicks themselves reach sway: one on the bare backdrop focuses it.
    sway_click 100 700 left || fail "sway would not click"
    e2e_wait 20 eval '[[ $(sway_focused) == "backdrop | xwayland" ]]' ||
        fail "a click on the backdrop did not focus it ($(sway_focused))"
    sway_cmd '[app_id="^perch-foot$"] focus'
    e2e_wait 30 stands_on 900 600 || fail "the mascot ($(form1)) is not back on foot's corner"
    read -r fx fy fw fh _ <<<"$(form1)"
    sway_shot sway_outline_$mode || fail "grim took no screenshot"
    shot=$work/sway_outline_$mode.png
    # The picture's corner is the key colour: transparent, the backdrop must show there.
    corner=$(e2e_pixel "$shot" $((fx + 2)) $((fy + 2)))
    inside=$(e2e_pixel "$shot" $((fx + 20)) $((fy + 20)))
    beside=$(e2e_pixel "$shot" $((fx - 3)) $((fy + 2)))
    [[ $inside == "#FFFFFF" ]] || fail "the picture's white square is $inside on the screen"
    [[ $beside == "#FFFFFF" ]] || fail "beside the mascot the screen shows $beside, not the white backdrop"
    [[ $corner == "#FFFFFF" ]] || fail "around the picture the screen shows $corner, not the white window behind"
    # A click on the picture is the mascot's: a right click opens its menu, and the focus stays.
    sway_click $((fx + 32)) $((fy + 48)) right || fail "sway would not click"
    if e2e_wait 30 e2e_menu_is_open; then
        xdotool key Escape
        e2e_wait 30 eval '! e2e_menu_is_open' || fail "the menu did not close on Escape"
    else
        gap "a right click on the picture (${fx}+32,${fy}+48) opened no menu"
    fi
    now=$(sway_focused)
    [[ $now == "perch-foot | xdg_shell" ]] || gap "after a click on the picture the focus is on '$now', not foot"
    # A click on a transparent pixel inside the mascot's box is the window's below.
    e2e_wait 30 stands_on 900 600 || fail "the mascot ($(form1)) left foot's corner"
    sway_click $((fx + 2)) $((fy + 2)) left || fail "sway would not click"
    e2e_wait 10 eval '[[ $(sway_focused) == "backdrop | xwayland" ]]' ||
        gap "a click on a transparent pixel (${fx}+2,${fy}+2) went to '$(sway_focused)', not the window behind"
    wl_finish "the backdrop shows around the picture and takes the click there; the picture takes its own"
    ;;
workspace)
    wayland_window perch-foot 300 250 400 300 || wl_finish
    start_mascot || wl_finish
    e2e_wait 30 stands_on 300 250 || fail "the mascot ($(form1)) does not stand on foot's corner 300,250"
    # An empty workspace: nothing to perch on, but the mascot is still there.
    sway_cmd "workspace 2" || fail "sway would not switch to workspace 2"
    e2e_wait 30 form1 >/dev/null || fail "on an empty workspace 2 the mascot is not on the screen"
    wayland_window perch-two 500 400 300 200 || wl_finish
    e2e_wait 30 stands_on 500 400 || fail "on workspace 2 the mascot ($(form1)) does not stand on foot's corner 500,400"
    sway_shot sway_workspace_$mode
    wl_finish "the mascot is on every workspace and perches on the window there"
    ;;
outputs)
    # A second output right of the first; the layout is then 2560 x 800.
    sway_cmd "create_output" || fail "sway would not make a second output"
    sway_cmd "output HEADLESS-2 resolution 1280x800 position 1280 0" || fail "sway would not place HEADLESS-2"
    x11_window "perch x11" 300 250 400 300 || wl_finish
    wayland_window perch-foot 1600 300 400 300 || wl_finish
    e2e_wait 30 eval '[[ $(sway_find app_id perch-foot | cut -d" " -f1,2) == "1600 300" ]]' ||
        fail "foot is not at 1600,300 on the second output: $(sway_find app_id perch-foot)"
    start_mascot || wl_finish
    e2e_wait 30 stands_on 1600 300 || fail "the mascot ($(form1)) does not stand on foot's corner 1600,300 on HEADLESS-2"
    sway_shot sway_outputs_$mode
    sway_cmd '[title="^perch x11$"] focus'
    e2e_wait 30 stands_on 300 250 || fail "back on HEADLESS-1 the mascot ($(form1)) does not stand on the xterm's corner 300,250"
    # The output the mascot is on goes away: sway moves foot to the one left, and the mascot
    # follows it there.
    sway_cmd '[app_id="^perch-foot$"] focus'
    e2e_wait 30 stands_on 1600 300 || fail "the mascot ($(form1)) is not back on foot's corner on HEADLESS-2"
    sway_cmd "output HEADLESS-2 disable" || fail "sway would not disable HEADLESS-2"
    sway_cmd '[app_id="^perch-foot$"] focus, move absolute position 700 400'
    e2e_wait 30 eval '[[ $(sway_find app_id perch-foot | cut -d" " -f1,2) == "700 400" ]]' ||
        fail "foot is not at 700,400 on HEADLESS-1: $(sway_find app_id perch-foot)"
    e2e_wait 30 stands_on 700 400 || fail "with HEADLESS-2 gone the mascot ($(form1)) does not stand on foot's corner 700,400"
    sway_shot sway_outputs_gone_$mode
    wl_finish "the mascot perches on either output, and stays when its output goes"
    ;;
reload)
    # A second picture folder whose pictures are smaller (48 x 48).
    mkdir -p "$app/other"
    e2e_ini "$app/other/PAKILO.ini" PATN=0 TIME=250
    for k in 0 1 2; do
        e2e_picture "$app/other/g$k.bmp" 48 48 $((60 + k * 60)) || fail "could not make the pictures"
    done
    wl_own_app
    x11_window "perch x11" 300 250 400 300 black || wl_finish
    start_mascot || wl_finish
    e2e_wait 30 stands_on 300 250 || fail "the mascot ($(form1)) does not stand on the xterm's corner"
    open_menu || wl_finish
    xdotool key Down Return # 設定
    e2e_wait_window dlg 設定 50 || { fail "no window titled 設定 after choosing 設定"; wl_finish; }
    sleep 0.5
    # The folder combo box: 48,224 (20 px high, 209 wide) in the dialog's inside, from its
    # twips (720, 3360) at 15 a pixel. A click on its arrow opens its list (\, \other,
    # \sample, the current one chosen); the one above is "other".
    read -r dx dy _ _ <<<"$(e2e_geometry "$dlg")"
    sway_click $((dx + 247)) $((dy + 234)) left || fail "sway would not click"
    sleep 0.5
    xdotool key Up Return
    # The mascot, now 48 x 48, perches on the focused window (the dialog or the xterm).
    _new_size() { local w h; read -r _ _ w h _ <<<"$(form1)"; [[ "$w $h" == "48 48" ]]; }
    e2e_wait 50 _new_size || fail "after the switch the mascot shows as $(form1), not 48 x 48 (an old picture left on the screen?)"
    sway_shot sway_reload_$mode
    wl_finish "the mascot shows the other folder's pictures"
    ;;
dialog)
    # A black xterm: the picture's white square cannot be mistaken for it.
    x11_window "perch x11" 300 250 400 300 black || wl_finish
    start_mascot || wl_finish
    sleep 0.5
    open_menu || wl_finish
    xdotool key Down Return # 設定
    e2e_wait_window dlg 設定 50 || { fail "no window titled 設定 after choosing 設定"; wl_finish; }
    sleep 0.5
    read -r _ _ dw dh <<<"$(e2e_geometry "$dlg")"
    # On an X11 desktop its client area is 271 x 366 (4065 x 5490 twips at 15 a pixel).
    [[ "$dw $dh" == "271 366" ]] || fail "the settings dialog is ${dw}x$dh, not 271x366"
    sway_shot sway_settings_$mode || fail "grim took no screenshot"
    read -r fx fy _ _ <<<"$(form1)"
    px=$(e2e_pixel "$work/sway_settings_$mode.png" $((fx + 20)) $((fy + 20)))
    [[ $px == "#FFFFFF" ]] || gap "with the dialog open the picture's white square shows $px: the dialog covers the mascot"
    # Back in the xterm, a left click on the mascot brings the open dialog to the front.
    sway_cmd '[title="^perch x11$"] focus' || fail "sway would not focus the xterm"
    e2e_wait 30 stands_on 300 250 || fail "the mascot ($(form1)) is not back on the xterm's corner"
    sway_click $((300 + 32)) $((250 - 16)) left || fail "sway would not click"
    e2e_wait 20 eval '[[ $(sway_focused) == "設定 | xwayland" ]]' ||
        fail "a left click on the mascot left the focus on '$(sway_focused)', not on the open dialog"
    sway_cmd "[title=\"^設定\$\"] kill" || fail "sway would not close the dialog"
    e2e_wait 50 eval '[[ -z $(e2e_find_window 設定) ]]' || fail "the dialog did not close"
    e2e_wait 20 eval '[[ $(sway_focused) == "perch x11 | xwayland" ]]' ||
        gap "after the dialog closed the focus is on '$(sway_focused)', not on the xterm"
    wl_finish "the settings dialog is whole, leaves the mascot in sight and hands the focus back"
    ;;
dialog_wayland)
    # The window the user was in is a native one: only sway's IPC can name it and focus it.
    wayland_window perch-foot 300 250 400 300 || wl_finish
    start_mascot || wl_finish
    sleep 0.5
    open_menu || wl_finish
    xdotool key Down Down Return # バージョン情報
    e2e_wait_window box バージョン情報 50 || { fail "no window titled バージョン情報 from the menu"; wl_finish; }
    sleep 0.5
    sway_cmd "[title=\"^バージョン情報\$\"] kill" || fail "sway would not close the about box"
    e2e_wait 50 eval '[[ -z $(e2e_find_window バージョン情報) ]]' || fail "the about box did not close"
    e2e_wait 20 eval '[[ $(sway_focused) == "perch-foot | xdg_shell" ]]' ||
        fail "after the about box closed the focus is on '$(sway_focused)', not on foot"
    wl_finish "the focus goes back to foot after the about box"
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac
