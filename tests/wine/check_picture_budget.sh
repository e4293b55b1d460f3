#!/usr/bin/env bash
# check_picture_budget.sh PAKILO.exe WINEPREFIX   (inside an X session)
# The 32-bit build with a set of 51 pictures of 4000 x 4000: the decoded pictures stay within
# their memory budget, so the first ones load and the rest are left out with one message
# box (not one per picture), the process keeps well inside its 2 GB of address space, and
# the mascot shows a picture of the set.
set -u
exe=$1
source "$(dirname "$0")/lib_wine.sh"
wine_session "$2" convert import xdotool xwininfo
mkdir "$dir/prog"
cp "$exe" "$dir/prog/PAKILO.exe"
cd "$dir/prog" || exit 1
# A square figure, whose outline is three rectangles; a GIF of two colours keeps the file small.
convert -size 4000x4000 xc:white -fill 'rgb(40,60,200)' -draw 'rectangle 500,500 3499,3499' \
    "$dir/one.gif" || exit 1
for ((i = 10; i < 61; i++)); do cp "$dir/one.gif" "f$i.gif"; done
fail=0
bad() { echo "FAIL $*"; fail=1; }

wine PAKILO.exe >"$dir/pakilo.log" 2>&1 &
pids+=($!)
boxes=0 shown=""
for ((t = 0; t < 1200; t++)); do
    box=$(xdotool search --onlyvisible --name '^PAKILO$' 2>/dev/null | head -n1)
    if [[ -n $box ]]; then
        boxes=$((boxes + 1))
        import -window root "$dir/box$boxes.png"
        [[ -n ${E2E_SHOTS:-} ]] && mkdir -p "$E2E_SHOTS" && cp "$dir/box$boxes.png" "$E2E_SHOTS/wine_budget_box$boxes.png"
        xdotool windowactivate --sync "$box" key Return 2>/dev/null
        sleep 1
        continue
    fi
    shown=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n1)
    [[ -n $shown && $boxes -gt 0 ]] && break
    sleep 0.1
done
sleep 2
box=$(xdotool search --onlyvisible --name '^PAKILO$' 2>/dev/null | head -n1)
[[ -n $box ]] && boxes=$((boxes + 1))
((boxes == 1)) || bad "$boxes message boxes during the load, not one"
[[ -n $shown ]] || bad "the mascot window did not appear"
# The largest of the processes that carry the name: Wine's loader of PAKILO.exe.
peak=0
for pid in $(pgrep -f 'PAKILO.exe'); do
    p=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    ((${p:-0} > peak)) && peak=$p
done
# Wine reserves much of the address space up front, so the peak of memory in use tells.
echo "message boxes: $boxes; PAKILO.exe peak memory in use: ${peak:-?} kB"
((peak > 0 && peak < 1200000)) || bad "the process took ${peak:-?} kB, near the 32-bit limit"
if [[ -n $shown ]]; then
    read -r w h <<<"$(xwininfo -id "$shown" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')"
    echo "mascot window: ${w}x$h"
    sleep 1
    read -r w h <<<"$(xwininfo -id "$shown" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')"
    # The screen cuts a 4000 x 4000 window to its own size; the built-in shape is 32 x 32.
    ((w > 32 && h > 32)) || bad "the mascot shows ${w}x$h, not a picture of the set"
fi
((fail == 0)) && echo "PASS the set loads within its budget with one message"
exit $fail
