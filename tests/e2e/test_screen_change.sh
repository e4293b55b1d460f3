#!/usr/bin/env bash
# The mascot's resting place (bottom-left of the work area, when no window is active to perch
# on) follows screen changes: a smaller mode, the output switched off, and each time the
# mode restored. After every change the mascot stands on the new floor within a second and
# a half, without any other window event to wake it.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_screen_change.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init xrandr xdpyinfo || exit $?

e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0
e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=100 ZUREX=0 ZUREY=0
e2e_picture "$app/sample/f0.bmp" 64 64 || { fail "no picture"; exit 1; }
output=$(xrandr | awk '/ connected/ {print $1; exit}')
full=$(xrandr | awk '/\*/ {print $1; exit}')
[[ -n $output && -n $full ]] || { echo "SKIP: no RandR output to change"; exit 77; }
xrandr --newmode 1024x600 0 1024 0 0 0 600 0 0 0 2>/dev/null
xrandr --addmode "$output" 1024x600 2>/dev/null || { echo "SKIP: the server takes no new mode"; exit 77; }

e2e_start_pakilo || exit 1
sleep 1

# The mascot's top should be the floor of the work area less its height.
resting() {
    local floor y h
    read -r _ y _ h <<<"$(e2e_geometry "$fid")" || return 1
    read -r _ wy _ wh <<<"$(e2e_work_area)"
    floor=$((wy + wh))
    ((y == floor - h))
}
check() {
    e2e_wait 15 resting || {
        read -r _ y _ h <<<"$(e2e_geometry "$fid")"
        fail "after $1 the mascot stands at y $y (height $h), not on the floor $(e2e_work_area)"
    }
    e2e_shot "screen_change_$2"
}

check "start" start
while read -r what how; do
    # shellcheck disable=SC2086
    xrandr --output "$output" $how 2>/dev/null
    check "$what" "${what// /_}"
done <<EOT
a_smaller_mode --mode 1024x600
the_mode_restored --mode $full
the_output_off --off
the_output_on --mode $full
a_quick_switch --mode 1024x600
EOT
xrandr --output "$output" --mode "$full" 2>/dev/null
check "the quick switch restored" quick_restored
kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO is no longer running"
e2e_finish "the resting place followed every screen change"
