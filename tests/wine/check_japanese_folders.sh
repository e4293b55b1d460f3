#!/usr/bin/env bash
# check_japanese_folders.sh PAKILO.exe wine_probe.exe WINEPREFIX   (inside an X session, in a
# prefix on code page 932)
# What a Japanese user does first: two picture folders with Japanese names, ペンギン and
# ロボット, each with its own pictures and icon. The mascot starts with ペンギン; the settings
# dialog's folder combo lists both folders by name; picking ロボット switches the set; then
# 配布グループを作る builds 配布(ロボット) with PAKILO_R.exe carrying ロボット's icon, both
# INI files and the pictures. A third folder, 한국, whose name code page 932 cannot hold, is
# listed too but refused with a message that names it.
set -u
exe=$1 probe=$2
source "$(dirname "$0")/lib_wine.sh"
wine_session "$3" convert import xdotool icotool wrestool iconv cmp
shots=${PAKILO_E2E_SHOTS:-/tmp}
mkdir -p "$shots"
mkdir -p "$dir/マスコット/ペンギン" "$dir/マスコット/ロボット" "$dir/マスコット/한국"
cp "$exe" "$dir/マスコット/PAKILO.exe"
cd "$dir/マスコット" || exit 1
# The sets differ in size, so the mascot's size tells which one is shown.
for i in 1 2; do
    convert -size 40x30 xc:white -fill "rgb($((i * 90)),40,200)" \
        -draw "ellipse 20,15 18,10 0,360" BMP3:"ペンギン/p$i.bmp" || exit 1
    convert -size 52x36 xc:white -fill "rgb(200,$((i * 90)),40)" \
        -draw "rectangle 4,4 47,31" BMP3:"ロボット/r$i.bmp" || exit 1
    cp "ロボット/r$i.bmp" "한국/k$i.bmp"
done
convert -size 32x32 "gradient:#2060e0-#e0a020" PNG32:penguin.png &&
    convert -size 32x32 xc:white -fill "#c02020" -draw 'circle 16,16 16,4' PNG32:robot.png &&
    icotool -c -b 8 -o ペンギン/penguin.ico penguin.png &&
    icotool -c -b 8 -o ロボット/robot.ico robot.png || exit 1
# The application INI as a Japanese system writes it: code page 932.
printf '[DATA]\r\nPICDIR=\\ペンギン\\\r\nPATN=0\r\nTIME=300\r\nZUREX=0\r\nZUREY=0\r\n' |
    iconv -f UTF-8 -t CP932 >PAKILO.ini || exit 1
printf '[DATA]\r\nPATN=0\r\nTIME=400\r\nZUREX=0\r\nZUREY=0\r\n' >ロボット/PAKILO.ini

sized() {  # width height
    read -r ml mt mr mb <<<"$(probe rect Form1)"
    [[ -n ${mb:-} && $((mr - ml)) == "$1" && $((mb - mt)) == "$2" ]]
}
shot() {
    import -window root "$dir/$1.png" && cp "$dir/$1.png" "$shots/wine_japanese_$1.png"
}

# The first Wine start in this prefix decides nothing more about it: with DISPLAY set.
wine cmd /c ver >/dev/null 2>&1
wine "$probe" target 300 200 400 300 PerchTarget &
pids+=($!)
wait_for 300 eval '[[ $(probe foreground) == PerchTarget ]]' || { bad "no target window"; exit 1; }
wine PAKILO.exe &
pakilo=$!
pids+=($pakilo)
wait_for 600 sized 40 30 || { bad "the mascot never showed ペンギン's pictures"; exit 1; }
echo "ok   the mascot shows ペンギン's pictures"

# Right click on the mascot; "設定" is the menu's first item.
read -r ml mt mr mb <<<"$(probe rect Form1)"
xdotool mousemove $((ml + 20)) $((mt + 15)) click 3
sleep 1
xdotool key Down Return
wait_for 200 eval 'probe combo 設定 >/dev/null' || { bad "no settings dialog"; exit 1; }
combo=$(probe combo 設定)
expected=$'item \\\nitem \\ペンギン\nitem \\ロボット\nitem \\한국\ntext \\ペンギン'
if [[ $(grep -v '^rect' <<<"$combo") == "$expected" ]]; then
    echo "ok   the combo lists both folders by name and shows ペンギン"
else
    bad "the combo holds: $(tr '\n' '|' <<<"$combo")"
fi

# Open the list, look at it, and pick the second folder with the keyboard.
read -r _ cl ct cr cb <<<"$(grep '^rect' <<<"$combo")"
xdotool mousemove $((cr - 8)) $(((ct + cb) / 2)) click 1
sleep 1
shot combo
xdotool key Down Return
if wait_for 300 sized 52 36; then
    echo "ok   picking ロボット switches the set"
else
    bad "after the pick the mascot is ${ml:-?} ${mt:-?} ${mr:-?} ${mb:-?}"
fi
[[ $(probe combo 設定 | grep '^text') == 'text \ロボット' ]] ||
    bad "the combo then reads '$(probe combo 設定 | grep '^text')'"

# The next entry, 한국, is refused: the set stays, the combo goes back to ロボット.
xdotool mousemove $((cr - 8)) $(((ct + cb) / 2)) click 1
sleep 1
xdotool key Down Return
if wait_for 200 eval 'probe texts PAKILO | grep -q 한국'; then
    sleep 0.5
    shot refused
    said=$(probe texts PAKILO | grep -v '^OK$')
    [[ $said == *'「\한국」'* && $said == *'「한」「국」'* ]] &&
        echo "ok   한국 is refused: $said" || bad "the refusal says: $said"
    xdotool key Return
    sleep 0.5
else
    bad "no refusal for 한국: $(probe texts PAKILO)"
fi
[[ $(probe combo 設定 | grep '^text') == 'text \ロボット' ]] ||
    bad "after the refusal the combo reads '$(probe combo 設定 | grep '^text')'"
sized 52 36 || bad "after the refusal the mascot is ${ml:-?} ${mt:-?} ${mr:-?} ${mb:-?}"

# 配布グループを作る, then the message that ends the build.
read -r bl bt br bb <<<"$(probe child 設定 配布グループを作る)"
if [[ -z ${bb:-} ]]; then
    bad "no 配布グループを作る button"
    exit 1
fi
xdotool mousemove $(((bl + br) / 2)) $(((bt + bb) / 2)) click 1
wait_for 300 eval 'probe texts PAKILO | grep -q .' || { bad "no message after the build"; exit 1; }
sleep 0.5
shot built
said=$(probe texts PAKILO | grep -v '^OK$')
if [[ $said == 作成完了 ]]; then
    echo "ok   the build reports 作成完了"
else
    bad "the build says: $said"
fi
xdotool key Return

group=配布\(ロボット\)
for f in "$group/PAKILO_R.exe" "$group/PAKILO_R.ini" "$group/ロボット/PAKILO_R.ini" \
    "$group/ロボット/r1.bmp" "$group/ロボット/r2.bmp"; do
    [[ -f $f ]] || bad "$f is missing"
done
cmp -s ロボット/r1.bmp "$group/ロボット/r1.bmp" || bad "the pictures are not copies"
if [[ -f $group/PAKILO_R.ini ]]; then
    picdir=$(iconv -f CP932 -t UTF-8 <"$group/PAKILO_R.ini" | tr -d '\r' | grep '^PICDIR=')
    [[ $picdir == 'PICDIR=\ロボット\' ]] && echo "ok   the group's INI names its folder in CP932" ||
        bad "the group's INI holds '$picdir'"
fi
if [[ -f $group/PAKILO_R.exe ]]; then
    wrestool -x --raw -t 3 "$group/PAKILO_R.exe" >image.bin
    tail -c +23 ロボット/robot.ico | head -c "$(stat -c %s image.bin)" >expected.bin
    if [[ -s image.bin ]] && cmp -s <(tail -c +41 image.bin) <(tail -c +41 expected.bin); then
        echo "ok   PAKILO_R.exe carries ロボット's icon"
    else
        bad "PAKILO_R.exe does not carry ロボット's icon"
    fi
fi
ls -R "$group" >"$shots/wine_japanese_group.txt" 2>&1
exit $fail
