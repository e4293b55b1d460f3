#!/usr/bin/env bash
# check_session_end.sh PAKILO.exe wine_probe.exe WINEPREFIX   (inside an X session)
# Windows ends the session while the settings dialog is open with an edit the user saw
# applied: WM_QUERYENDSESSION and WM_ENDSESSION to the mascot's window save what the
# dialog would save on closing.
set -u
exe=$1 probe=$2
source "$(dirname "$0")/lib_wine.sh"
wine_session "$3" convert xdotool
mkdir "$dir/prog"
cp "$exe" "$dir/prog/PAKILO.exe"
cd "$dir/prog" || exit 1
for i in 1 2; do
    convert -size 40x30 xc:white -fill "rgb($((i * 70)),40,200)" \
        -draw "ellipse 20,15 18,$((6 + i * 2)) 0,360" BMP3:"frame$i.bmp" || exit 1
done
printf '[DATA]\r\nPICDIR=\\\r\nPICLOAD=0\r\nTIME=200\r\n' >PAKILO.ini

wine "$probe" target 300 200 400 300 PerchTarget &
pids+=($!)
wait_for 300 eval '[[ $(probe foreground) == PerchTarget ]]' || { bad "no target window"; exit 1; }
wine PAKILO.exe &
pids+=($!)
wait_for 300 eval '[[ -n $(probe rect Form1) ]]' || { bad "no mascot window"; exit 1; }
sleep 1.5
read -r ml mt _ _ <<<"$(probe rect Form1)"
xdotool mousemove $((ml + 20)) $((mt + 15)) click 3
sleep 1
xdotool key Down Return  # 設定
wait_for 100 eval '[[ -n $(probe rect 設定) ]]' || { bad "no settings dialog"; exit 1; }
sleep 1
read -r cl ct cr cb <<<"$(probe child 設定 '起動時に画像の読み込み中ｳｨﾝﾄﾞｳを表示')"
[[ -n ${cb:-} ]] || { bad "no check box for the loading window"; exit 1; }
xdotool mousemove $((cl + 6)) $(((ct + cb) / 2)) click 1
sleep 0.5
grep -q 'PICLOAD=1' PAKILO.ini && bad "the INI holds PICLOAD=1 before the session ends"
answer=$(probe endsession Form1)
[[ $answer == 1 ]] || bad "WM_QUERYENDSESSION answered '$answer', not TRUE"
wait_for 50 eval 'grep -q "PICLOAD=1" PAKILO.ini' ||
    bad "the INI does not hold PICLOAD=1 after the session end: $(tr -d '\r' <PAKILO.ini | paste -sd' ')"
((fail == 0)) && echo "PASS the session end saved the open dialog's settings"
exit $fail
