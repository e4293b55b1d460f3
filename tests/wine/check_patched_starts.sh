#!/usr/bin/env bash
# check_patched_starts.sh PAKILO.exe icon_patch.exe wine_probe.exe WINEPREFIX (in an X session)
# A distribution copy of the real program, PAKILO_R.exe with a picture set's icon patched in,
# still starts under Wine: its mascot window comes up with its own INI and pictures, and the
# icon the resource tools read from it is the icon file's image.
set -u
exe=$1 tool=$2 probe=$3
source "$(dirname "$0")/lib_wine.sh"
wine_session "$4" wrestool convert icotool cmp
mkdir -p "$dir/prog/pic"
cd "$dir/prog" || exit 1
convert -size 32x32 "gradient:#2060e0-#e0a020" -fill white -draw 'circle 16,16 16,6' \
    PNG32:art.png || exit 1
icotool -c -b 8 -o pic/set.ico art.png || exit 1
for i in 1 2; do
    convert -size 40x30 xc:white -fill "rgb($((i * 90)),60,180)" \
        -draw "ellipse 20,15 18,10 0,360" BMP3:"pic/frame$i.bmp" || exit 1
done
cp "$exe" PAKILO_R.exe
wine "$tool" PAKILO_R.exe pic/set.ico || { echo "FAIL the patch refused the icon"; exit 1; }

fail=0
# The image the executable now carries is the icon file's: same header fields and body.
wrestool -x --raw -t 3 PAKILO_R.exe >image.bin
tail -c +23 pic/set.ico | head -c "$(stat -c %s image.bin)" >expected.bin
if cmp -s <(tail -c +15 image.bin | head -c 2) <(tail -c +15 expected.bin | head -c 2) &&
    cmp -s <(tail -c +41 image.bin) <(tail -c +41 expected.bin); then
    echo "ok   the patched image is the icon file's"
else
    echo "FAIL the patched image differs from the icon file's"
    fail=1
fi

# It runs as the distribution copy does: PAKILO_R.ini names its picture folder.
printf '[DATA]\r\nLOCK=0\r\nPICLOAD=0\r\nVERINF=\r\nPICDIR=\\pic\\\r\n' >PAKILO_R.ini
printf '[DATA]\r\nPATN=0\r\nTIME=300\r\nZUREX=0\r\nZUREY=0\r\n' >pic/PAKILO_R.ini
wine PAKILO_R.exe &
pids+=($!)
up=0
for ((i = 0; i < 300; i++)); do
    rect=$(wine "$probe" rect Form1 2>/dev/null | tr -d '\r')
    read -r left _ <<<"$rect"
    # Up and ticking: the first tick brings the mascot in from beyond the screen's corner.
    if [[ -n ${left:-} && $left -lt 1280 ]] && kill -0 "${pids[0]}" 2>/dev/null; then
        up=1
        break
    fi
    sleep 0.1
done
if [[ $up == 1 ]]; then
    echo "ok   PAKILO_R.exe started and its mascot stands at $rect"
else
    echo "FAIL PAKILO_R.exe did not bring up its mascot"
    fail=1
fi
# With no window of Wine's in front, it stands at the bottom-left of the work area (the
# whole 800-pixel-high screen here) once a tick has sized it to its frame.
floor=0
for ((i = 0; i < 50; i++)); do
    read -r l _ _ b <<<"$(wine "$probe" rect Form1 2>/dev/null | tr -d '\r')"
    if [[ ${l:-} == 0 && ${b:-} == 800 ]]; then
        floor=1
        break
    fi
    sleep 0.1
done
if [[ $floor == 1 ]]; then
    echo "ok   with no window to perch on it stands at the bottom-left of the work area"
else
    echo "FAIL it does not stand at the bottom-left of the work area: ${l:-?} .. ${b:-?}"
    fail=1
fi
exit $fail
