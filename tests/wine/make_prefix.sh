#!/usr/bin/env bash
# make_prefix.sh WINEPREFIX [LOCALE]: a Wine prefix for the tests, in the given locale
# (ja_JP.UTF-8 unless told otherwise, so that the ANSI code page is 932 as on the Japanese
# systems the program is made for; C.UTF-8 gives code page 1252). The locale is kept in the
# prefix (.pakilo-locale) and every Wine start of the tests uses it (wine_run.sh): a start in
# another locale would rewrite the prefix's code page first.
#
# Wine's own dialog fonts have no Japanese glyphs, so they are replaced by the Noto CJK font
# (fonts-noto-cjk) when it is installed; the program's menus and dialogs then read as they do
# on a Japanese system.
set -eu
export WINEPREFIX=$1 WINEDEBUG=-all
locale_name=${2:-ja_JP.UTF-8}
case $locale_name in
    ja_JP*) want_acp=932 ;;
    *) want_acp=1252 ;;
esac
if ! locale -a 2>/dev/null | grep -qix "$(echo "$locale_name" | sed 's/UTF-8/utf8/')"; then
    echo "make_prefix.sh: the locale $locale_name is not generated (run scripts/setup.sh)" >&2
    exit 1
fi
export LANG=$locale_name LC_ALL=$locale_name
rm -f "$WINEPREFIX/.pakilo-ready"
env -u DISPLAY wineboot -i
if fc-list 2>/dev/null | grep -q "Noto Sans CJK JP"; then
    for font in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic"; do
        env -u DISPLAY wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" \
            /t REG_SZ /d "Noto Sans CJK JP" /f >/dev/null
    done
fi
iconv -f UTF-8 -t UTF-16 "$(dirname "$0")/fonts.reg" >"$WINEPREFIX/drive_c/fonts.reg" && env -u DISPLAY wine regedit /S 'C:\fonts.reg'
acp=$(env -u DISPLAY wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' \
    /v ACP 2>/dev/null | tr -d '\r' | awk '$1 == "ACP" { print $3 }')
wineserver -w
if [[ $acp != "$want_acp" ]]; then
    echo "make_prefix.sh: the prefix's ANSI code page is '$acp', not $want_acp" >&2
    exit 1
fi
echo "$locale_name" >"$WINEPREFIX/.pakilo-locale"
touch "$WINEPREFIX/.pakilo-ready"
