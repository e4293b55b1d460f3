#!/usr/bin/env bash
# A throw-away X desktop for the tests: Xvfb on a free display with openbox managing it.
#
#   source tests/e2e/xsession.sh; xsession_start || exit $?; ...; xsession_stop
#   tests/e2e/xsession.sh run CMD [ARG...]   # CMD runs inside a fresh session; its exit code is ours
#
# xsession_start returns 77 (the ctest skip code) when Xvfb, openbox or the X utilities are not
# installed, 1 when the session could not be started. Everything started is stopped by its PID,
# also when the caller fails or is interrupted.

XSESSION_SKIP=77
XSESSION_GEOMETRY=${XSESSION_GEOMETRY:-1280x800x24}
XSESSION_DPI=${XSESSION_DPI:-96}

_xsession_xvfb_pid=""
_xsession_wm_pid=""
_xsession_dir=""

_xsession_log() { echo "xsession: $*" >&2; }

# Waits up to $1 tenths of a second for the command after it to succeed.
_xsession_wait_for() {
    local tenths=$1
    shift
    local i
    for ((i = 0; i < tenths; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

_xsession_alive() { [[ -n $1 ]] && kill -0 "$1" 2>/dev/null; }

_xsession_server_answers() {
    _xsession_alive "$_xsession_xvfb_pid" || return 2
    xdpyinfo -display ":$1" >/dev/null 2>&1
}

# The display answers, but it must be ours: a racing server may have taken the number first.
_xsession_lock_is_ours() {
    local owner
    owner=$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null) || return 1
    [[ $owner == "$_xsession_xvfb_pid" ]]
}

_xsession_wm_ready() {
    _xsession_alive "$_xsession_wm_pid" || return 2
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
        xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_ACTIVE_WINDOW'
}

_xsession_clients() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' | wc -l; }

# The window manager announces itself before it handles map requests; a window mapped in
# between is never managed. A throw-away xev window that gets managed shows it is ready.
_xsession_probe_wm() {
    command -v xev >/dev/null 2>&1 || return 0
    xev -geometry 20x20+0+0 -name xsession-probe >/dev/null 2>&1 &
    local probe=$! ok=0
    _xsession_wait_for 100 eval '(( $(_xsession_clients) > 0 ))' && ok=1
    _xsession_kill "$probe"
    _xsession_wait_for 100 eval '(( $(_xsession_clients) == 0 ))' || ok=0
    ((ok == 1))
}

_xsession_kill() {
    local pid=$1
    _xsession_alive "$pid" || return 0
    kill -TERM "$pid" 2>/dev/null
    _xsession_wait_for 30 eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

_xsession_start_server() {
    local n rc
    for ((n = ${XSESSION_FIRST_DISPLAY:-20}; n < ${XSESSION_FIRST_DISPLAY:-20} + 80; n++)); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 "$XSESSION_GEOMETRY" -dpi "$XSESSION_DPI" -nolisten tcp \
            >"$_xsession_dir/xvfb.log" 2>&1 &
        _xsession_xvfb_pid=$!
        _xsession_wait_for 100 _xsession_server_answers "$n"
        rc=$?
        if ((rc == 0)) && _xsession_lock_is_ours "$n"; then
            export DISPLAY=":$n"
            return 0
        fi
        # Lost a race for this number (or the server did not come up): clean up and move on.
        _xsession_kill "$_xsession_xvfb_pid"
        _xsession_xvfb_pid=""
    done
    _xsession_log "could not start Xvfb on any display; last log:"
    cat "$_xsession_dir/xvfb.log" >&2
    return 1
}

_xsession_on_signal() {
    xsession_stop
    exit "$1"
}

xsession_start() {
    local tool
    for tool in Xvfb openbox xdpyinfo xprop; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            _xsession_log "$tool is not installed; skipping"
            return $XSESSION_SKIP
        fi
    done
    if [[ -n $_xsession_xvfb_pid ]]; then
        _xsession_log "a session is already running on $DISPLAY"
        return 1
    fi
    _xsession_dir=$(mktemp -d /tmp/xsession.XXXXXX) || return 1
    trap xsession_stop EXIT
    trap '_xsession_on_signal 130' INT
    trap '_xsession_on_signal 143' TERM
    trap '_xsession_on_signal 129' HUP

    _xsession_start_server || { xsession_stop; return 1; }

    # Openbox reads no user configuration here, so every run gets the stock key bindings.
    mkdir -p "$_xsession_dir/config" "$_xsession_dir/cache" "$_xsession_dir/data"
    XDG_CONFIG_HOME="$_xsession_dir/config" XDG_CACHE_HOME="$_xsession_dir/cache" \
        XDG_DATA_HOME="$_xsession_dir/data" openbox --sm-disable \
        >"$_xsession_dir/openbox.log" 2>&1 &
    _xsession_wm_pid=$!
    if ! _xsession_wait_for 100 _xsession_wm_ready || ! _xsession_probe_wm; then
        _xsession_log "openbox did not take the display; its log:"
        cat "$_xsession_dir/openbox.log" >&2
        xsession_stop
        return 1
    fi
    return 0
}

# xsession_x_held PID [WINDOW] [NAME]: what the X server holds for a program (xrestop), summed
# over its connections: those xrestop knows by PID, the one that made WINDOW (its resource
# base; xrestop does not always know a client's PID, and names Qt's connection after another
# of its windows) and those whose name contains NAME. Prints "windows GCs pixmaps
# pixmap_bytes total_bytes".
xsession_x_held() {
    local base=none
    [[ -n ${2:-} ]] && base=$(printf '0x%x' $(($2 & ~0x1fffff)))
    xrestop -b -m 1 2>/dev/null | awk -v pid="$1" -v base="$base" -v name="${3:-}" '
        function bytes(v) { return substr(v, 1 + (v ~ /^~/)) }
        /^[0-9]+ - / { mine = ($0 ~ ("PID: *" pid " *\\)")) || (name != "" && index($0, name) > 0) }
        /^\tres_base/ { if ($3 == base) mine = 1 }
        mine && /^\twindows/ { w += $3 }
        mine && /^\tGCs/ { g += $3 }
        mine && /^\tpixmaps/ { p += $3 }
        mine && /^\tpixmap bytes/ { pb += bytes($4) }
        mine && /^\ttotal bytes/ { b += bytes($4) }
        END { printf "%d %d %d %d %d\n", w, g, p, pb, b }'
}

xsession_stop() {
    _xsession_kill "$_xsession_wm_pid"
    _xsession_wm_pid=""
    _xsession_kill "$_xsession_xvfb_pid"
    _xsession_xvfb_pid=""
    if [[ -n $_xsession_dir ]]; then
        rm -rf "$_xsession_dir"
        _xsession_dir=""
    fi
    trap - EXIT INT TERM HUP
    return 0
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    if [[ $1 != run || $# -lt 2 ]]; then
        echo "usage: $0 run CMD [ARG...]" >&2
        exit 2
    fi
    shift
    xsession_start
    rc=$?
    ((rc == 0)) || exit $rc
    "$@"
    rc=$?
    xsession_stop
    exit $rc
fi
