#!/usr/bin/env bash
# The real program on sway, started as a user starts it on a Wayland session (qt6-wayland
# installed, WAYLAND_DISPLAY and DISPLAY set, no Qt platform chosen), one case per run:
#
#   start          it runs through Xwayland: Form1 is an X11 window, and grim shows the picture;
#                  a platform the user chose (QT_QPA_PLATFORM=wayland) is kept
#   focus          the window focused before it started keeps the keyboard focus
#   perch_x11      it stands on the top-left corner of a focused X11 window (xterm)
#   perch_wayland  it stands on the top-left corner of a focused native window (foot), which
#                  the backend learns from sway's IPC
#   outline        around the picture the desktop shows (no black box), and a click on a
#                  transparent pixel reaches the window below
#   dialog         the settings dialog is whole and leaves the mascot in sight, and when it
#                  closes the focus goes back to the window the user was in
#   dialog_wayland when the about box closes the focus goes back to a native window (foot)
#
# Usage: PAKILO=... test_sway_mascot.sh CASE
set -u
# shellcheck source=tests/wayland/lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
case=${1:?usage: test_sway_mascot.sh CASE}
wl_init xterm foot grim || exit $?
[[ -n ${PAKILO:-} ]] || { echo "SKIP: PAKILO is not set"; exit 77; }
sway_start || exit $?
wl_pictures 64 64 || { fail "could not make the pictures"; wl_finish; }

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

# form1: "x y w h shell focused" of the mascot. It is override-redirect on X, which sway
# keeps out of its tree (an unmanaged Xwayland surface, placed where the program says and
# never focused): then Xwayland tells its place, the root's coordinates being sway's.
form1() {
    sway_find name Form1 && return 0
    local id
    id=$(e2e_find_window Form1)
    [[ -n $id ]] || return 1
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' || return 1
    echo "$(e2e_geometry "$id") xwayland 0"
}

# perches X Y: Form1's bottom-left stands on (X, Y) within two ticks.
stands_on() {
    local fx fy fw fh
    read -r fx fy fw fh _ <<<"$(form1)" || return 1
    ((fx == $1 && fy + fh == $2))
}

case $case in
start)
    wl_start_pakilo || wl_finish
    read -r fx fy fw fh shell _ <<<"$(form1)"
    [[ ${shell:-} == xwayland || ${shell:-} == unmanaged ]] ||
        fail "Form1 is a ${shell:-missing} window to sway, not an Xwayland one"
    sleep 0.6
    sway_shot sway_start || fail "grim took no screenshot"
    if [[ -n ${fw:-} && -s $work/sway_start.png ]]; then
        # The white square of the picture, a quarter in from its top-left corner.
        px=$(e2e_pixel "$work/sway_start.png" $((fx + 20)) $((fy + 20)))
        [[ $px == "#FFFFFF" ]] || fail "at the picture's white square (${fx}+20,${fy}+20) grim shows $px"
    fi
    kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO is no longer running"
    wl_stop_pakilo
    # A platform the user chose is left alone: with QT_QPA_PLATFORM=wayland it is a native
    # window (not one of ours to perch: the choice is the user's).
    ( wl_as env QT_QPA_PLATFORM=wayland "$app/PAKILO" >"$work/pakilo-wayland.log" 2>&1 ) &
    pakilo_pid=$!
    e2e_wait 100 eval '[[ $(form1 | cut -d" " -f5) == xdg_shell ]]' ||
        fail "with QT_QPA_PLATFORM=wayland Form1 is not a native window: $(form1)"
    [[ -z $(e2e_find_window Form1) ]] || fail "with QT_QPA_PLATFORM=wayland Form1 is on Xwayland"
    wl_finish "Form1 ${fw:-?}x${fh:-?} on Xwayland at ${fx:-?},${fy:-?}; a native window when the user asks"
    ;;
focus)
    x11_window "perch x11" 300 250 400 300 || wl_finish
    wl_start_pakilo || wl_finish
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
    caps=$(wl_caps) || fail "the capability probe did not run"
    [[ $caps == *"foreground=perch x11|300 250 700 550|"* ]] ||
        fail "the backend does not see the xterm focused at 300,250 (400 x 300): $caps"
    wl_start_pakilo || wl_finish
    e2e_wait 30 stands_on 300 250 || gap "Form1 ($(form1)) does not stand on the xterm's corner 300,250"
    sway_shot sway_perch_x11
    wl_finish "Form1 on the xterm's corner"
    ;;
perch_wayland)
    wayland_window perch-foot 300 250 400 300 || wl_finish
    # The backend learns the native window's place from sway's IPC.
    caps=$(wl_caps) || fail "the capability probe did not run"
    [[ $caps == *"windowSource=SwayIpc keysReachSwitcher=0"* ]] ||
        fail "the backend does not read sway's IPC on Xwayland: $caps"
    [[ $caps == *"foreground=perch-foot|300 250 700 550|0 0 1280 800"* ]] ||
        fail "the backend does not see foot focused at 300,250 (400 x 300): $caps"
    wl_start_pakilo || wl_finish
    e2e_wait 30 stands_on 300 250 || gap "Form1 ($(form1)) does not stand on foot's corner 300,250"
    sway_shot sway_perch_wayland
    wl_finish "Form1 on foot's corner"
    ;;
outline)
    # A white X11 window fills the desktop behind everything; a native window elsewhere holds
    # the focus while the click is made.
    wl_spawn "$work/xterm-backdrop.log" xterm -T backdrop -bg white -geometry 40x10
    e2e_wait 100 sway_find name backdrop >/dev/null || fail "the backdrop never showed"
    wayland_window perch-foot 900 600 300 150 || wl_finish
    wl_start_pakilo || wl_finish
    sleep 1
    # The clicks themselves reach sway: one on the bare backdrop focuses it.
    sway_click 100 700 button1 || fail "sway would not click"
    e2e_wait 20 eval '[[ $(sway_focused) == "backdrop | xwayland" ]]' ||
        fail "a click on the backdrop did not focus it ($(sway_focused))"
    sway_cmd '[app_id="^perch-foot$"] focus'
    read -r fx fy fw fh _ <<<"$(form1)"
    sway_shot sway_outline || fail "grim took no screenshot"
    # The picture's corner is the key colour: transparent, the backdrop must show there.
    corner=$(e2e_pixel "$work/sway_outline.png" $((fx + 2)) $((fy + 2)))
    inside=$(e2e_pixel "$work/sway_outline.png" $((fx + 20)) $((fy + 20)))
    beside=$(e2e_pixel "$work/sway_outline.png" $((fx - 3)) $((fy + 2)))
    [[ $inside == "#FFFFFF" ]] || fail "the picture's white square is $inside on the screen"
    [[ $beside == "#FFFFFF" ]] || fail "beside the mascot the screen shows $beside, not the white backdrop"
    [[ $corner == "#FFFFFF" ]] || gap "around the picture the screen shows $corner, not the white window behind"
    sway_click $((fx + 2)) $((fy + 2)) button1 || fail "sway would not click"
    sleep 0.3
    now=$(sway_focused)
    [[ $now == "backdrop | xwayland" ]] || gap "a click on a transparent pixel went to '$now', not the window behind"
    wl_finish "the backdrop shows and takes the click around the picture"
    ;;
dialog)
    # A black xterm: the picture's white square cannot be mistaken for it.
    x11_window "perch x11" 300 250 400 300 black || wl_finish
    wl_start_pakilo || wl_finish
    sleep 0.5
    wl_open_menu || wl_finish
    xdotool key Down Return # 設定
    e2e_wait_window dlg 設定 50 || { fail "no window titled 設定 after choosing 設定"; wl_finish; }
    sleep 0.5
    read -r _ _ dw dh <<<"$(e2e_geometry "$dlg")"
    # On an X11 desktop its client area is 271 x 366 (4065 x 5490 twips at 15 a pixel).
    [[ "$dw $dh" == "271 366" ]] || fail "the settings dialog is ${dw}x$dh, not 271x366"
    sway_shot sway_settings || fail "grim took no screenshot"
    read -r fx fy _ _ <<<"$(form1)"
    px=$(e2e_pixel "$work/sway_settings.png" $((fx + 20)) $((fy + 20)))
    [[ $px == "#FFFFFF" ]] || gap "with the dialog open the picture's white square shows $px: the dialog covers the mascot"
    sway_cmd "[title=\"^設定\$\"] kill" || fail "sway would not close the dialog"
    e2e_wait 50 eval '[[ -z $(e2e_find_window 設定) ]]' || fail "the dialog did not close"
    e2e_wait 20 eval '[[ $(sway_focused) == "perch x11 | xwayland" ]]' ||
        gap "after the dialog closed the focus is on '$(sway_focused)', not on the xterm"
    wl_finish "the settings dialog is whole, leaves the mascot in sight and hands the focus back"
    ;;
dialog_wayland)
    # The window the user was in is a native one: only sway's IPC can name it and focus it.
    wayland_window perch-foot 300 250 400 300 || wl_finish
    wl_start_pakilo || wl_finish
    sleep 0.5
    wl_open_menu || wl_finish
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
