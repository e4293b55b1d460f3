#!/usr/bin/env bash
# The real program on a real X desktop: started from a program folder of its own with a
# picture set, the mascot perches on the active window's top-left corner, hands the foreground
# back, stays out of the task bar (an override-redirect window, which no window manager
# lists), stays above a window that comes over it, is cut to its picture's outline on the
# server and shows the picture there.
# Usage (inside an X session with a window manager, see xsession.sh):
#   test_mascot_perches.sh PAKILO PERCH_TARGET QT_PROBE [SCREENSHOT_DIR]
set -u
pakilo=$1 target=$2 probe=$3 shots=${4:-}
for tool in convert import xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/pakilo-e2e.XXXXXX)
target_pid="" pakilo_pid="" target2_pid=""
cleanup() {
    [[ -n $target2_pid ]] && kill "$target2_pid" 2>/dev/null && wait "$target2_pid" 2>/dev/null
    [[ -n $pakilo_pid ]] && kill "$pakilo_pid" 2>/dev/null && wait "$pakilo_pid" 2>/dev/null
    [[ -n $target_pid ]] && kill "$target_pid" 2>/dev/null && wait "$target_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The program folder: the executable, its INI file and a picture set of three frames, each a
# disc on a green background (the top-left pixel's colour is the transparent one) with a white
# square inside.
mkdir -p "$work/app/sample"
cp "$pakilo" "$work/app/PAKILO"
printf '[DATA]\r\nPICDIR=\\sample\\\r\n' >"$work/app/PAKILO.ini"
for i in 1 2 3; do
    convert -size 64x64 xc:'#00ff00' -fill "rgb($((i * 70)),40,200)" \
        -draw "circle 32,32 32,$((4 + i * 4))" -fill white -draw "rectangle 18,18 30,30" \
        "BMP3:$work/app/sample/f$i.bmp" || { echo "FAIL: could not make the pictures"; exit 1; }
done

"$target" --title "perch here" --x 300 --y 250 --width 400 --height 300 >"$work/target.id" &
target_pid=$!
tid=""
for ((i = 0; i < 100; i++)); do
    tid=$(head -n1 "$work/target.id" 2>/dev/null)
    [[ -n $tid ]] && break
    sleep 0.1
done
[[ $tid =~ ^0x[0-9a-f]+$ ]] || { echo "FAIL: perch_target printed no window id"; exit 1; }

"$work/app/PAKILO" >"$work/pakilo.log" 2>&1 &
pakilo_pid=$!

# xwininfo with an empty id would wait for a click forever: only ever ask with a found id.
fid=""
for ((i = 0; i < 100; i++)); do
    fid=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n1)
    [[ -n $fid ]] && break
    sleep 0.1
done
[[ -n $fid ]] || { echo "FAIL: no Form1 window appeared"; cat "$work/pakilo.log"; exit 1; }

geometry() {  # prints "x y w h" of window $1
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
# The target's frame corner, as the user sees it.
read -r tx ty _ _ <<<"$(geometry "$tid")"
ext=$(xprop -id "$tid" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')
IFS=', ' read -r el _ et _ <<<"$ext"
tx=$((tx - el)) ty=$((ty - et))

# The mascot stands on the corner: its left edge at the corner's, its bottom on the frame's top.
perched=0
for ((i = 0; i < 50; i++)); do
    read -r fx fy fw fh <<<"$(geometry "$fid")"
    if ((fx == tx && fy + fh == ty)); then perched=1; break; fi
    sleep 0.1
done
((perched)) || fail "Form1 at $fx,$fy size ${fw}x$fh does not stand on the corner $tx,$ty"

active=$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *//p')
((active == tid)) || fail "the foreground is $active, not the window the program started over ($tid)"

# No window manager sees the mascot: it is in no task bar and never takes the focus.
xwininfo -id "$fid" | grep -q 'Override Redirect State: yes' || fail "Form1 is not override-redirect"
clients=$(xprop -root _NET_CLIENT_LIST)
for id in ${clients#*#}; do
    (($(printf '%d' "${id%,}") == $(printf '%d' "$fid"))) && fail "Form1 is a managed window: $clients"
done

# stack_index ID: the place of the root's child that holds window ID, counted from the top
# (xwininfo lists the root's children topmost first).
root_id=$(xwininfo -root | awk '/Window id:/{print $4}')
stack_index() {
    local w=$1 parent
    while :; do
        parent=$(xwininfo -tree -id "$w" | awk '/Parent window id:/{print $4}')
        [[ -n $parent ]] || return 1
        (($(printf '%d' "$parent") == $(printf '%d' "$root_id"))) && break
        w=$parent
    done
    local n=0 id
    for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
        n=$((n + 1))
        (($(printf '%d' "$id") == $(printf '%d' "$w"))) && { echo "$n"; return 0; }
    done
    return 1
}

# The server's outline is exactly the outline of one of the frames (they change every tick).
"$probe" shape "$fid" >"$work/shape.txt" || fail "could not read Form1's shape"
matched=""
for i in 1 2 3; do
    "$probe" region "$work/app/sample/f$i.bmp" >"$work/region$i.txt"
    # The window may be smaller than the picture: compare the part inside the window.
    awk -v w="$fw" -v h="$fh" '{l=$1; t=$2; r=($3<w)?$3:w; b=($4<h)?$4:h;
        if (l<r && t<b) print l, t, r, b}' "$work/region$i.txt" >"$work/cut$i.txt"
    if cmp -s "$work/shape.txt" "$work/region$i.txt" || cmp -s "$work/shape.txt" "$work/cut$i.txt"; then
        matched=$i
    fi
done
[[ -s $work/shape.txt ]] || fail "Form1 has an empty outline"
[[ -n $matched ]] || { fail "Form1's outline matches none of the frames"; head -5 "$work/shape.txt"; }

# On the screen: the white square inside the picture, and the desktop (not the transparent green)
# where the outline cuts the corner away.
import -window root "$work/shot.png"
pixel() { convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }
inside=$(pixel $((fx + 24)) $((fy + 24)))
corner=$(pixel $((fx + 1)) $((fy + 1)))
[[ $inside == "#FFFFFF" ]] || fail "inside the picture the screen shows $inside, not white"
[[ $corner != "#00FF00" ]] || fail "the transparent colour shows on the screen at the corner"
[[ -n $shots ]] && mkdir -p "$shots" && cp "$work/shot.png" "$shots/mascot_perches.png"

# A window mapped where the mascot stands, which the window manager does not activate (xclock
# takes no focus, so the mascot stays where it is): the mascot stays above it, and what it
# shows is on the screen, not the clock's red face.
if command -v xclock >/dev/null; then
    xclock -bg '#ff0000' -geometry "200x200+$((fx - 20))+$((fy - 20))" >/dev/null 2>&1 &
    target2_pid=$!
    t2=""
    for ((i = 0; i < 100; i++)); do
        t2=$(xdotool search --onlyvisible --name '^xclock$' 2>/dev/null | head -n1)
        [[ -n $t2 ]] && break
        sleep 0.1
    done
    above=0 m="" o=""
    if [[ -n $t2 ]]; then
        for ((i = 0; i < 50; i++)); do
            m=$(stack_index "$fid") o=$(stack_index "$t2")
            [[ -n $m && -n $o ]] && ((m < o)) && { above=1; break; }
            sleep 0.1
        done
        ((above)) || fail "Form1 (at $m from the top) stays below the clock over it (at $o)"
    else
        fail "no xclock window appeared"
    fi
    read -r fx fy _ _ <<<"$(geometry "$fid")"
    import -window root "$work/shot2.png"
    px() { convert "$work/shot2.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }
    square=$(px $((fx + 24)) $((fy + 24)))
    disc=$(px $((fx + 32)) $((fy + 40)))
    [[ $square == "#FFFFFF" && $disc != "#FF0000" ]] ||
        fail "over the clock the mascot shows $square and $disc, not its white square and disc"
    [[ -n $shots ]] && mkdir -p "$shots" && cp "$work/shot2.png" "$shots/mascot_above.png"
    kill "$target2_pid" 2>/dev/null && wait "$target2_pid" 2>/dev/null
    target2_pid=""
fi

kill -0 "$pakilo_pid" 2>/dev/null || fail "PAKILO is no longer running"
if ((failures)); then
    echo "pakilo log:"
    cat "$work/pakilo.log"
    exit 1
fi
echo "PASS: Form1 ${fw}x$fh perched at $fx,$fy on $tid, outline of frame $matched on the server"
exit 0
