#!/usr/bin/env bash
# check_icon_patch.sh PAKILO.exe icon_patch.exe WINEPREFIX
# The icon patch on a copy of the real executable, once with an 8-bit and once with a 4-bit
# 32 x 32 icon; the resource tools then read the group entry and the image that the
# executable's own headers name.
set -u
exe=$1 tool=$2
for t in wine wrestool icotool convert od cmp; do
    command -v "$t" >/dev/null || { echo "skip: $t is not installed"; exit 77; }
done
source "$(dirname "$0")/lib_wine.sh"
wine_env "$3"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
convert -size 32x32 "gradient:#10c020-#c01080" -fill black -draw 'rectangle 8,8 23,23' \
    PNG32:art.png || exit 1
# A 16-colour picture, which ImageMagick writes as a 4-bit icon.
convert -size 32x32 xc:white -fill red -draw 'circle 16,16 16,4' -fill black \
    -draw 'rectangle 12,12 19,19' -type Palette BMP3:art4.bmp || exit 1
fail=0
check() {  # name expected-actual
    if [[ $2 != "$3" ]]; then
        echo "FAIL $1: expected $2, got $3"
        fail=1
    else
        echo "ok   $1: $3"
    fi
}
u16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

for depth in 8 4; do
    if [[ $depth == 8 ]]; then
        icotool -c -b 8 -o icon.ico art.png || exit 1
    else
        convert art4.bmp icon.ico || exit 1
    fi
    [[ $(od -An -tu2 -j 36 -N2 icon.ico | tr -d ' ') == "$depth" ]] ||
        { echo "FAIL could not make a $depth-bit icon"; exit 1; }
    cp "$exe" copy.exe
    before=$(stat -c %s copy.exe)
    wine "$tool" copy.exe icon.ico || { echo "FAIL $depth: the patch refused the icon"; fail=1; continue; }
    after=$(stat -c %s copy.exe)
    check "$depth-bit: file grew by the icon file" $((before + $(stat -c %s icon.ico))) "$after"
    wrestool -x --raw -t 14 copy.exe >group.bin
    wrestool -x --raw -t 3 copy.exe >image.bin
    check "$depth-bit: group entries" 1 "$(u16 group.bin 4)"
    check "$depth-bit: group wBitCount" "$depth" "$(u16 group.bin 12)"
    expect_bytes=$([[ $depth == 4 ]] && echo 744 || echo 2216)
    check "$depth-bit: group dwBytesInRes" "$expect_bytes" "$(u32 group.bin 14)"
    check "$depth-bit: image biBitCount" "$depth" "$(u16 image.bin 14)"
    check "$depth-bit: image biWidth, biHeight" "32 64" "$(u32 image.bin 4) $(u32 image.bin 8)"
    body=$(($(stat -c %s icon.ico) - 62))
    if cmp -s -n "$body" <(tail -c +41 image.bin) <(tail -c +63 icon.ico); then
        echo "ok   $depth-bit: image body is the icon file's $body bytes"
    else
        echo "FAIL $depth-bit: image body differs from the icon file"
        fail=1
    fi
    # The patched group reads back as an icon of that depth.
    wrestool -x -t 14 copy.exe >out.ico
    check "$depth-bit: icotool reads" "--icon --index=1 --width=32 --height=32 --bit-depth=$depth" \
        "$(icotool -l out.ico 2>/dev/null | sed 's/ --palette-size.*//')"
done
exit $fail
