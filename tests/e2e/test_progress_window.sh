#!/usr/bin/env bash
# The loading window of the real program: with PICLOAD=1 a window titled "PAKILO" stands
# while the pictures load and is gone once the mascot appears; with PICLOAD=0 it is never
# shown. The pictures are large, so that the load takes long enough to be seen.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_progress_window.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init || exit $?

for k in $(seq 10 39); do
    e2e_picture "$work/f$k.bmp" 1000 760 $((k * 6)) || { fail "could not make the pictures"; exit 1; }
done

# run_case PICLOAD
run_case() {
    local picload=$1
    echo "--- PICLOAD=$picload"
    rm -rf "$app" && mkdir -p "$app/sample"
    e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' "PICLOAD=$picload" LOCK=0
    e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=200 ZUREX=0 ZUREY=0
    cp "$work"/f*.bmp "$app/sample/"
    cp "$PAKILO" "$app/PAKILO"
    "$app/PAKILO" >"$work/pakilo.log" 2>&1 &
    pakilo_pid=$!
    local seen="" i
    for ((i = 0; i < 300; i++)); do
        [[ -n $(e2e_find_window Form1) ]] && break
        if [[ -z $seen ]]; then
            seen=$(e2e_find_window PAKILO)
            if [[ -n $seen && $picload == 1 ]]; then
                read -r px py pw ph <<<"$(e2e_geometry "$seen")"
                sleep 0.1  # let it paint
                e2e_shot progress_window
                # 3405 x 735 twips outside, 15 twips a pixel, less the window manager's frame.
                echo "progress window: client ${pw}x$ph at $px,$py"
                ((pw > 200 && pw <= 227 && ph > 20 && ph <= 49)) ||
                    fail "the progress window is ${pw}x$ph"
            fi
        fi
        sleep 0.05
    done
    e2e_wait_window fid Form1 200 || { fail "no Form1 window appeared"; return 1; }
    if [[ $picload == 1 ]]; then
        [[ -n $seen ]] || fail "no window titled PAKILO was seen while the pictures loaded"
    else
        [[ -z $seen ]] || fail "the loading window was shown with PICLOAD=0"
    fi
    [[ -z $(e2e_find_window PAKILO) ]] || fail "the loading window is still shown after the load"
    kill "$pakilo_pid" 2>/dev/null && wait "$pakilo_pid" 2>/dev/null
    pakilo_pid=""
}

run_case 1
run_case 0
e2e_finish "the loading window shows during the load with PICLOAD=1 only"
