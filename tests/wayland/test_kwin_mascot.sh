#!/usr/bin/env bash
# The real program on KWin (Plasma's compositor, nested in an Xvfb, with Xwayland and a session
# bus), started as a user starts it on a Wayland session (qt6-wayland installed, WAYLAND_DISPLAY
# and DISPLAY set, no Qt platform chosen), one case per run:
#
#   perch_x11       it stands on the top-left corner of KWin's active X11 window (xterm), learnt
#                   from the script it loads into KWin; when it ends, the script is unloaded and
#                   its file removed
#   perch_wayland   it stands on the top-left corner of KWin's active native window
#                   (weston-terminal), which only KWin can tell; follows it when it moves; the
#                   window keeps the focus at start; a report forged by another program on the
#                   bus is refused; with the window minimized (none active) it stands
#                   bottom-left of the work area
#   dialog_wayland  when the about box closes the foreground goes back to the native window,
#                   through a script of ours (a synthetic Alt+Tab stays inside Xwayland)
#
# Usage: PAKILO=... CAPS_PROBE=... test_kwin_mascot.sh CASE
set -u
# shellcheck source=tests/wayland/lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
case=${1:?usage: test_kwin_mascot.sh CASE}
wl_init xterm weston-terminal || exit $?
[[ -n ${PAKILO:-} ]] || { echo "SKIP: PAKILO is not set"; exit 77; }
kwin_start || exit $?
wl_pictures 64 64 || { fail "could not make the pictures"; wl_finish; }

# kwin_has CAPTION: KWin manages a window of that caption.
kwin_has() { kwin_windows | grep -q "^$1|"; }

# kwin_is_active CAPTION: it is KWin's active window.
kwin_is_active() { [[ $(kwin_active) == "$1" ]]; }

# kwin_rect CAPTION: "left top right bottom" of its frame as KWin has it (a terminal keeps its
# height to whole lines).
kwin_rect() { kwin_windows | awk -F'|' -v c="$1" '$1 == c {print $2, $3, $2 + $4, $3 + $5; exit}'; }

# x11_window TITLE X Y W H: a dark blue xterm (neither the picture's white nor the black
# around it) placed by KWin, active.
x11_window() {
    wl_spawn "$work/xterm.log" xterm -T "$1" -bg "#203060" -fg white -geometry 40x10
    e2e_wait 100 kwin_has "$1" || { fail "the xterm '$1' never showed"; return 1; }
    kwin_place "$1" "$2" "$3" "$4" "$5"
    e2e_wait 30 kwin_is_active "$1" || { fail "KWin did not activate '$1': $(kwin_windows | paste -sd' ')"; return 1; }
}

# wayland_window X Y W H: a weston-terminal (a native client drawing its own frame) placed by
# KWin, active. (foot dies of a division by zero on KWin's nested output.)
wayland_window() {
    wl_spawn "$work/terminal.log" weston-terminal
    e2e_wait 100 kwin_has "Wayland Terminal" || { fail "weston-terminal never showed"; return 1; }
    kwin_place "Wayland Terminal" "$@"
    e2e_wait 30 kwin_is_active "Wayland Terminal" ||
        { fail "KWin did not activate weston-terminal: $(kwin_windows | paste -sd' ')"; return 1; }
}

# form1: "x y w h" of the mascot, an override-redirect window placed where the program says:
# Xwayland's root coordinates are KWin's.
form1() {
    local id
    id=$(e2e_find_window Form1)
    [[ -n $id ]] || return 1
    e2e_geometry "$id"
}

# stands_on X Y: Form1's bottom-left is (X, Y).
stands_on() {
    local fx fy fw fh
    read -r fx fy fw fh <<<"$(form1)" || return 1
    ((fx == $1 && fy + fh == $2))
}

# shows_picture NAME: a screenshot of what KWin draws, with the picture's white square (a
# quarter in from its top-left corner) where Form1 is.
shows_picture() {
    local fx fy
    read -r fx fy _ _ <<<"$(form1)"
    kwin_shot "$1" $((fx + 20)) $((fy + 20)) "#FFFFFF" || { fail "no screenshot of the Xvfb"; return 1; }
    local px
    px=$(e2e_pixel "$work/$1.png" $((fx + 20)) $((fy + 20)))
    [[ $px == "#FFFFFF" ]] || fail "at the picture's white square (${fx}+20,${fy}+20) KWin shows $px"
}

# The program's process (wl_start_pakilo's PID is the shell around it).
pakilo_process() {
    local p
    for p in "$pakilo_pid" $(wl_descendants "$pakilo_pid"); do
        [[ $(ps -o comm= -p "$p" 2>/dev/null) == PAKILO ]] && { echo "$p"; return 0; }
    done
    return 1
}

case $case in
perch_x11)
    x11_window "perch x11" 300 250 400 300 || wl_finish
    caps=$(wl_caps) || fail "the capability probe did not run"
    [[ $caps == *"windowSource=KWinScript keysReachSwitcher=0"* ]] ||
        fail "the backend does not take KWin's script on Xwayland: $caps"
    rect=$(kwin_rect "perch x11")
    [[ $rect == "300 250 "* && $caps == *"foreground=perch x11|$rect|0 0 1280 800"* ]] ||
        fail "the backend does not see the xterm active at KWin's $rect: $caps"
    wl_start_pakilo || wl_finish
    e2e_wait 30 stands_on 300 250 || fail "Form1 ($(form1)) does not stand on the xterm's corner 300,250"
    shows_picture kwin_perch_x11
    # The picture's corner is the key colour: transparent, the black desktop above the xterm
    # shows there (not the picture's green, nor a box).
    read -r fx fy _ _ <<<"$(form1)"
    corner=$(e2e_pixel "$work/kwin_perch_x11.png" $((fx + 2)) $((fy + 2)))
    [[ $corner == "#000000" ]] || fail "at the picture's transparent corner KWin shows $corner, not the desktop"
    pid=$(pakilo_process) || fail "no PAKILO process"
    kwin_loaded "pakilo-$pid" || fail "the script pakilo-$pid is not loaded in KWin"
    [[ -f $runtime/pakilo-kwin-$pid.js ]] || fail "the script's file is not in the runtime folder"
    # Ending as a session ends it (SIGTERM) takes the script out of KWin.
    kill -TERM "$pid"
    e2e_wait 50 eval '! kill -0 "$pid" 2>/dev/null' || fail "PAKILO did not end on SIGTERM"
    kwin_loaded "pakilo-$pid" && fail "the script pakilo-$pid is still loaded after the end"
    [[ -e $runtime/pakilo-kwin-$pid.js ]] && fail "the script's file is left in the runtime folder"
    wl_finish "Form1 on the xterm's corner; the script unloaded at the end"
    ;;
perch_wayland)
    wayland_window 300 250 400 300 || wl_finish
    caps=$(wl_caps) || fail "the capability probe did not run"
    [[ $caps == *"windowSource=KWinScript"* ]] || fail "the backend does not take KWin's script: $caps"
    rect=$(kwin_rect "Wayland Terminal")
    [[ $rect == "300 250 "* && $caps == *"foreground=Wayland Terminal|$rect|0 0 1280 800"* ]] ||
        fail "the backend does not see weston-terminal active at KWin's $rect: $caps"
    wl_start_pakilo || wl_finish
    e2e_wait 30 stands_on 300 250 || fail "Form1 ($(form1)) does not stand on the terminal's corner 300,250"
    shows_picture kwin_perch_wayland
    # Another program on the session bus cannot pass for KWin's script: a call of the same
    # method to the program's bus name (the one the script names) is refused and moves nothing.
    pid=$(pakilo_process) || fail "no PAKILO process"
    service=$(sed -n 's/.*var service = "\(:[0-9.]*\)".*/\1/p' "$runtime/pakilo-kwin-$pid.js")
    [[ -n $service ]] || fail "the script names no bus name of the program"
    forged=$(wl_as dbus-send --session --print-reply --dest="$service" /org/pakilo/KWinLink \
        org.pakilo.KWinLink.Active int32:0 string:"{00000000-0000-0000-0000-000000000001}" \
        int32:900 int32:100 int32:200 int32:200 string:forged 2>&1)
    [[ $forged == *AccessDenied* ]] || fail "a forged report was not refused: $forged"
    sleep 1
    stands_on 300 250 || fail "after a forged report Form1 ($(form1)) left the terminal's corner"
    [[ $(kwin_active) == "Wayland Terminal" ]] ||
        fail "after the start the active window is '$(kwin_active)', not weston-terminal"
    # KWin moves it: the script tells, the mascot follows.
    kwin_place "Wayland Terminal" 500 350 400 300
    e2e_wait 30 stands_on 500 350 || fail "Form1 ($(form1)) did not follow the terminal to 500,350"
    shows_picture kwin_perch_wayland_moved
    # Minimized, no window is active: the bottom-left of the work area (the whole output here).
    kwin_script minimize "var l = workspace.clientList();
for (var i = 0; i < l.length; ++i) if (l[i].caption == 'Wayland Terminal') l[i].minimized = true;"
    e2e_wait 30 stands_on 0 800 || fail "with the terminal minimized Form1 ($(form1)) is not at 0,800"
    wl_finish "Form1 on weston-terminal's corner, after it, and bottom-left without it"
    ;;
dialog_wayland)
    wayland_window 300 250 400 300 || wl_finish
    wl_start_pakilo || wl_finish
    e2e_wait 30 stands_on 300 250 || fail "Form1 ($(form1)) does not stand on the terminal's corner"
    pid=$(pakilo_process) || fail "no PAKILO process"
    wl_open_menu || wl_finish
    xdotool key Down Down Return # バージョン情報
    e2e_wait_window box バージョン情報 50 || { fail "no window titled バージョン情報 from the menu"; wl_finish; }
    e2e_wait 30 kwin_is_active バージョン情報 ||
        fail "the about box is not KWin's active window ($(kwin_active))"
    # KWin draws a new window a moment after it is mapped: the screenshot waits for the box's
    # middle to be drawn over the black desktop.
    read -r bx by bw bh <<<"$(e2e_geometry "$box")"
    for ((i = 0; i < 15; i++)); do
        kwin_shot kwin_about
        [[ -n ${bw:-} && $(e2e_pixel "$work/kwin_about.png" $((bx + bw / 2)) $((by + bh / 2))) != "#000000" ]] && break
        sleep 0.2
    done
    # Closed as its title bar's button would close it.
    kwin_script close "var l = workspace.clientList();
for (var i = 0; i < l.length; ++i) if (l[i].caption == 'バージョン情報') l[i].closeWindow();"
    e2e_wait 50 eval '[[ -z $(e2e_find_window バージョン情報) ]]' || fail "the about box did not close"
    e2e_wait 20 kwin_is_active "Wayland Terminal" ||
        fail "after the about box closed the active window is '$(kwin_active)', not weston-terminal"
    # The hand-back was ours (KWin might have chosen the terminal by itself).
    e2e_wait 20 kwin_loaded "pakilo-$pid-activate" || fail "no hand-back script was loaded into KWin"
    kwin_shot kwin_after_about
    wl_finish "the foreground goes back to weston-terminal through KWin's script after the about box"
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac
