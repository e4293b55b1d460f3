#!/usr/bin/env bash
# at_dpi.sh WINEPREFIX DPI PROGRAM.exe [ARG...]   (inside an X session)
# Runs PROGRAM.exe under Wine in the prefix's own locale with the prefix's screen resolution
# set to DPI (LogPixels), and puts it back to 96 afterwards, also when the program fails.
set -u
source "$(dirname "$0")/lib_wine.sh"
wine_env "$1"
dpi=$2
shift 2
set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wineserver -w
}
trap 'set_dpi 96' EXIT
set_dpi "$dpi"
wine "$@"
