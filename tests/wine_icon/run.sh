#!/bin/sh
# Patches a real PE built by mingw-w64 with three icon files, checks the icon resources
# that icoutils extracts, and, where Wine is present, that the patched program still
# starts, loads its icon and draws the new picture.
# Usage: run.sh TOOL FIXTURE_DIR WORK_DIR   (exit 77: skipped)
set -u
tool=$1
fixtures=$2
work=$3
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ -f "$fixtures/tiny.exe" ] && [ -f "$fixtures/tiny2.exe" ] ||
    skip "no mingw-w64 build of the test programs"
command -v wrestool >/dev/null 2>&1 || skip "icoutils (wrestool) is not installed"

rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
cd "$work" || fail "cannot enter $work"

bytes() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
size() { wc -c < "$1" | tr -d ' '; }

# check NAME PROGRAM ICON ENTRY GROUP-BYTES DEPTH TOLERANCE ICON-NAME
#   ENTRY: offset of the replaced GRPICONDIRENTRY in the group data; GROUP-BYTES: its
#   wBitCount and dwBytesInRes after the patch; DEPTH: the image's biBitCount bytes;
#   TOLERANCE: per channel, "-0" also compares the image body with the icon file's bytes;
#   ICON-NAME: the RT_ICON resource that must hold the new image.
check() {
    name=$1 program=$fixtures/$2 ico=$fixtures/$3 entry=$4 group=$5 depth=$6 tol=$7 icon=$8
    cp "$program" "$name.exe" || fail "cannot copy the program"
    "$tool" patch "$name.exe" "$ico" || fail "$name: the patch was refused"
    [ "$(size "$name.exe")" -eq $(( $(size "$program") + $(size "$ico") )) ] ||
        fail "$name: the program did not grow by the icon file's size"
    tail -c "$(size "$ico")" "$name.exe" | cmp -s - "$ico" || fail "$name: does not end with the icon"
    wrestool -x --raw -t 14 "$name.exe" > "$name.group" || fail "$name: wrestool -t 14"
    wrestool -x --raw -t 3 -n "$icon" "$name.exe" > "$name.image" || fail "$name: wrestool -t 3"
    [ "$(bytes "$name.group" $((entry + 6)) 6)" = "$group" ] ||
        fail "$name: group entry reads '$(bytes "$name.group" $((entry + 6)) 6)', not '$group'"
    [ "$(bytes "$name.image" 14 2)" = "$depth" ] || fail "$name: image depth $(bytes "$name.image" 14 2)"
    if [ "$tol" = "-0" ]; then
        body=$(( $(size "$ico") - 62 ))
        cmp -s -n "$body" -i 40:62 "$name.image" "$ico" || fail "$name: image body is not the icon's"
    fi
    "$tool" check-image "$name.image" "$ico" "${tol#-}" || fail "$name: image is not the icon's picture"
    echo "ok: $name resources"
    if command -v wine >/dev/null 2>&1; then
        rm -f "$name.dump"
        WINEDEBUG=-all timeout 120 wine "$name.exe" --exit-at-once --dump "$name.dump" \
            >"$name.wine.log" 2>&1
        rc=$?
        [ $rc -eq 0 ] || { cat "$name.wine.log"; fail "$name: the patched program exited with $rc"; }
        "$tool" check-dump "$name.dump" "$ico" "${tol#-}" || fail "$name: Windows draws another picture"
        echo "ok: $name starts under Wine and draws its new icon"
    fi
}

check base tiny.exe base8.ico 6 "08 00 a8 08 00 00" "08 00" -0 1
check four tiny.exe four.ico 6 "04 00 e8 02 00 00" "04 00" -0 1
check eight tiny.exe eight.ico 6 "08 00 a8 08 00 00" "08 00" -0 1
check multi tiny.exe multi.ico 6 "08 00 a8 08 00 00" "08 00" 26 1
check pair tiny2.exe four.ico 20 "04 00 e8 02 00 00" "04 00" -0 2

# The 16 x 16 image of the two-image program and its group entry are left alone.
wrestool -x --raw -t 3 -n 1 "$fixtures/tiny2.exe" > small.before || fail "wrestool -n 1"
wrestool -x --raw -t 3 -n 1 pair.exe > small.after || fail "wrestool -n 1"
cmp -s small.before small.after || fail "pair: the 16 x 16 image changed"
wrestool -x --raw -t 14 "$fixtures/tiny2.exe" > group.before || fail "wrestool -t 14"
[ "$(bytes group.before 0 20)" = "$(bytes pair.group 0 20)" ] || fail "pair: the 16 x 16 entry changed"
echo "ok: pair keeps its 16 x 16 image"
echo "all checks passed"
