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

[ -f "$fixtures/tiny.exe" ] || skip "no mingw-w64 build of the test program"
command -v wrestool >/dev/null 2>&1 || skip "icoutils (wrestool) is not installed"

rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
cd "$work" || fail "cannot enter $work"

bytes() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
size() { wc -c < "$1" | tr -d ' '; }

# name icon expected-group-bytes(12..17) expected-bitcount image-tolerance (-1: body compare)
check() {
    name=$1 ico=$fixtures/$2 group=$3 depth=$4 tol=$5
    cp "$fixtures/tiny.exe" "$name.exe" || fail "cannot copy the program"
    "$tool" patch "$name.exe" "$ico" || fail "$name: the patch was refused"
    [ "$(size "$name.exe")" -eq $(( $(size "$fixtures/tiny.exe") + $(size "$ico") )) ] ||
        fail "$name: the program did not grow by the icon file's size"
    tail -c "$(size "$ico")" "$name.exe" | cmp -s - "$ico" || fail "$name: does not end with the icon"
    wrestool -x --raw -t 14 "$name.exe" > "$name.group" || fail "$name: wrestool -t 14"
    wrestool -x --raw -t 3 "$name.exe" > "$name.image" || fail "$name: wrestool -t 3"
    [ "$(bytes "$name.group" 12 6)" = "$group" ] ||
        fail "$name: group entry reads '$(bytes "$name.group" 12 6)', not '$group'"
    [ "$(bytes "$name.image" 14 2)" = "$depth" ] || fail "$name: image depth $(bytes "$name.image" 14 2)"
    if [ "$tol" -lt 0 ]; then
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

check base base8.ico "08 00 a8 08 00 00" "08 00" -0
check four four.ico "04 00 e8 02 00 00" "04 00" -0
check eight eight.ico "08 00 a8 08 00 00" "08 00" -0
check multi multi.ico "08 00 a8 08 00 00" "08 00" 26
echo "all checks passed"
