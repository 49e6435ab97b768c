#!/usr/bin/env bash
# Draws the program's bitmaps and icon (resources/bitmaps/<number>.png, resources/icons/128.png) with ImageMagick.
# The art is simple on purpose: calm blue gradients, the program's name, plain pictograms. Run it again after a
# change and commit the PNG files; the build only packs them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
icons="$here/../icons"
mkdir -p "$icons"

font=DejaVu-Sans
bold=DejaVu-Sans-Bold
navy='#1d3f73'
blue='#2f6db5'
sky='#dfe9f6'
# No time stamps in the files, so that an unchanged picture gives unchanged bytes.
png=(-strip -define png:exclude-chunks=date,time +set date:create +set date:modify)

out() { echo "$here/$1.png"; }

# Program icon 128: a rounded blue tile with a signal wave and the figure 4.
convert -size 64x64 xc:none -fill "$blue" -draw "roundrectangle 2,2 61,61 12,12" \
  -fill none -stroke white -strokewidth 3 -draw "path 'M 10,40 Q 18,16 26,40 T 42,40'" \
  -stroke none -fill white -font "$bold" -pointsize 26 -annotate +40+56 4 \
  "${png[@]}" "$icons/128.png"

# 354: background of the main window and most dialogs, 970 x 598: a light gradient with a darker band on top,
# thin enough (3 pixels) that the texts the templates place 2 dialog units down stand below it.
convert -size 970x598 gradient:'#f4f8fd-#cddbee' \
  -fill "$navy" -draw "rectangle 0,0 969,2" \
  -fill '#b8cbe6' -draw "rectangle 0,592 969,597" \
  -fill '#c3d3ea' -font "$bold" -pointsize 22 -gravity southeast -annotate +18+16 'Ardelux 4' \
  "${png[@]}" "$(out 354)"

# 370, 393, 403, 409: backgrounds of the smaller dialogs (sizes cover their templates at 96 dpi).
for spec in 370:520x420 393:520x420 403:720x470 409:520x420; do
  id=${spec%%:*} size=${spec#*:}
  convert -size "$size" gradient:'#f7fafe-#d5e1f1' -fill "$navy" -draw "rectangle 0,0 2000,3" \
    "${png[@]}" "$(out "$id")"
done

# 357: about box, 330 x 251: title, version and the maker.
convert -size 330x251 gradient:"$blue-$navy" \
  -fill white -font "$bold" -pointsize 30 -gravity north -annotate +0+40 'Ardelux 4' \
  -font "$font" -pointsize 14 -annotate +0+85 'Version 4.32' \
  -fill '#c9daf2' -pointsize 12 -annotate +0+120 'Toolbox for TV and satellite' \
  -annotate +0+138 'signal measuring instruments' \
  -fill white -pointsize 12 -annotate +0+180 'KORVAN' \
  "${png[@]}" "$(out 357)"

# 368: splash screen, 350 x 250: the maker, the title and its web address.
convert -size 350x250 gradient:"$sky-#ffffff" \
  -fill "$blue" -draw "roundrectangle 20,20 329,229 16,16" \
  -fill white -font "$bold" -pointsize 16 -gravity north -annotate +0+40 'KORVAN' \
  -pointsize 34 -annotate +0+80 'Ardelux 4' \
  -font "$font" -pointsize 12 -annotate +0+180 'www.korvan.example' \
  "${png[@]}" "$(out 368)"

# Caption buttons: 404/405 minimise (normal, hovered), 406/407 close (hovered, normal).
button() { # id size fill mark
  local id=$1 size=$2 fill=$3 mark=$4
  convert -size "$size" xc:"$fill" -stroke white -strokewidth 2 -draw "$mark" "${png[@]}" "$(out "$id")"
}
button 404 16x16 "$blue" "line 4,11 11,11"
button 405 16x15 '#4f8fd6' "line 4,10 11,10"
button 406 16x16 '#d9534f' "line 4,4 11,11 line 11,4 4,11"
button 407 16x16 "$blue" "line 4,4 11,11 line 11,4 4,11"

# 416: network picture beside the Ethernet dialog's title: two linked computers.
convert -size 48x48 xc:none -fill "$blue" -draw "rectangle 3,6 21,20" -draw "rectangle 27,6 45,20" \
  -fill white -draw "rectangle 5,8 19,18" -draw "rectangle 29,8 43,18" \
  -fill "$navy" -draw "rectangle 11,21 13,33" -draw "rectangle 35,21 37,33" -draw "rectangle 11,32 37,34" \
  -draw "rectangle 22,34 25,42" "${png[@]}" "$(out 416)"

# 133: logo strip of the dialogs (replaced by the configured logo), 185 x 31.
convert -size 185x31 xc:none -fill "$navy" -font "$bold" -pointsize 20 -gravity west -annotate +4+0 'KORVAN' \
  -fill "$blue" -draw "rectangle 120,8 180,10" -draw "rectangle 120,15 170,17" -draw "rectangle 120,22 160,24" \
  "${png[@]}" "$(out 133)"

# 402: fixed picture of the report host, 95 x 80: a small report sheet with a chart.
convert -size 95x80 xc:none -fill white -stroke "$navy" -strokewidth 2 -draw "rectangle 18,4 76,76" \
  -stroke "$blue" -draw "line 26,16 68,16 line 26,24 60,24" -strokewidth 1 -fill "$sky" \
  -draw "rectangle 28,52 36,68 rectangle 42,42 50,68 rectangle 56,34 64,68" "${png[@]}" "$(out 402)"

# 362: picture beside the e-mail dialog's heading: an envelope.
convert -size 32x32 xc:none -fill white -stroke "$navy" -strokewidth 2 -draw "rectangle 2,7 29,25" \
  -fill none -draw "polyline 2,7 16,18 29,7" "${png[@]}" "$(out 362)"

# 374, 375: pictures beside the buttons of the server firmware picker: server and download.
convert -size 24x24 xc:none -fill "$blue" -draw "roundrectangle 3,2 20,21 3,3" -fill white \
  -draw "rectangle 6,6 17,7 rectangle 6,11 17,12 rectangle 6,16 17,17" "${png[@]}" "$(out 374)"
convert -size 24x24 xc:none -fill "$blue" -draw "rectangle 9,2 14,12 polygon 4,12 19,12 11,20" \
  -draw "rectangle 3,20 20,22" "${png[@]}" "$(out 375)"

# List images, 16 x 16: 163 root, 169 folder, 167 file, 241 data logger, 242 parent, 332 locked file, 417 zip.
convert -size 16x16 xc:none -fill "$blue" -draw "rectangle 1,3 14,11" -fill white -draw "rectangle 3,5 12,9" \
  -fill "$navy" -draw "rectangle 5,12 10,14" "${png[@]}" "$(out 163)"
convert -size 16x16 xc:none -fill '#e8b84a' -draw "rectangle 1,4 6,5" -draw "rectangle 1,5 14,13" \
  "${png[@]}" "$(out 169)"
convert -size 16x16 xc:none -fill white -stroke "$navy" -draw "rectangle 3,1 12,14" \
  -stroke "$blue" -draw "line 5,5 10,5 line 5,8 10,8 line 5,11 9,11" "${png[@]}" "$(out 167)"
convert -size 16x16 xc:none -fill white -stroke "$navy" -draw "rectangle 2,1 13,14" -stroke none -fill "$blue" \
  -draw "rectangle 4,9 5,12 rectangle 7,6 8,12 rectangle 10,4 11,12" "${png[@]}" "$(out 241)"
convert -size 16x16 xc:none -fill '#e8b84a' -draw "rectangle 1,4 6,5" -draw "rectangle 1,5 14,13" \
  -fill "$navy" -draw "polygon 8,6 4,10 12,10" "${png[@]}" "$(out 242)"
convert -size 16x16 xc:none -fill white -stroke "$navy" -draw "rectangle 3,1 12,14" -stroke none \
  -fill '#d9534f' -draw "rectangle 5,8 10,12" -fill none -stroke '#d9534f' -draw "rectangle 6,5 9,8" \
  "${png[@]}" "$(out 332)"
convert -size 16x16 xc:none -fill '#7a7f87' -draw "rectangle 2,1 13,14" -fill '#e8b84a' \
  -draw "rectangle 7,1 8,3 rectangle 7,5 8,7 rectangle 6,9 9,12" "${png[@]}" "$(out 417)"

# 399, 419 to 422: plain grey strips that fill the tab row of the Advanced utilities window, 640 x 21.
for id in 399 419 420 421 422; do
  convert -size 640x21 gradient:'#e9ecf0-#d3d8df' "${png[@]}" "$(out "$id")"
done

# 304: toolbar of the text editor's menu, ten 16 x 16 pictures in a row: New, Open, Save, Save As, Print, Exit,
# Undo, Cut, Copy, Paste.
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
t() { convert -size 16x16 xc:none "$@" "$tools/$(ls "$tools" | wc -l | xargs printf '%02d').png"; }
t -fill white -stroke "$navy" -draw "rectangle 3,1 12,14"
t -fill '#e8b84a' -draw "rectangle 1,4 14,13" -fill '#f3d58a' -draw "polygon 3,7 15,7 13,13 1,13"
t -fill "$blue" -draw "rectangle 1,1 14,14" -fill white -draw "rectangle 4,2 11,6" -draw "rectangle 4,9 11,14"
t -fill "$blue" -draw "rectangle 1,1 14,14" -fill white -draw "rectangle 4,2 11,6" -fill '#e8b84a' -draw "rectangle 8,9 14,14"
t -fill '#7a7f87' -draw "rectangle 1,6 14,11" -fill white -draw "rectangle 4,1 11,6" -draw "rectangle 4,11 11,14"
t -fill none -stroke '#d9534f' -strokewidth 2 -draw "line 3,3 12,12 line 12,3 3,12"
t -fill none -stroke "$blue" -strokewidth 2 -draw "arc 3,4 13,14 180,360" -fill "$blue" -stroke none -draw "polygon 1,9 5,9 3,5"
t -fill none -stroke "$navy" -draw "circle 4,12 6,12 circle 11,12 13,12 line 5,10 11,2 line 10,10 4,2"
t -fill white -stroke "$navy" -draw "rectangle 1,1 9,11 rectangle 6,4 14,14"
t -fill '#e8b84a' -stroke "$navy" -draw "rectangle 2,2 13,14" -fill white -draw "rectangle 5,5 14,14"
convert "$tools"/*.png +append "${png[@]}" "$(out 304)"
