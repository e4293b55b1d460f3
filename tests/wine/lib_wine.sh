# Shared steps of the Windows build's end-to-end checks (sourced, not run).
#
#   wine_session PREFIX TOOL...   skips (77) unless every TOOL is installed, exports the Wine
#                                 environment, makes $dir, and kills what the check started
#                                 (the PIDs it adds to pids) and Wine's server when it exits.

wine_session() {
    export WINEPREFIX=$1 WINEDEBUG=-all
    shift
    local t
    for t in wine "$@"; do
        command -v "$t" >/dev/null || { echo "skip: $t is not installed"; exit 77; }
    done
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
