#!/usr/bin/env bash
# 配布グループを作る on a hostile program folder: a picture named ..\..\..\evil.bmp ("\" is an
# ordinary character of a Linux file name), 配布(pic) already a symbolic link to another
# folder, and PAKILO.ini a symbolic link to the user's own file. The build refuses the
# linked group folder by name and, once the link is gone, builds the group without the
# climbing name; no file outside the group folder changes, and the edited setting reaches
# the linked INI through its link, which stays a link.
# Usage (inside an X session with a window manager, see xsession.sh):
#   PAKILO=... PERCH_TARGET=... QT_PROBE=... [E2E_SHOTS=DIR] test_hostile_build.sh
set -u
# shellcheck source=tests/e2e/lib_e2e.sh
source "$(dirname "$0")/lib_e2e.sh"
e2e_init sha1sum || exit $?

# One level deeper than usual, so that three ".." from the picture folder land in $work.
app="$work/x/app"
mkdir -p "$app/pic" "$work/elsewhere" "$work/dotfiles"
e2e_ini "$work/dotfiles/PAKILO.ini" 'PICDIR=\pic\' PICLOAD=0 LOCK=0 VERINF=
ln -s "$work/dotfiles/PAKILO.ini" "$app/PAKILO.ini"
e2e_ini "$app/pic/PAKILO.ini" PATN=0 TIME=200 ZUREX=0 ZUREY=0
for k in 0 1; do
    e2e_picture "$app/pic/f$k.bmp" 72 72 $((80 + k * 80)) || { fail "no pictures"; exit 1; }
done
e2e_picture "$work/evil.bmp" 40 40 250
cp "$work/evil.bmp" "$app/pic/..\\..\\..\\evil.bmp"
printf 'MZ' >"$app/PAKILO.exe"
ln -s "$work/elsewhere" "$app/配布(pic)"

# Every file outside the group folders, with its checksum (a link by its target).
outside() {
    (cd "$work" && find . -path "./x/app/配布*" -prune -o \( -type f -o -type l \) -print |
        LC_ALL=C sort | while read -r f; do
            if [[ -L $f ]]; then echo "$f -> $(readlink "$f")"; else echo "$f $(sha1sum <"$f" | cut -c1-40)"; fi
        done)
}
# The user's INI is meant to change through its link; everything else outside must not.
# The test's own files (screenshots, the log, the program's copy) do not count.
outside_but_ini() {
    outside | grep -v -e '^\./dotfiles/PAKILO.ini ' -e '^\./[^/]*\.png ' -e '^\./pakilo.log ' \
        -e '^\./x/app/PAKILO '
}
before=$(outside_but_ini)

e2e_start_pakilo || exit 1
sleep 1
read -r _ _ mw mh <<<"$(e2e_geometry "$fid")"
((mw == 72 && mh == 72)) || fail "the mascot is ${mw}x$mh, not one of the set's own 72 x 72 frames"

# open_dialog: 設定 from the popup menu; sets $dlg, $dx, $dy.
open_dialog() {
    e2e_open_menu || return 1
    xdotool key Down Return
    e2e_wait_window dlg 設定 50 || { fail "no settings dialog"; return 1; }
    sleep 0.5
    read -r dx dy _ _ <<<"$(e2e_geometry "$dlg")"
}
# build: presses 配布グループを作る (Command3 in Frame4, (120, 2880) + (120, 840) twips,
# 3015 x 375) and prints the message box's screenshot name; the box is closed with Return.
build() {
    xdotool mousemove $((dx + 8 + 8 + 100)) $((dy + 192 + 56 + 12)) click 1
    local box
    e2e_wait_window box PAKILO 50 || { fail "no message box after 配布グループを作る"; return 1; }
    sleep 0.3
    e2e_shot "$1"
    xdotool windowactivate --sync "$box" key Return 2>/dev/null
    e2e_wait 30 eval '[[ -z $(e2e_find_window PAKILO) ]]'
}

open_dialog || e2e_finish
# VERINF (Text3 in Frame4 at (1200, 1560) twips, 2535 x 270): an edit that the build saves.
xdotool mousemove $((dx + 8 + 80 + 80)) $((dy + 192 + 104 + 9)) click 1
xdotool type hostile
sleep 0.3
build hostile_build_refused || e2e_finish
[[ -z $(ls -A "$work/elsewhere") ]] || fail "the build wrote into the linked folder: $(ls -A "$work/elsewhere")"
[[ -L "$app/配布(pic)" ]] || fail "配布(pic) is no longer the user's link"

# With the link gone the group is built, without the climbing name.
rm "$app/配布(pic)"
build hostile_build_done || e2e_finish
for f in "配布(pic)/PAKILO_R.exe" "配布(pic)/PAKILO_R.ini" "配布(pic)/pic/f0.bmp" \
    "配布(pic)/pic/f1.bmp" "配布(pic)/pic/PAKILO_R.ini"; do
    [[ -f $app/$f ]] || fail "the group lacks $f"
done
find "$app/配布(pic)" -name '*evil*' | grep -q . && fail "the group holds the climbing name"
[[ -e $work/x/evil.bmp ]] && fail "the build wrote evil.bmp outside the program folder"
after=$(outside_but_ini)
[[ $after == "$before" ]] || fail "files outside the group folder changed: $(diff <(echo "$before") <(echo "$after"))"

# The save went through the user's link.
[[ -L $app/PAKILO.ini ]] || fail "PAKILO.ini is no longer a link"
ini=$(iconv -f CP932 -t UTF-8 <"$work/dotfiles/PAKILO.ini" | tr -d '\r')
grep -qx 'VERINF=hostile' <<<"$ini" || fail "the linked INI does not hold VERINF=hostile: $ini"
grep -qx 'VERINF=hostile' <(tr -d '\r' <"$app/配布(pic)/PAKILO_R.ini") ||
    fail "the group's PAKILO_R.ini is not the saved INI"
kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO is no longer running"
e2e_finish "the linked group folder was refused, the climbing name left out, nothing outside changed, the linked INI updated through its link"
