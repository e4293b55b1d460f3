#!/usr/bin/env bash
# Shared steps of the end-to-end scripts, sourced by them inside an X session (xsession.sh):
# a throw-away program folder, a window to perch on, the real program, and what the X
# utilities say about their windows. Everything started here is stopped by its PID in
# e2e_cleanup, which the EXIT trap runs.
#
#   source "$(dirname "$0")/lib_e2e.sh"; e2e_init || exit $?
#
# After e2e_init: $work is the scratch folder, $app the program folder ($app/sample the
# picture folder), fail() counts a failure, e2e_finish ends the script with the verdict.

# The session's own helpers too (xsession_x_held: what the X server holds for a program).
# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

e2e_tools() {
    local tool
    for tool in convert import xdotool xprop xwininfo "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; return 77; }
    done
    return 0
}

e2e_init() {
    e2e_tools "$@" || return $?
    work=$(mktemp -d /tmp/pakilo-e2e.XXXXXX) || return 1
    app="$work/app"
    mkdir -p "$app/sample"
    failures=0
    e2e_pids=()
    pakilo_pid="" target_pid="" fid="" tid=""
    trap e2e_cleanup EXIT
    return 0
}

e2e_cleanup() {
    local p
    for p in "${e2e_pids[@]}" $pakilo_pid $target_pid; do
        kill "$p" 2>/dev/null && wait "$p" 2>/dev/null
    done
    [[ -n ${work:-} ]] && rm -rf "$work"
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Ends the script: 0 when nothing failed, else 1 with the program's output.
e2e_finish() {
    if ((failures)); then
        echo "pakilo log:"
        cat "$work/pakilo.log" 2>/dev/null
        exit 1
    fi
    echo "PASS: $*"
    exit 0
}

# Waits up to $1 tenths of a second for the command after it to succeed.
e2e_wait() {
    local tenths=$1 i
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# e2e_picture FILE W H [SHADE]: a disc (hard-edged: no blend of the key colour) on a green background (the top-left pixel's colour is
# the transparent one) with a white square inside, as a BMP.
e2e_picture() {
    local file=$1 w=$2 h=$3 shade=${4:-100}
    convert -size "${w}x$h" xc:'#00ff00' +antialias -fill "rgb($shade,40,200)" \
        -draw "ellipse $((w / 2)),$((h / 2)) $((w / 2 - 1)),$((h / 2 - 1)) 0,360" \
        -fill white -draw "rectangle $((w / 4)),$((h / 4)) $((w / 2)),$((h / 2))" \
        "BMP3:$file"
}

# e2e_ini FILE KEY=VALUE...: an INI file of section DATA as the program keeps them, in code
# page 932 with CRLF line ends.
e2e_ini() {
    local file=$1 kv
    shift
    { printf '[DATA]\r\n'; for kv in "$@"; do printf '%s\r\n' "$kv"; done; } |
        iconv -f UTF-8 -t CP932 >"$file"
}

# e2e_target X Y W H [TITLE]: starts perch_target ($PERCH_TARGET) and sets $tid.
e2e_target() {
    local i
    : >"$work/target.id"
    "$PERCH_TARGET" --title "${5:-perch here}" --x "$1" --y "$2" --width "$3" --height "$4" \
        >"$work/target.id" &
    target_pid=$!
    tid=""
    for ((i = 0; i < 100; i++)); do
        tid=$(head -n1 "$work/target.id" 2>/dev/null)
        [[ -n $tid ]] && break
        sleep 0.1
    done
    [[ $tid =~ ^0x[0-9a-f]+$ ]] || { fail "perch_target printed no window id"; return 1; }
}

e2e_stop_target() {
    [[ -n $target_pid ]] && kill "$target_pid" 2>/dev/null && wait "$target_pid" 2>/dev/null
    target_pid="" tid=""
}

# Finds the first visible window whose title is exactly $1; prints its id.
e2e_find_window() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}

# e2e_wait_window VAR TITLE [TENTHS]: waits for a visible window of that title, id into VAR.
e2e_wait_window() {
    local -n out=$1
    local i
    out=""
    for ((i = 0; i < ${3:-100}; i++)); do
        out=$(e2e_find_window "$2")
        [[ -n $out ]] && return 0
        sleep 0.1
    done
    return 1
}

# e2e_start_pakilo: copies $PAKILO into the program folder, starts it and waits for Form1.
e2e_start_pakilo() {
    cp "$PAKILO" "$app/PAKILO"
    "$app/PAKILO" >"$work/pakilo.log" 2>&1 &
    pakilo_pid=$!
    e2e_wait_window fid Form1 || { fail "no Form1 window appeared"; return 1; }
}

# Prints "x y w h": the client's absolute position and size. Never asks with an empty id:
# xwininfo would wait for a click.
e2e_geometry() {
    [[ -n $1 ]] || return 1
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{if (w != "") print x, y, w, h; else exit 1}'
}

# Prints "x y" of a window's outer corner, frame included (as the user sees the window).
e2e_outer_corner() {
    local x y ext l t
    read -r x y _ _ <<<"$(e2e_geometry "$1")" || return 1
    ext=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')
    IFS=', ' read -r l _ t _ <<<"$ext"
    [[ -n $l && -n $t ]] || return 1
    echo "$((x - l)) $((y - t))"
}

# Prints "x y w h" of the current desktop's _NET_WORKAREA.
e2e_work_area() {
    local d
    d=$(xprop -root _NET_CURRENT_DESKTOP | sed -n 's/.*= *//p')
    xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d ' ' | tr ',' '\n' |
        awk -v d="${d:-0}" 'NR > d * 4 && NR <= d * 4 + 4' | paste -sd' '
}

# e2e_pixel PNG X Y: the colour of one pixel as #RRGGBB.
e2e_pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'
}

# e2e_shot NAME: a screenshot of the whole screen to $work/NAME.png, and a copy into
# $E2E_SHOTS when that is set (the screenshots are for people to look at).
e2e_shot() {
    import -window root "$work/$1.png" || return 1
    if [[ -n ${E2E_SHOTS:-} ]]; then
        mkdir -p "$E2E_SHOTS" && cp "$work/$1.png" "$E2E_SHOTS/$1.png"
    fi
}

# e2e_opaque_point ID: prints "x y", screen coordinates of a pixel inside the window's
# outline (the middle of its largest SHAPE rectangle), so that a click lands on the mascot.
e2e_opaque_point() {
    local x y
    read -r x y _ _ <<<"$(e2e_geometry "$1")" || return 1
    "$QT_PROBE" shape "$1" | awk -v x="$x" -v y="$y" '
        { a = ($3 - $1) * ($4 - $2); if (a > best) { best = a; cx = int(($1 + $3) / 2); cy = int(($2 + $4) / 2) } }
        END { if (best > 0) print x + cx, y + cy; else exit 1 }'
}

# e2e_open_menu: a right click on the mascot; waits until a popup menu is mapped.
e2e_open_menu() {
    local at
    at=$(e2e_opaque_point "$fid") || { fail "Form1 has no outline to click on"; return 1; }
    # shellcheck disable=SC2086
    e2e_open_menu_at $at "the mascot"
}

# e2e_open_menu_at X Y WHAT: a right click at (X, Y), on WHAT; waits until a popup menu is
# mapped.
e2e_open_menu_at() {
    xdotool mousemove "$1" "$2" click 3
    e2e_wait 50 e2e_menu_is_open || { fail "no popup menu after a right click on $3 at $1 $2"; return 1; }
}

# e2e_expect_exit WHAT: the program ends within 5 s with exit code 0, after WHAT was done.
e2e_expect_exit() {
    local i rc
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pakilo_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pakilo_pid" 2>/dev/null; then
        fail "PAKILO still runs 5 s after $1"
        return 1
    fi
    wait "$pakilo_pid"
    rc=$?
    pakilo_pid=""
    ((rc == 0)) || { fail "PAKILO ended with exit code $rc after $1"; return 1; }
}

# A popup menu is a mapped override-redirect window.
e2e_menu_is_open() { [[ -n $(e2e_menu_window) ]]; }

# Prints the id of a mapped override-redirect child of the root other than the mascot
# (override-redirect too, $fid): the popup menu.
e2e_menu_window() {
    local id
    local info
    for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
        [[ -n ${fid:-} ]] && (($(printf '%d' "$id") == $(printf '%d' "$fid"))) && continue
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        grep -q 'Override Redirect State: yes' <<<"$info" || continue
        grep -q 'Map State: IsViewable' <<<"$info" || continue
        # Openbox keeps a 1 x 1 override-redirect window of its own mapped off the screen.
        awk '/Width:/{w=$2} /Height:/{h=$2} END{exit !(w > 1 && h > 1)}' <<<"$info" || continue
        echo "$id"
        return 0
    done
    return 1
}
