#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each of them for SECONDS
# (default 30), all at once, on a copy of its committed seed corpus. Exits non-zero when a
# target finds a crash, a leak, a hang or a broken check; the input that showed it is left
# in build-fuzz/findings/<target>/.
#
#   bash scripts/fuzz.sh          # 30 seconds per target, as the test command runs it
#   bash scripts/fuzz.sh 3600     # a longer run
set -euo pipefail

seconds="${1:-30}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [SECONDS]" >&2
    exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
targets=(fuzz_picture fuzz_region_record fuzz_ini fuzz_icon_patch fuzz_file_guard)

cmake --preset fuzz -S "$root" >/dev/null
cmake --build "$build" --target "${targets[@]}"

# The largest input each target is given: room for a few hundred rectangles, a picture of
# some size, an INI of a few dozen lines, and an icon with an executable of the program's
# layout; a file name of some length.
declare -A max_len=([fuzz_picture]=8192 [fuzz_region_record]=8192 [fuzz_ini]=4096
                    [fuzz_icon_patch]=16384 [fuzz_file_guard]=256)

work="$(mktemp -d "${TMPDIR:-/tmp}/pakilo-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
pids=()
for t in "${targets[@]}"; do
    # The runs grow a copy of the corpus; the committed one stays as it is.
    mkdir -p "$work/$t" "$findings/$t"
    cp "$root/fuzz/corpus/$t/"* "$work/$t/"
    (
        cd "$work"
        PAKILO_FUZZ_TMP="$work" "$build/fuzz/$t" "$work/$t" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len="${max_len[$t]}" -print_final_stats=1 \
            -artifact_prefix="$findings/$t/" >"$work/$t.log" 2>&1
    ) &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    if wait "${pids[$i]}"; then
        result="ok"
    else
        result="FAILED"
        status=1
    fi
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || true)"
    echo "$t: $result, ${runs:-?} runs in ${seconds}s"
    if [ "$result" = FAILED ]; then
        grep -E 'ERROR|check failed|SUMMARY|Test unit written' "$work/$t.log" | head -20 || true
        cp "$work/$t.log" "$findings/$t.log"
        echo "  full log: $findings/$t.log"
    fi
done
exit "$status"
