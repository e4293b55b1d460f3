#!/usr/bin/env bash
# wine_run.sh WINEPREFIX PROGRAM [ARG...]: runs a Windows program of the tests in a prefix
# made by make_prefix.sh, in that prefix's own locale (and so its ANSI code page).
set -u
prefix=$1
shift
locale_name=$(cat "$prefix/.pakilo-locale" 2>/dev/null) ||
    { echo "wine_run.sh: $prefix was not made by make_prefix.sh" >&2; exit 1; }
export WINEPREFIX=$prefix WINEDEBUG=-all LANG=$locale_name LC_ALL=$locale_name
exec wine "$@"
