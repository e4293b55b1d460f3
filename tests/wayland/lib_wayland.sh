#!/usr/bin/env bash
# Headless Wayland compositors for the tests, each with Xwayland, and what the tests need to
# look at them. Sourced by the test scripts:
#
#   source "$(dirname "$0")/lib_wayland.sh"; wl_init || exit $?
#   sway_start || exit $?        # or mutter_start, weston_start, kwin_start
#
# The compositors refuse to run as root (sway) or are meant to run as a user, so they and the
# programs under test run as an unprivileged user ($WL_UID, nobody by default) with a runtime
# folder of their own (mode 0700). The X utilities run as root against the compositor's
# Xwayland. Every process started here is stopped by its PID (and its children by theirs)
# when the script exits, also on failure or interruption. Each script gets its own runtime
# folder, Wayland socket and X display numbers, so the scripts can run side by side and next
# to the X11 end-to-end tests.
#
# After wl_init: $work is the scratch folder (readable by the user), $app the program folder
# ($app/sample the picture folder), $bin the copies of the executables under test.
# After *_start: WAYLAND_DISPLAY, DISPLAY (the Xwayland display, for the X utilities run as
# root) and, on sway, SWAYSOCK are exported (on KWin, WL_DBUS: the session bus the user's
# commands get); wl_as runs a command as the user in the session.

# The picture, INI and X geometry helpers of the X11 end-to-end tests.
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib_e2e.sh"

WL_SKIP=77
WL_UID=${WL_UID:-65534}
WL_GID=${WL_GID:-65534}

wl_log() { echo "wayland: $*" >&2; }

# wl_tools TOOL...: skip (77) when any of them is missing.
wl_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; return $WL_SKIP; }
    done
    return 0
}

wl_init() {
    wl_tools setpriv python3 convert xdotool xprop xwininfo xhost "$@" || return $?
    if [[ $(id -u) != 0 ]]; then
        # Running as a user already: that user runs everything.
        WL_UID=$(id -u) WL_GID=$(id -g)
    fi
    work=$(mktemp -d /tmp/pakilo-wl.XXXXXX) || return 1
    chmod 0755 "$work"
    runtime="$work/runtime"
    mkdir -m 0700 "$runtime"
    bin="$work/bin"
    mkdir -p "$bin"
    app="$work/app"
    mkdir -p "$app/sample"
    failures=0
    gaps=()
    wl_pids=()
    pakilo_pid="" wl_compositor_pid=""
    trap wl_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
    # The executables in the build tree may sit under a folder the user cannot enter: the
    # user gets copies.
    local v
    for v in PAKILO PERCH_TARGET QT_PROBE CAPS_PROBE VIRTUAL_POINTER; do
        [[ -n ${!v:-} && -x ${!v} ]] || continue
        cp "${!v}" "$bin/" || return 1
        # The backend loads its layer-shell module from the executable's folder.
        if [[ -f $(dirname "${!v}")/pakilo-wayland.so ]]; then
            cp "$(dirname "${!v}")/pakilo-wayland.so" "$bin/" || return 1
        fi
        printf -v "$v" '%s' "$bin/$(basename "${!v}")"
        export "${v?}"
    done
    chmod -R a+rX "$bin"
    return 0
}

# Hands the program folder to the user (the program writes its INI file there).
wl_own_app() { chown -R "$WL_UID:$WL_GID" "$app" "$runtime"; }

# wl_children PID: every descendant of PID, deepest first.
wl_descendants() {
    local c
    for c in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        wl_descendants "$c"
        echo "$c"
    done
}

# wl_kill_tree PID: TERM to the process and its descendants, KILL to whatever is left.
wl_kill_tree() {
    local pid=$1 p i
    [[ -n $pid ]] || return 0
    local all
    all=$(wl_descendants "$pid"; echo "$pid")
    # shellcheck disable=SC2086
    kill -TERM $all 2>/dev/null
    for ((i = 0; i < 30; i++)); do
        local alive=0
        for p in $all; do kill -0 "$p" 2>/dev/null && [[ $(ps -o stat= -p "$p") != Z* ]] && alive=1; done
        ((alive)) || break
        sleep 0.1
    done
    # shellcheck disable=SC2086
    kill -KILL $all 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# wl_stop_compositor PID: TERM to the compositor alone (PID or the one among its descendants:
# dbus-run-session starts mutter as its child) and a wait for it, so that it stops its Xwayland
# and removes the X display's lock file and socket itself; then whatever is left.
wl_stop_compositor() {
    local p i
    for p in "$1" $(wl_descendants "$1"); do
        case $(ps -o comm= -p "$p" 2>/dev/null) in
        sway | mutter | weston | kwin_wayland)
            kill -TERM "$p" 2>/dev/null
            for ((i = 0; i < 30; i++)); do
                [[ -d /proc/$p && $(ps -o stat= -p "$p") != Z* ]] || break
                sleep 0.1
            done
            ;;
        esac
    done
    wl_kill_tree "$1"
}

wl_cleanup() {
    local i
    wl_kill_tree "$pakilo_pid"
    # Clients first, the compositor and its X server last.
    for ((i = ${#wl_pids[@]} - 1; i >= 0; i--)); do
        if [[ ${wl_pids[i]} == "${wl_compositor_pid:-}" ]]; then
            wl_stop_compositor "${wl_pids[i]}"
        else
            wl_kill_tree "${wl_pids[i]}"
        fi
    done
    [[ -n ${work:-} ]] && rm -rf "$work"
}

# wl_as CMD...: runs CMD as the user, in the session's environment.
wl_as() {
    setpriv --reuid="$WL_UID" --regid="$WL_GID" --clear-groups \
        env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime" LANG=C.UTF-8 SHELL=/bin/sh \
        XDG_RUNTIME_DIR="$runtime" ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} \
        ${DISPLAY:+DISPLAY=$DISPLAY} ${XAUTHORITY:+XAUTHORITY=$XAUTHORITY} \
        ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} ${WL_DBUS:+DBUS_SESSION_BUS_ADDRESS=$WL_DBUS} \
        ${WL_EXTRA_ENV[@]+"${WL_EXTRA_ENV[@]}"} "$@"
}

# wl_spawn LOG CMD...: starts CMD as the user in the background; its PID in $wl_last_pid and
# on the list of what the clean-up stops.
wl_spawn() {
    local log=$1
    shift
    wl_as "$@" >"$log" 2>&1 &
    wl_last_pid=$!
    wl_pids+=("$wl_last_pid")
}

wl_x_answers() { xdpyinfo -display "$1" >/dev/null 2>&1; }

# ---------------------------------------------------------------------------------------------
# sway 1.7, headless, with Xwayland started at once (not on the first X client).

sway_start() {
    wl_tools sway swaymsg Xwayland xdpyinfo || return $?
    cat >"$work/sway.conf" <<'EOF'
xwayland force
output HEADLESS-1 resolution 1280x800 position 0 0
# The windows to perch on float where the test puts them, as on a stacking desktop.
for_window [title="^perch "] floating enable
for_window [app_id="^perch-"] floating enable
default_border none
default_floating_border none
focus_follows_mouse no
EOF
    chmod 0644 "$work/sway.conf"
    wl_own_app
    unset WAYLAND_DISPLAY DISPLAY XAUTHORITY SWAYSOCK
    WL_EXTRA_ENV=(WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman)
    wl_spawn "$work/sway.log" sway -c "$work/sway.conf"
    WL_EXTRA_ENV=()
    wl_compositor_pid=$wl_last_pid
    local sway_pid=$wl_last_pid i sock="" way=""
    for ((i = 0; i < 100; i++)); do
        sock=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n1)
        way=$(cd "$runtime" && compgen -G "wayland-*" | grep -v lock | head -n1)
        [[ -n $sock && -n $way ]] && break
        kill -0 "$sway_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z $sock || -z $way ]]; then
        wl_log "sway did not start; its log:"
        cat "$work/sway.log" >&2
        return 1
    fi
    export SWAYSOCK=$sock WAYLAND_DISPLAY=$way
    # sway hands its Xwayland display to the programs it starts.
    local display=""
    wl_as swaymsg -q exec "echo \$DISPLAY > $runtime/display" || return 1
    for ((i = 0; i < 100; i++)); do
        display=$(cat "$runtime/display" 2>/dev/null)
        [[ -n $display ]] && DISPLAY=$display wl_as xdpyinfo >/dev/null 2>&1 && break
        display=""
        sleep 0.1
    done
    if [[ -z $display ]]; then
        wl_log "sway's Xwayland did not answer; sway's log:"
        cat "$work/sway.log" >&2
        return 1
    fi
    export DISPLAY=$display
    # Xwayland lets in only the compositor's user; the X utilities here run as root.
    wl_as xhost +si:localuser:root >/dev/null || return 1
    return 0
}

# wl_let_root_in WHAT LOG: waits up to 10 s for the compositor's Xwayland on $DISPLAY to let
# root's X utilities in (it admits only the compositor's user); shows LOG when it never does.
wl_let_root_in() {
    local i
    for ((i = 0; i < 100; i++)); do
        wl_as xhost +si:localuser:root >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    wl_log "$1 did not answer; its compositor's log:"
    cat "$2" >&2
    return 1
}

# sway_tree: the layout tree as JSON.
sway_tree() { wl_as swaymsg -r -t get_tree; }

# sway_cmd COMMAND...: a sway command; fails when sway reports one.
sway_cmd() { wl_as swaymsg -q -- "$@"; }

# sway_find KEY VALUE: prints "x y w h shell focused" of the first window whose KEY (name,
# app_id, window) equals VALUE, from get_tree (its rect, the outer rectangle as sway draws it).
sway_find() {
    sway_tree | python3 -c '
import json, sys
key, value = sys.argv[1], sys.argv[2]
def walk(n):
    if n.get("type") in ("con", "floating_con") and str(n.get(key)) == value:
        r = n["rect"]
        print(r["x"], r["y"], r["width"], r["height"], n.get("shell"), int(bool(n.get("focused"))))
        sys.exit(0)
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))
sys.exit(1)' "$1" "$2"
}

# sway_focused: prints "name shell" of the focused window, or nothing.
sway_focused() {
    sway_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("focused") and n.get("type") in ("con", "floating_con"):
        print(n.get("name"), "|", n.get("shell"))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}

# sway_place CRITERIA X Y W H: a floating window placed and sized by sway.
sway_place() {
    sway_cmd "$1 floating enable, resize set $4 $5, move absolute position $2 $3"
}

# sway_shot NAME: a screenshot through the compositor (grim) to $work/NAME.png, copied into
# $E2E_SHOTS when that is set.
sway_shot() {
    wl_as grim "$runtime/$1.png" || return 1
    cp "$runtime/$1.png" "$work/$1.png"
    wl_keep_shot "$1"
}

# sway_pointer_start: a pointer for a seat that has no input devices: our virtual pointer
# (virtual_pointer.cpp, zwlr_virtual_pointer_v1), which lives until the script ends and takes
# its commands through a pipe. Started before the program, so that the program's seat has a
# pointer from the start. Skips (77) without the tool.
sway_pointer_start() {
    [[ -n ${VIRTUAL_POINTER:-} && -x $VIRTUAL_POINTER ]] || { echo "SKIP: VIRTUAL_POINTER is not set"; return $WL_SKIP; }
    mkfifo -m 0600 "$work/pointer.in" && chown "$WL_UID:$WL_GID" "$work/pointer.in" || return 1
    : >"$work/pointer.out"
    wl_spawn "$work/pointer.out" sh -c 'exec "$0" 1280 800 <"$1"' "$VIRTUAL_POINTER" "$work/pointer.in"
    exec {wl_pointer_fd}>"$work/pointer.in"
    _pointer_ready() { [[ $(head -n1 "$work/pointer.out") == ready ]]; }
    e2e_wait 50 _pointer_ready || { wl_log "the virtual pointer did not start:"; cat "$work/pointer.out" >&2; return 1; }
}

# sway_pointer COMMAND...: one command to the virtual pointer (move X Y, press|release BUTTON,
# click X Y BUTTON); returns once sway has taken it.
sway_pointer() {
    local before i
    before=$(wc -l <"$work/pointer.out")
    echo "$*" >&"$wl_pointer_fd" || return 1
    for ((i = 0; i < 50; i++)); do
        if (($(wc -l <"$work/pointer.out") > before)); then
            [[ $(tail -n1 "$work/pointer.out") == ok ]]
            return
        fi
        sleep 0.1
    done
    return 1
}

# sway_click X Y BUTTON (left, right, middle): a click through sway's own input path (not
# XTest, which Xwayland keeps to itself): the compositor gives it to the surface under the
# pointer, as a user's click. Needs sway_pointer_start.
sway_click() { sway_pointer click "$1" "$2" "$3"; }

# ---------------------------------------------------------------------------------------------
# mutter 43, nested in an Xvfb of its own, with Xwayland.

# wl_xvfb_start: an Xvfb on a free display (numbers above the X11 tests' range); sets
# $xvfb_display.
wl_xvfb_start() {
    local n i
    for ((n = 120; n < 200; n++)); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -dpi 96 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        local pid=$!
        for ((i = 0; i < 100; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            wl_x_answers ":$n" && break
            sleep 0.1
        done
        if wl_x_answers ":$n" && [[ $(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null) == "$pid" ]]; then
            wl_pids+=("$pid")
            xvfb_display=":$n"
            return 0
        fi
        wl_kill_tree "$pid"
    done
    wl_log "no Xvfb would start; its log:"
    cat "$work/xvfb.log" >&2
    return 1
}

mutter_start() {
    wl_tools mutter dbus-run-session Xvfb Xwayland xdpyinfo import || return $?
    unset WAYLAND_DISPLAY DISPLAY XAUTHORITY SWAYSOCK
    wl_xvfb_start || return 1
    wl_own_app
    local name="pakilo-wl-$$"
    # The nested window fills the Xvfb screen, so screen coordinates are the same on both.
    WL_EXTRA_ENV=(DISPLAY="$xvfb_display" MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x800)
    wl_spawn "$work/mutter.log" dbus-run-session -- mutter --nested --wayland \
        --wayland-display "$name"
    WL_EXTRA_ENV=()
    wl_compositor_pid=$wl_last_pid
    local pid=$wl_last_pid i display="" auth=""
    for ((i = 0; i < 150; i++)); do
        display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/mutter.log" | head -n1)
        auth=$(compgen -G "$runtime/.mutter-Xwaylandauth.*" | head -n1)
        if [[ -n $display && -n $auth && -S $runtime/$name ]] &&
            DISPLAY=$display XAUTHORITY=$auth wl_x_answers "$display"; then
            break
        fi
        display=""
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z $display ]]; then
        wl_log "mutter did not start with Xwayland; its log:"
        cat "$work/mutter.log" >&2
        return 1
    fi
    export WAYLAND_DISPLAY=$name DISPLAY=$display XAUTHORITY=$auth
    return 0
}

# mutter_shot NAME [X Y COLOUR]: the nested Xvfb's root, which shows what mutter draws. With
# a pixel and its colour: taken again (for up to 3 s) until that pixel shows it, since mutter
# fades new windows in.
mutter_shot() {
    local i
    for ((i = 0; i < 15; i++)); do
        import -display "$xvfb_display" -window root "$work/$1.png" || return 1
        [[ $# -lt 4 || $(e2e_pixel "$work/$1.png" "$2" "$3") == "$4" ]] && break
        sleep 0.2
    done
    wl_keep_shot "$1"
}

# mutter_foot: a maximised foot that holds the focus. mutter may keep a new window from
# taking the focus (focus stealing prevention, when the machine is slow): a click through
# mutter, at the screen's top-right where only foot is, gives it.
mutter_foot() {
    wl_spawn "$work/foot.log" foot --maximized --app-id=perch-foot --title="perch wayland" \
        --override=colors.background=202020 sleep 600
    _mutter_x_active_none() { [[ $(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *//p') == 0x0 ]]; }
    e2e_wait 30 _mutter_x_active_none && return 0
    DISPLAY=$xvfb_display xdotool mousemove 1250 60 click 1
    e2e_wait 50 _mutter_x_active_none
}

# ---------------------------------------------------------------------------------------------
# weston 10, headless, with Xwayland.

weston_start() {
    wl_tools weston Xwayland xdpyinfo || return $?
    unset WAYLAND_DISPLAY DISPLAY XAUTHORITY SWAYSOCK
    wl_own_app
    local name="pakilo-wl-$$"
    # --debug lets weston-screenshooter take screenshots, of what the pixman renderer drew
    # (the headless default draws nothing).
    wl_spawn "$work/weston.log" weston --backend=headless-backend.so --xwayland --debug --use-pixman \
        --socket="$name" --width=1280 --height=800 --idle-time=0
    wl_compositor_pid=$wl_last_pid
    local pid=$wl_last_pid i display=""
    for ((i = 0; i < 150; i++)); do
        [[ -S $runtime/$name ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [[ -S $runtime/$name ]] || { wl_log "weston did not start; its log:"; cat "$work/weston.log" >&2; return 1; }
    export WAYLAND_DISPLAY=$name
    # weston starts Xwayland on the first X client; its log names the display at once.
    for ((i = 0; i < 100; i++)); do
        display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n1)
        [[ -n $display ]] && break
        sleep 0.1
    done
    [[ -n $display ]] || { wl_log "weston has no Xwayland; its log:"; cat "$work/weston.log" >&2; return 1; }
    export DISPLAY=$display
    wl_let_root_in "weston's Xwayland" "$work/weston.log"
}

# weston_shot NAME: a screenshot through the compositor (weston-screenshooter writes it into
# the folder it runs in).
weston_shot() {
    local shot
    mkdir -p "$runtime/shot" && chown "$WL_UID:$WL_GID" "$runtime/shot"
    (cd "$runtime/shot" && wl_as timeout 10 weston-screenshooter) >/dev/null 2>&1 || return 1
    shot=$(compgen -G "$runtime/shot/*.png" | head -n1)
    [[ -n $shot ]] || return 1
    mv "$shot" "$work/$1.png"
    wl_keep_shot "$1"
}

# ---------------------------------------------------------------------------------------------
# KWin 5.27 (Plasma's compositor), nested in an Xvfb of its own, with Xwayland and a session bus.
# Nested rather than --virtual: what KWin draws (native windows too) is then on the Xvfb's root
# for a screenshot; its screenshot interface needs OpenGL compositing, which it has not here.

kwin_start() {
    wl_tools kwin_wayland dbus-run-session dbus-send Xvfb Xwayland xdpyinfo import || return $?
    unset WAYLAND_DISPLAY DISPLAY XAUTHORITY SWAYSOCK WL_DBUS
    wl_xvfb_start || return 1
    wl_own_app
    # Debian's kwin_wayland carries a file capability (CAP_SYS_RESOURCE) that a container
    # without it refuses to execute; a plain copy has none.
    cp /usr/bin/kwin_wayland "$bin/kwin_wayland" && chmod a+rx "$bin/kwin_wayland" || return 1
    # KWin starts this once its Wayland socket and Xwayland are up: it hands on the session
    # and ends (KWin stays; a process left to wait would outlive it).
    printf '%s\n' '#!/bin/sh' \
        "env > \"$runtime/session.env.new\" && mv \"$runtime/session.env.new\" \"$runtime/session.env\"" \
        >"$work/kwin-session.sh"
    chmod 0755 "$work/kwin-session.sh"
    local name="pakilo-wl-$$"
    WL_EXTRA_ENV=(DISPLAY="$xvfb_display" KWIN_COMPOSE=Q)
    wl_spawn "$work/kwin.log" dbus-run-session -- "$bin/kwin_wayland" --x11-display "$xvfb_display" \
        --xwayland --socket "$name" --width 1280 --height 800 --no-lockscreen \
        --no-global-shortcuts --no-kactivities "$work/kwin-session.sh"
    WL_EXTRA_ENV=()
    wl_compositor_pid=$wl_last_pid
    local pid=$wl_last_pid i
    for ((i = 0; i < 150; i++)); do
        [[ -s $runtime/session.env ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ ! -s $runtime/session.env ]]; then
        wl_log "kwin did not start with Xwayland; its log:"
        cat "$work/kwin.log" >&2
        return 1
    fi
    local display bus
    display=$(sed -n 's/^DISPLAY=//p' "$runtime/session.env")
    bus=$(sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p' "$runtime/session.env")
    export WAYLAND_DISPLAY=$name DISPLAY=$display WL_DBUS=$bus
    wl_let_root_in "kwin's Xwayland ($display)" "$work/kwin.log"
}

# kwin_call OBJECT METHOD ARG...: a call to KWin on its session bus (dbus-send's typed
# arguments: string:..., int32:...); prints the reply.
kwin_call() {
    local object=$1 method=$2
    shift 2
    wl_as dbus-send --session --print-reply=literal --dest=org.kde.KWin "$object" "$method" "$@"
}

# kwin_script NAME JAVASCRIPT: runs a KWin script as the test's own plugin NAME (unloaded first
# when loaded already). What it print()s shows in kwin.log as "js: ...".
kwin_script() {
    local file="$runtime/test-$1.js" id
    printf '%s\n' "$2" >"$file" && chown "$WL_UID:$WL_GID" "$file" || return 1
    kwin_call /Scripting org.kde.kwin.Scripting.unloadScript "string:$1" >/dev/null
    id=$(kwin_call /Scripting org.kde.kwin.Scripting.loadScript "string:$file" "string:$1" |
        awk '{print $2}')
    [[ $id =~ ^[0-9]+$ ]] || return 1
    kwin_call "/$id" org.kde.kwin.Script.run >/dev/null
}

# kwin_loaded PLUGIN: the script PLUGIN is loaded in KWin.
kwin_loaded() {
    [[ $(kwin_call /Scripting org.kde.kwin.Scripting.isScriptLoaded "string:$1") == *true* ]]
}

# kwin_windows: "caption|x|y|w|h|active" of every window KWin manages, one a line, as KWin
# itself has them (a script's print, read back from KWin's log).
kwin_windows() {
    local tag="windows-$RANDOM$RANDOM" i
    kwin_script "$tag" "var l = workspace.clientList();
for (var i = 0; i < l.length; ++i) { var g = l[i].frameGeometry;
  print('$tag|' + l[i].caption + '|' + g.x + '|' + g.y + '|' + g.width + '|' + g.height + '|' + (l[i] === workspace.activeClient ? 1 : 0)); }
print('$tag|end');" || return 1
    for ((i = 0; i < 30; i++)); do
        grep -q "^js: $tag|end" "$work/kwin.log" && break
        sleep 0.1
    done
    sed -n "s/^js: $tag|//p" "$work/kwin.log" | grep -v '^end$'
    kwin_call /Scripting org.kde.kwin.Scripting.unloadScript "string:$tag" >/dev/null
    rm -f "$runtime/test-$tag.js"
}

# kwin_active: the caption of KWin's active window, or nothing.
kwin_active() { kwin_windows | awk -F'|' '$6 == 1 {print $1}'; }

# kwin_place CAPTION X Y W H: the window's frame put there by KWin, and made the active one.
kwin_place() {
    local tag="place-$RANDOM$RANDOM"
    kwin_script "$tag" "var l = workspace.clientList();
for (var i = 0; i < l.length; ++i) if (l[i].caption == '$1') {
  l[i].frameGeometry = {x: $2, y: $3, width: $4, height: $5}; workspace.activeClient = l[i]; }"
}

# kwin_shot NAME [X Y COLOUR]: the nested Xvfb's root, which shows what KWin draws; with a
# pixel and its colour, taken again (for up to 3 s) until that pixel shows it.
kwin_shot() { mutter_shot "$@"; }

# ---------------------------------------------------------------------------------------------
# The program and its surroundings.

wl_keep_shot() {
    if [[ -n ${E2E_SHOTS:-} ]]; then
        mkdir -p "$E2E_SHOTS" && cp "$work/$1.png" "$E2E_SHOTS/wayland_$1.png"
    fi
}

# wl_pictures W H: the program folder with a picture set of three frames of W x H (see
# e2e_picture) at 250 ms a frame, shown in order.
wl_pictures() {
    local k
    e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0
    e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=250
    for k in 0 1 2; do
        e2e_picture "$app/sample/f$k.bmp" "$1" "$2" $((60 + k * 60)) || return 1
    done
    cp "$PAKILO" "$(dirname "$PAKILO")/pakilo-wayland.so" "$app/" || return 1
    wl_own_app
}

# wl_start_pakilo: the program as the user starts it on the Wayland session: WAYLAND_DISPLAY
# and DISPLAY set, no platform chosen (unless WL_EXTRA_ENV says so). Waits for Form1 on
# Xwayland and sets $fid; a Form1 that never shows on the X server fails.
wl_start_pakilo() {
    (
        unset QT_QPA_PLATFORM
        wl_as "$app/PAKILO" >"$work/pakilo.log" 2>&1
    ) &
    pakilo_pid=$!
    e2e_wait_window fid Form1 100 || { fail "no Form1 window appeared on Xwayland"; return 1; }
}

wl_stop_pakilo() {
    wl_kill_tree "$pakilo_pid"
    pakilo_pid="" fid=""
}

# wl_open_menu: a right click on Form1, sent to the window itself; waits for the popup menu.
# An XTest pointer motion brings the Xwayland of a compositor without pointer devices down
# (weston), and the compositor's own clicks reach no client there (sway's seat has no pointer
# capability without devices). The keys that choose an item go through XTest.
wl_open_menu() {
    xdotool click --window "$fid" 3
    e2e_wait 50 e2e_menu_is_open || { fail "no popup menu after a right click on Form1"; return 1; }
}

# wl_near COLOUR COLOUR: the two #RRGGBB colours differ by at most 2 in each channel (a
# compositor's gradient background moves by one step within a few pixels).
wl_near() {
    local a=${1#\#} b=${2#\#} i
    [[ ${#a} == 6 && ${#b} == 6 ]] || return 1
    for i in 0 2 4; do
        local d=$((16#${a:i:2} - 16#${b:i:2}))
        ((d >= -2 && d <= 2)) || return 1
    done
}

# wl_caps: what the backend makes of the session, started as the program is (see caps_probe.cpp):
# its two lines, or nothing without the probe.
wl_caps() {
    [[ -n ${CAPS_PROBE:-} ]] || return 1
    (
        unset QT_QPA_PLATFORM
        wl_as timeout 20 "$CAPS_PROBE" 2>/dev/null
    )
}

# gap WHAT: a check that fails today for a reason the tests.cmake entry names (the backend
# does not handle it yet). Counted apart from failures: see wl_finish.
gap() {
    echo "GAP: $*"
    gaps+=("$*")
}

# wl_finish SUMMARY: ends the script. Any failure: 1, with the logs. Otherwise, when checks
# marked as not working yet failed (gap) and the entry is marked WAYLAND_PENDING (the reason),
# 77 so ctest shows it as skipped with that reason; WAYLAND_STRICT=1 makes them failures.
wl_finish() {
    if ((failures)) || { ((${#gaps[@]})) && { [[ -z ${WAYLAND_PENDING:-} ]] || [[ ${WAYLAND_STRICT:-0} == 1 ]]; }; }; then
        echo "pakilo log:"
        cat "$work/pakilo.log" 2>/dev/null
        exit 1
    fi
    if ((${#gaps[@]})); then
        echo "SKIP: not working yet ($WAYLAND_PENDING): ${#gaps[@]} check(s) failed as expected"
        exit 77
    fi
    if [[ -n ${WAYLAND_PENDING:-} ]]; then
        echo "NOTE: marked as not working yet ($WAYLAND_PENDING) but every check passed: unmark it"
    fi
    echo "PASS: $*"
    exit 0
}
