#!/usr/bin/env bash
# Where the real program stands, tick by tick: on the active window's outer top-left corner
# by the second tick, shifted by the folder INI's ZUREX and ZUREY, cut on the server to the
# outline of the frame it shows; and at the bottom-left of the work area once no window is
# active any more.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... test_mascot_position.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init || exit $?

# Three frames of different widths, so that the window's width tells which one is shown and
# each tick can be seen as a change of size, and of one height: a tick moves the mascot by
# the height it has before the new frame sizes it, so only then does its bottom rest exactly
# on the corner. The built-in picture shown before the first tick is 43 x 32, which is why
# the second tick is the first that can stand exactly.
sizes=(64 72 80)
height=64

# watch_until_perched X Y: samples Form1 until its bottom-left stands on (X, Y); fails when
# a third change of frame comes first (the start-up picture, then two ticks). Leaves the
# last sample in fx fy fw fh.
watch_until_perched() {
    local want_x=$1 want_y=$2 changes=0 last="" i
    for ((i = 0; i < 300; i++)); do
        read -r fx fy fw fh <<<"$(e2e_geometry "$fid")" || { fail "Form1 is gone"; return 1; }
        if [[ "$fw $fh" != "$last" ]]; then
            changes=$((changes + 1))
            last="$fw $fh"
        fi
        ((fx == want_x && fy + fh == want_y)) && return 0
        if ((changes >= 3)); then
            fail "two ticks went by and Form1 (${fw}x$fh at $fx,$fy) does not stand on $want_x,$want_y"
            return 1
        fi
        sleep 0.03
    done
    fail "Form1 (${fw}x$fh at $fx,$fy) never stood on $want_x,$want_y"
    return 1
}

# check_outline: the server's SHAPE rectangles of Form1 are those of the frame it shows.
check_outline() {
    local i g1 g2 w
    for ((i = 0; i < 10; i++)); do
        g1=$(e2e_geometry "$fid")
        "$QT_PROBE" shape "$fid" >"$work/shape.txt" || { fail "could not read Form1's shape"; return 1; }
        g2=$(e2e_geometry "$fid")
        [[ $g1 == "$g2" ]] && break  # no tick in between
    done
    read -r _ _ w _ <<<"$g1"
    local k
    for k in 0 1 2; do
        ((sizes[k] == w)) || continue
        "$QT_PROBE" region "$app/sample/f$k.bmp" >"$work/region.txt"
        if [[ ! -s $work/shape.txt ]]; then
            fail "Form1 has an empty outline"
        elif ! cmp -s "$work/shape.txt" "$work/region.txt"; then
            fail "Form1 shows frame $k (${w}px) but its outline differs from that frame's region"
            diff "$work/shape.txt" "$work/region.txt" | head -6
        fi
        return 0
    done
    fail "Form1 is ${w}px wide, the size of none of the frames"
}

# run_case ZUREX ZUREY
run_case() {
    local zx=$1 zy=$2 k
    echo "--- ZUREX=$zx ZUREY=$zy"
    rm -rf "$app" && mkdir -p "$app/sample"
    e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0
    e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=250 "ZUREX=$zx" "ZUREY=$zy"
    for k in 0 1 2; do
        e2e_picture "$app/sample/f$k.bmp" "${sizes[k]}" "$height" $((60 + k * 60)) ||
            { fail "could not make the pictures"; return 1; }
    done

    e2e_target 300 250 400 300 || return 1
    local tx ty
    read -r tx ty <<<"$(e2e_outer_corner "$tid")" || { fail "no frame extents on the target"; return 1; }
    e2e_start_pakilo || return 1
    if watch_until_perched $((tx + zx)) $((ty + zy)); then
        echo "ok: perched at $fx,$fy (${fw}x$fh) on the corner $tx,$ty"
        check_outline
        e2e_shot "mascot_zurex${zx}_zurey$zy"
    fi

    # No window to perch on any more: the bottom-left of the work area, shifted the same way.
    e2e_stop_target
    local wx wy ww wh
    read -r wx wy ww wh <<<"$(e2e_work_area)"
    [[ -n ${wh:-} ]] || { fail "no _NET_WORKAREA"; return 1; }
    if watch_until_perched "$zx" $((wh + zy)); then
        echo "ok: with no active window at $fx,$fy (${fw}x$fh), work area $wx,$wy ${ww}x$wh"
        check_outline
    fi
    kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO is no longer running"
    kill "$pakilo_pid" 2>/dev/null && wait "$pakilo_pid" 2>/dev/null
    pakilo_pid=""
}

run_case 0 0
run_case 10 -5
e2e_finish "the mascot perches, follows ZUREX and ZUREY, and falls back to the work area"
