#!/usr/bin/env bash
# check_mascot.sh PAKILO.exe wine_probe.exe WINEPREFIX shape_rects.c   (inside an X session)
# PAKILO.exe in a program folder of its own with a few pictures, a window of ours in the
# foreground at a known place: the mascot perches on its top-left corner, its X window is
# cut to the same rectangles as its Windows region, a right click opens the menu and
# "終了" ends the process.
set -u
exe=$1 probe=$2 shape_src=$4
source "$(dirname "$0")/lib_wine.sh"
wine_session "$3" cc convert import xdotool xwininfo
cc -o "$dir/shape_rects" "$shape_src" -lxcb -lxcb-shape || { echo "skip: no xcb-shape"; exit 77; }
mkdir "$dir/prog"
cp "$exe" "$dir/prog/PAKILO.exe"
cd "$dir/prog" || exit 1
# Three frames: a disc whose top-left pixel (white) is the transparent colour.
for i in 1 2 3; do
    convert -size 40x30 xc:white -fill "rgb($((i * 70)),40,200)" \
        -draw "ellipse 20,15 18,$((6 + i * 2)) 0,360" BMP3:"frame$i.bmp" || exit 1
done

say() { echo "$@"; }

wine "$probe" target 300 200 400 300 PerchTarget &
pids+=($!)
wait_for 300 eval '[[ $(probe foreground) == PerchTarget ]]' || { bad "the target window did not come up"; exit 1; }
read -r tl tt tr tb <<<"$(probe rect PerchTarget)"
say "target (Windows side): $tl $tt $tr $tb"

# Slow ticks, so that the probes see every frame: each tick shows the next one.
printf '[DATA]\r\nPICDIR=\\\r\nPATN=0\r\nTIME=1500\r\nZUREX=0\r\nZUREY=0\r\n' >PAKILO.ini
wine PAKILO.exe &
pakilo=$!
pids+=($pakilo)

perched() {
    read -r ml mt mr mb <<<"$(probe rect Form1)"
    [[ -n ${mb:-} && $ml == "$tl" && $mb == "$tt" ]]
}
# The first tick gives the mascot its first picture's size (start-up shows the built-in
# shape); the next change of outline is the second tick.
outline() { probe region Form1 | md5sum; }
sized() {
    read -r ml mt mr mb <<<"$(probe rect Form1)"
    [[ -n ${mb:-} && $((mr - ml)) == 40 && $((mb - mt)) == 30 ]]
}
changes=0
if wait_for 600 sized; then
    changes=1
    first=$(outline)
    for ((n = 0; n < 600; n++)); do
        last=$(outline)
        if [[ $last != "$first" ]]; then
            changes=2
            break
        fi
    done
fi
# Wine reports a managed window's new place once the window manager has confirmed it, so
# the place may lag the outline a little; it must be there before the third tick.
on_corner=0
if ((changes == 2)); then
    for ((n = 0; n < 600; n++)); do
        if perched; then
            on_corner=1
            break
        fi
        [[ $(outline) != "$last" ]] && break
    done
fi
if ((changes < 2)); then
    bad "only $changes ticks seen: the frames do not advance"
elif ((on_corner)); then
    say "ok   by the second tick the mascot perches: $ml $mt $mr $mb on the corner ($tl, $tt)"
else
    bad "during the second tick's frame the mascot is at '${ml:-} ${mt:-} ${mr:-} ${mb:-}', corner ($tl, $tt)"
fi
# The target keeps the foreground: the mascot hands it back after showing itself.
[[ $(probe foreground) == PerchTarget ]] && say "ok   the target is still in the foreground" ||
    bad "foreground is '$(probe foreground)'"

xwin=$(xdotool search --name '^Form1$' 2>/dev/null | head -1)
if [[ -z $xwin ]]; then
    bad "no X window named Form1"
else
    # The frames change every tick, so the two reads are repeated until they fall within
    # one frame; a real difference stays.
    for attempt in 1 2 3 4 5; do
        region=$(probe region Form1)
        shape=$("$dir/shape_rects" "$xwin")
        [[ -n $region && $region == "$shape" ]] && break
    done
    if [[ -n $region && $region == "$shape" ]]; then
        say "ok   SHAPE rectangles equal the window region ($(wc -l <<<"$region") rectangles)"
    else
        bad "SHAPE differs from the region"
        diff <(echo "$region") <(echo "$shape") | head -20
    fi
fi

import -window root "$dir/perched.png"
mkdir -p "${PAKILO_E2E_SHOTS:-/tmp}" && cp "$dir/perched.png" "${PAKILO_E2E_SHOTS:-/tmp}/wine_mascot_perched.png"
# Inside the outline the picture shows; every frame's disc covers the picture's centre.
if [[ -n ${mb:-} ]]; then
    px=$((ml + 20)) py=$((mt + 15))
    colour=$(convert "$dir/perched.png" -format "%[pixel:p{$px,$py}]" info:)
    [[ $colour != "black" && $colour != "srgb(0,0,0)" && $colour != "white" ]] &&
        say "ok   the picture shows at ($px, $py): $colour" || bad "pixel ($px, $py) is $colour"
    # Right click on the mascot, then the menu's last item, "終了".
    xdotool mousemove "$px" "$py" click 3
    sleep 1
    import -window root "$dir/menu.png"
    cp "$dir/menu.png" "${PAKILO_E2E_SHOTS:-/tmp}/wine_mascot_menu.png"
    xdotool key Up Return
    if wait_for 100 eval '! kill -0 $pakilo 2>/dev/null'; then
        say "ok   終了 ended the program"
    else
        bad "the program still runs after 終了"
    fi
fi
exit $fail
