# Shared steps of the Windows build's checks (sourced, not run).
#
#   wine_env PREFIX               exports the Wine environment of a prefix made by
#                                 make_prefix.sh: the prefix, quiet Wine, and the prefix's own
#                                 locale (and so its ANSI code page)
#   wine_session PREFIX TOOL...   skips (77) unless every TOOL is installed, runs wine_env,
#                                 makes $dir, and kills what the check started (the PIDs it
#                                 adds to pids) and Wine's server when it exits.
#   probe ARG...                  the answer of the probe program ($probe) without Wine's
#                                 carriage returns
#   wait_for TENTHS COMMAND...    waits up to TENTHS tenths of a second for COMMAND to succeed
#   bad TEXT                      reports a failed step; the check then ends with $fail set

wine_env() {
    local locale_name
    locale_name=$(cat "$1/.pakilo-locale" 2>/dev/null) ||
        { echo "FAIL $1 was not made by make_prefix.sh"; exit 1; }
    export WINEPREFIX=$1 WINEDEBUG=-all LANG=$locale_name LC_ALL=$locale_name
}

wine_session() {
    local prefix=$1 t
    shift
    for t in wine "$@"; do
        command -v "$t" >/dev/null || { echo "skip: $t is not installed"; exit 77; }
    done
    wine_env "$prefix"
    dir=$(mktemp -d)
    pids=()
    trap _wine_cleanup EXIT
}

_wine_cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wineserver -k 2>/dev/null
    rm -rf "$dir"
}

probe() { wine "$probe" "$@" 2>/dev/null | tr -d '\r'; }

wait_for() {
    local n=$1 i
    shift
    for ((i = 0; i < n; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

fail=0
bad() {
    echo "FAIL $*"
    fail=1
}
