#!/usr/bin/env bash
# make_prefix.sh WINEPREFIX: a Wine prefix for the tests. Wine's own dialog fonts have no
# Japanese glyphs, so they are replaced by the Noto CJK font (fonts-noto-cjk) when it is
# installed; the program's menus and dialogs then read as they do on a Japanese system.
set -eu
export WINEPREFIX=$1 WINEDEBUG=-all
env -u DISPLAY wineboot -i
if fc-list 2>/dev/null | grep -q "Noto Sans CJK JP"; then
    for font in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic"; do
        env -u DISPLAY wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" \
            /t REG_SZ /d "Noto Sans CJK JP" /f >/dev/null
    done
fi
iconv -f UTF-8 -t UTF-16 "$(dirname "$0")/fonts.reg" >"$WINEPREFIX/drive_c/fonts.reg" && env -u DISPLAY wine regedit /S 'C:\fonts.reg'
wineserver -w
touch "$WINEPREFIX/.pakilo-ready"
