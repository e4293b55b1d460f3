#!/usr/bin/env bash
# check_folder_pick.sh PAKILO.exe wine_probe.exe WINEPREFIX [FOLDER]   (inside an X session)
# PAKILO.exe in a program folder without pictures, its pictures one level down in FOLDER
# ("pic" unless told): the message box asks for a folder, the folder dialog opens on the
# program folder, the user opens it and picks FOLDER with the keyboard; the choice is saved
# to the INI file and the mascot starts with those pictures on the window in the
# foreground. A FOLDER whose name code page 932 cannot hold (한국) is refused instead: a
# message names it, the program ends, and nothing is saved.
set -u
exe=$1 probe=$2
source "$(dirname "$0")/lib_wine.sh"
wine_session "$3" convert xdotool iconv
folder=${4:-pic}
refused=0
[[ $(printf '%s' "$folder" | iconv -f UTF-8 -t CP932 2>/dev/null) ]] || refused=1
mkdir -p "$dir/prog/$folder"
cp "$exe" "$dir/prog/PAKILO.exe"
cd "$dir/prog" || exit 1
for i in 1 2; do
    convert -size 40x30 xc:white -fill "rgb($((i * 90)),40,200)" \
        -draw "ellipse 20,15 18,10 0,360" BMP3:"$folder/f$i.bmp" || exit 1
done

wine "$probe" target 300 200 400 300 PerchTarget &
pids+=($!)
wait_for 300 eval '[[ $(probe foreground) == PerchTarget ]]' || { bad "no target window"; exit 1; }

wine PAKILO.exe &
pakilo=$!
pids+=($pakilo)
wait_for 300 eval '[[ $(probe foreground) == PAKILO ]]' || { bad "no message box"; exit 1; }
echo "ok   the message box asks for a folder"
box=$(xdotool search --name "^PAKILO$" | head -1)
[[ -n $box ]] && xdotool windowactivate --sync "$box"
xdotool key Return
# The folder dialog's title is the system's own, in the prefix's language ("Browse for
# Folder" in English): the window that comes to the front after the message box.
browse_up() {
    title=$(probe foreground)
    [[ -n $title && $title != PAKILO && $title != PerchTarget ]]
}
if ! wait_for 300 browse_up; then
    bad "no folder dialog"
    exit 1
fi
echo "ok   the folder dialog opens: $title"
sleep 1
w=$(xdotool search --name "^$title\$" | head -1)
xdotool windowactivate --sync "$w"
# From the OK button back to the tree, open the selected program folder, down to "pic".
xdotool key shift+Tab
sleep 0.3
xdotool key Right
sleep 0.5
xdotool key Down
sleep 0.3
xdotool key Return
if ((refused)); then
    if wait_for 100 eval 'probe texts PAKILO | grep -q "$folder"'; then
        said=$(probe texts PAKILO | grep -v '^OK$')
        [[ $said == *'「한」「국」'* ]] && echo "ok   the folder is refused: $said" ||
            bad "the refusal says: $said"
        import -window root "$dir/refused.png" &&
            cp "$dir/refused.png" "${PAKILO_E2E_SHOTS:-/tmp}/wine_folder_pick_refused.png"
        xdotool key Return
        wait_for 100 eval '! kill -0 $pakilo 2>/dev/null' && echo "ok   the program ends" ||
            bad "the program still runs"
    else
        bad "no refusal: the message box says '$(probe texts PAKILO)'"
    fi
    [[ ! -e PAKILO.ini && ! -e $folder/PAKILO.ini ]] && echo "ok   nothing is saved" ||
        bad "an INI file was written: $(ls -R)"
    exit $fail
fi
if wait_for 100 eval 'grep -q "PICDIR=\\\\pic\\\\" PAKILO.ini 2>/dev/null'; then
    echo "ok   the chosen folder is saved: $(grep PICDIR PAKILO.ini | tr -d '\r')"
else
    bad "PAKILO.ini holds '$(tr -d '\r' <PAKILO.ini 2>/dev/null | tr '\n' ' ')'"
fi
read -r tl tt _ _ <<<"$(probe rect PerchTarget)"
perched() {
    read -r ml _ _ mb <<<"$(probe rect Form1)"
    [[ -n ${mb:-} && $ml == "$tl" && $mb == "$tt" ]]
}
wait_for 300 perched && echo "ok   the mascot perches on the target with the chosen pictures" ||
    bad "mascot at ${ml:-?} ... ${mb:-?}, target corner ($tl, $tt)"
kill -0 "$pakilo" 2>/dev/null || bad "the program ended"
exit $fail
