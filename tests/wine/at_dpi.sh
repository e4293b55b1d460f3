#!/usr/bin/env bash
# at_dpi.sh WINEPREFIX DPI COMMAND...   (inside an X session)
# Runs COMMAND with the prefix's screen resolution set to DPI (LogPixels), and puts it back
# to 96 afterwards, also when COMMAND fails.
set -u
export WINEPREFIX=$1 WINEDEBUG=-all
dpi=$2
shift 2
set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wineserver -w
}
trap 'set_dpi 96' EXIT
set_dpi "$dpi"
"$@"
