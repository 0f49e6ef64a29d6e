#!/bin/sh
# Regenerates the program's pictures with ImageMagick 6:
#   banner.png   954 x 55   banner of the main window
#   splash.png   324 x 243  picture of the wait splash
#   xxgkbg.png   tile       background of the left column of policy pages
# The build does not run this script; the PNG files are kept in the repository.
set -eu

cd "$(dirname "$0")"
CONVERT=${CONVERT:-/usr/bin/convert}
FONT=${FONT:-/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc}
[ -f "$FONT" ] || { echo "font not found: $FONT" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Same bytes on every run: no time stamps or other changing chunks.
STRIP="-depth 8 -strip -define png:exclude-chunks=date,time"

# --- banner -------------------------------------------------------------------
# A deep blue-green band with soft light arcs, a small emblem (an open book
# under a rising sun), the title and the subtitle.
"$CONVERT" -size 954x55 gradient:'#0e3d5c'-'#2a8a8c' -rotate -90 -resize 954x55! \
    -fill none -stroke 'rgba(255,255,255,0.10)' -strokewidth 14 \
    -draw "ellipse 760,95 260,70 180,360" \
    -stroke 'rgba(255,255,255,0.07)' -strokewidth 8 \
    -draw "ellipse 880,-30 200,60 0,180" \
    -stroke none -fill '#f5c26b' -draw "circle 33,24 33,13" \
    -fill '#0e3d5c' -draw "rectangle 14,26 52,40" \
    -fill '#ffffff' -draw "polygon 16,29 32,32 32,46 16,43" \
    -fill '#e6eef0' -draw "polygon 34,32 50,29 50,43 34,46" \
    -font "$FONT" -fill '#ffffff' -pointsize 30 -annotate +66+38 'Veltrano' \
    -fill '#f5c26b' -draw "rectangle 216,14 218,42" \
    -fill '#eaf4f4' -pointsize 18 -annotate +232+35 '浙江高考志愿填报助手' \
    -fill 'rgba(255,255,255,0.80)' -pointsize 13 -gravity east -annotate +22+1 '查询数据 · 招生政策 · 志愿拟合' \
    $STRIP banner.png

# --- splash: a wooden sign hanging from a hook ----------------------------------
"$CONVERT" -size 324x243 gradient:'#dcecf7'-'#f7f3ea' "$tmp/sky.png"
# Wood: brown noise stretched into grain, cut to a rounded board.
"$CONVERT" -size 250x120 xc:'#b9793f' -seed 7 +noise Gaussian -blur 0x0.6 -resize 250x8! -resize 250x120! \
    -modulate 100,80 -fill '#8a5528' -colorize 18% "$tmp/grain.png"
"$CONVERT" -size 250x120 xc:none -fill white -draw "roundrectangle 0,0 249,119 16,16" "$tmp/mask.png"
"$CONVERT" "$tmp/grain.png" "$tmp/mask.png" -alpha off -compose copy_opacity -composite "$tmp/board.png"
"$CONVERT" "$tmp/board.png" -fill none -stroke '#6b3d17' -strokewidth 4 \
    -draw "roundrectangle 2,2 247,117 14,14" \
    -stroke '#d9a566' -strokewidth 1 -draw "roundrectangle 8,8 241,111 10,10" \
    "$tmp/board2.png"
# Shadow of the board.
"$CONVERT" "$tmp/board2.png" -background '#303030' -shadow 45x5+4+6 "$tmp/shadow.png"
"$CONVERT" "$tmp/sky.png" \
    "$tmp/shadow.png" -geometry +33+96 -composite \
    "$tmp/board2.png" -geometry +37+100 -composite \
    -stroke '#7a5a3a' -strokewidth 3 -draw "line 162,38 77,120" -draw "line 162,38 246,120" \
    -stroke none -fill '#5a3212' -draw "circle 77,120 77,115" -draw "circle 246,120 246,115" \
    -fill '#6e6e6e' -draw "circle 162,36 162,29" \
    -fill '#a0a0a0' -draw "circle 161,35 161,32" \
    -fill none -stroke '#5c5c5c' -strokewidth 4 -draw "arc 150,14 174,40 170,370" \
    -stroke none -font "$FONT" -gravity north \
    -fill '#4a2a0e' -pointsize 30 -annotate +1+136 '网页加载中' \
    -fill '#fff1d6' -pointsize 30 -annotate +0+135 '网页加载中' \
    -fill '#3f2410' -pointsize 18 -annotate +1+178 '请稍候……' \
    -fill '#ffe8bf' -pointsize 18 -annotate +0+177 '请稍候……' \
    -fill '#7c8c99' -pointsize 11 -gravity south -annotate +0+8 '正在为您打开学校的网页' \
    $STRIP splash.png

# --- background tile of the policy pages' left column --------------------------
# Pale paper with a faint diagonal weave, light enough for dark text.
"$CONVERT" -size 48x48 xc:'#f8f5ee' \
    -stroke '#f0ebe0' -strokewidth 1 -draw "line 0,48 48,0" -draw "line -24,48 24,0" -draw "line 24,48 72,0" \
    -stroke '#f4f0e8' -draw "line 0,0 48,48" -draw "line -24,0 24,48" -draw "line 24,0 72,48" \
    $STRIP xxgkbg.png

echo "pictures written: banner.png splash.png xxgkbg.png"
