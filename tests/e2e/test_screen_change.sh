#!/usr/bin/env bash
# The mascot's resting place (bottom-left of the work area, when no window is active to perch
# on) follows screen changes: a smaller mode, a smaller mode on the same frame buffer, the
# output switched off, and each time the mode restored. After every change the mascot stands
# on the new floor within a second and a half, without any other window event to wake it.
#
# Each time its picture is to be seen inside its outline.
#
# First the user pokes the mascot with a left click, as people do. A mascot that the window
# manager manages becomes the active window that way, and the tick leaves an active mascot
# where it is; openbox then pulls it onto a smaller screen (9 px of it showing: y 591 on
# 1024 x 600) and nothing brings it back to 704 when the mode is restored, until another
# window becomes active.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_screen_change.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init xrandr xdpyinfo || exit $?

e2e_ini "$app/PAKILO.ini" 'PICDIR=\sample\' PICLOAD=0
e2e_ini "$app/sample/PAKILO.ini" PATN=0 TIME=100 ZUREX=0 ZUREY=0
e2e_picture "$app/sample/f0.bmp" 96 96 || { fail "no picture"; exit 1; }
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
    e2e_shot "screen_change_$2" || return
    local black
    black=$(black_inside "$work/screen_change_$2.png")
    [[ $black == 0 ]] ||
        fail "after $1 ${black:-?} pixels inside the mascot's outline show the black desktop"
}
# How many pixels inside the mascot's outline are black in screenshot $1: the picture has
# none, the desktop is black. A window that listens for no exposures draws what the screen
# edge hid or the server dropped only if it knows to.
black_inside() {
    local x y w h
    read -r x y w h <<<"$(e2e_geometry "$fid")" || return 1
    convert "$1" -crop "${w}x$h+$x+$y" +repage -depth 8 txt:- |
        awk -v rects="$("$QT_PROBE" shape "$fid" | paste -sd';')" '
            BEGIN { n = split(rects, r, ";") }
            /^[0-9]/ && /#000000/ {
                split($1, p, "[,:]")
                for (i = 1; i <= n; i++) {
                    split(r[i], b, " ")
                    if (p[1] >= b[1] && p[1] < b[3] && p[2] >= b[2] && p[2] < b[4]) { k++; break }
                }
            }
            END { print k + 0 }'
}

check "start" start
at=$(e2e_opaque_point "$fid") || fail "Form1 has no outline to click on"
# shellcheck disable=SC2086
[[ -n $at ]] && xdotool mousemove $at click 1
sleep 0.5
check "a left click on the mascot" clicked
while read -r what how; do
    # shellcheck disable=SC2086
    xrandr --output "$output" $how 2>/dev/null
    check "$what" "${what// /_}"
done <<EOT
a_smaller_mode --mode 1024x600
the_mode_restored --mode $full
a_smaller_mode_on_the_same_frame_buffer --mode 1024x600 --fb $full
the_frame_buffer_mode_restored --mode $full --fb $full
the_output_off --off
the_output_on --mode $full
a_quick_switch --mode 1024x600
EOT
xrandr --output "$output" --mode "$full" 2>/dev/null
check "the quick switch restored" quick_restored
kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO is no longer running"
e2e_finish "the resting place followed every screen change"
