#!/usr/bin/env bash
# The about box of the real program: "バージョン情報" in the popup menu opens it, its inner
# area ends at the version text's label when VERINF is set and at the credit line when it is
# not, the texts are drawn where their labels lie, and Enter (its default button "OK")
# closes it while the mascot goes on.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_about_box.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init || exit $?

# ink PNG X Y W H: how many pixels of that screen area are dark (text), not the grey face.
ink() {
    convert "$1" -crop "${4}x$5+$2+$3" +repage -colorspace Gray -threshold 50% \
        -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}

# run_case VERINF INNER_HEIGHT_PX NAME: 1455 twips with VERINF, 1185 without, at 15 a pixel.
run_case() {
    local verinf=$1 want_h=$2 name=$3
    echo "--- VERINF='$verinf'"
    rm -rf "$app" && mkdir -p "$app/sample"
    e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0 LOCK=0 "VERINF=$verinf"
    e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=200 ZUREX=0 ZUREY=0
    e2e_picture "$app/sample/f0.bmp" 96 80 || { fail "could not make the picture"; return 1; }
    e2e_target 450 420 400 300 || return 1
    e2e_start_pakilo || return 1
    sleep 0.5
    e2e_open_menu || return 1
    xdotool key Down Down Return  # バージョン情報
    local box
    e2e_wait_window box バージョン情報 50 || { fail "no window titled バージョン情報"; return 1; }
    sleep 0.5
    local bx by bw bh
    read -r bx by bw bh <<<"$(e2e_geometry "$box")"
    echo "about box: client ${bw}x$bh at $bx,$by"
    ((bh == want_h)) || fail "the about box's inner area is $bh px high, not $want_h"
    e2e_shot "$name"
    local shot="$work/$name.png"
    # Label3 "PAKILO" at (840, 120) 2175 x 285 twips; Label1, the credit line, at (120, 960)
    # 3735 x 225; Label4 (VERINF) at (360, 1200) 3255 x 255; "OK" at (3075, 120) 795 x 345.
    (($(ink "$shot" $((bx + 56)) $((by + 8)) 145 19) > 20)) || fail "no text where PAKILO belongs"
    (($(ink "$shot" $((bx + 8)) $((by + 64)) 249 15) > 20)) || fail "no credit line"
    (($(ink "$shot" $((bx + 205)) $((by + 8)) 53 23) > 5)) || fail "no OK button text"
    if [[ -n $verinf ]]; then
        (($(ink "$shot" $((bx + 24)) $((by + 80)) 217 17) > 20)) || fail "VERINF is not shown"
    fi
    xdotool windowactivate --sync "$box" key Return
    e2e_wait 50 eval '[[ -z $(e2e_find_window バージョン情報) ]]' || fail "Enter did not close the about box"
    kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO ended with the about box"
    kill "$pakilo_pid" 2>/dev/null && wait "$pakilo_pid" 2>/dev/null
    pakilo_pid=""
    e2e_stop_target
}

run_case "試作版 0.9 テスト" 97 about_box
run_case "" 79 about_box_no_verinf
e2e_finish "the about box opens from the menu, fits its last label and closes with Enter"
