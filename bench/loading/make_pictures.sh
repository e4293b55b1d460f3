#!/usr/bin/env bash
# Writes the benchmark's picture sets: 24 mascot-like pictures from 256x256 to 1024x768 (a
# textured figure on a flat #F0F0F0 ground) as 24-bit BMP, JPEG and transparent GIF.
# Usage: make_pictures.sh FOLDER
set -euo pipefail
out=${1:?usage: make_pictures.sh FOLDER}
mkdir -p "$out"
for i in $(seq 0 23); do
  w=$((256 + i * (1024 - 256) / 23))
  h=$((256 + i * (768 - 256) / 23))
  fw=$((w * 7 / 10)); fh=$((h * 8 / 10))
  name=$(printf "%s/p%02d" "$out" "$i")
  convert -size "${w}x${h}" xc:'#F0F0F0' \
    \( -size "${fw}x${fh}" -seed "$i" plasma:tomato-steelblue \
       \( -size "${fw}x${fh}" xc:black -fill white \
          -draw "ellipse $((fw / 2)),$((fh / 2)) $((fw / 2 - 1)),$((fh / 2 - 1)) 0,360" \) \
       -alpha off -compose copy_opacity -composite \) \
    -gravity center -compose over -composite "$name.png"
  convert "$name.png" -type truecolor BMP3:"$name.bmp"
  convert "$name.png" -quality 90 "$name.jpg"
  convert "$name.png" -transparent '#F0F0F0' "$name.gif"
  rm "$name.png"
done
