#!/usr/bin/env bash
# Draws the program's pictures into resources/pictures/.
# The results are committed, so the build never depends on font rendering;
# run this again only after changing a picture. Same tools, same bytes.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/pictures"
# /usr/local/bin may hold a stand-in; the real ImageMagick lives in /usr/bin.
im=/usr/bin/convert
cjk=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
latin_bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

for f in "$im" "$cjk" "$latin_bold"; do
  [ -e "$f" ] || { echo "missing: $f" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Palette shared by every picture, so the strips, buttons and banners match.
strip_top='#3c3c41'
strip_bottom='#1b1b1e'
panel='#202020'        # the tree's and the list title strip's background (32, 32, 32)
accent='#2d8cf0'
accent_dark='#1763c4'
glyph='#d6d6d6'

# Every output drops metadata; JPEGs keep full colour resolution so that the
# small glyphs stay crisp.
jpeg() { "$im" "$1" -strip -sampling-factor 1x1 -quality "${3:-95}" "JPEG:$2"; }
bmp24() { "$im" "$1" -strip -alpha off -type TrueColor "BMP3:$2"; }

# --- MainWindow title strip: drawn at 1003 x 10, stretched to 1030 x 16 ------
"$im" -size 1003x10 "gradient:$strip_top-$strip_bottom" \
  -fill '#55555c' -draw 'line 0,0 1002,0' \
  -fill '#111113' -draw 'line 0,9 1002,9' \
  "$work/title_main.png"
jpeg "$work/title_main.png" "$out/title_main.jpg" 97

# The two caption buttons sit on the stretched strip at x 972 and 987; cut
# their background out of the strip as the screen shows it so that they blend.
"$im" "$work/title_main.png" -filter point -resize '1030x16!' "$work/strip_screen.png"
caption_button() { # name x draw-commands
  "$im" "$work/strip_screen.png" -crop "15x15+$2+0" +repage \
    -stroke "$glyph" -fill none "${@:3}" "$work/$1.png"
  jpeg "$work/$1.png" "$out/$1.jpg" 100
}
# One-pixel glyphs without smoothing: crisp at this size.
caption_button btn_close 987 +antialias -strokewidth 1 -draw 'line 4,4 10,10' -draw 'line 10,4 4,10'
caption_button btn_minimise 972 -stroke none -fill "$glyph" -draw 'rectangle 4,9 10,9'

# --- The program's emblem: a play triangle in a blue disc ---------------------
# Drawn four times larger and reduced, which gives clean edges at every size.
emblem() { # size file
  local s=$1 big=$(($1 * 4))
  "$im" -size "${big}x${big}" xc:none \
    \( -size "${big}x${big}" "gradient:#5aa9ff-$accent_dark" \) \
    \( -size "${big}x${big}" xc:black -fill white \
       -draw "circle $((big / 2)),$((big / 2)) $((big / 2)),$((big / 32))" \) \
    -delete 0 -alpha off -compose CopyOpacity -composite \
    -fill white -stroke none \
    -draw "polygon $((big * 3 / 8)),$((big / 4)) $((big * 3 / 8)),$((big * 3 / 4)) $((big * 3 / 4)),$((big / 2))" \
    -filter box -resize "${s}x${s}" -depth 8 "$2"
}

# --- Logo banner: 554 x 99, stretched to 576 x 104 ----------------------------
emblem 72 "$work/emblem72.png"
"$im" -size 554x99 "gradient:#2a2a30-#141416" \
  -fill '#34343a' -draw 'line 0,0 553,0' \
  "$work/emblem72.png" -geometry +24+13 -composite \
  -font "$latin_bold" -pointsize 50 -fill white -annotate +112+68 'Tavelo' \
  -fill '#3a3a42' -draw 'rectangle 318,24 319,74' \
  -font "$cjk" -pointsize 22 -fill '#f0f0f0' -annotate +340+47 '免费的在线播放器' \
  -pointsize 13 -fill '#8f96a0' -annotate +341+71 '磁力 · ED2K · BT · HTTP · RTSP' \
  "$work/logo.png"
bmp24 "$work/logo.png" "$out/logo.bmp"

# --- Warning: asks for a video address ---------------------------------------
"$im" -size 350x135 "gradient:#303036-#1c1c20" \
  -fill none -stroke '#e8a33c' -strokewidth 1 -draw 'rectangle 0,0 349,134' \
  -stroke none -fill '#e8a33c' -draw 'circle 52,67 52,43' \
  -fill '#1c1c20' -draw 'roundrectangle 49,52 55,73 2,2' -draw 'circle 52,81 52,77' \
  -font "$cjk" -fill white -pointsize 26 -annotate +94+66 '请输入视频地址' \
  -fill '#a9afb8' -pointsize 14 -annotate +95+92 '将链接粘贴到下方后点击播放' \
  "$work/warning.png"
jpeg "$work/warning.png" "$out/warning.jpg"

# --- Update prompt: white on blue; the buttons lie on y 96..120 ---------------
"$im" -size 350x135 "gradient:#2f84e0-#1a5cb0" \
  -fill none -stroke '#6aaef5' -strokewidth 1 -draw 'rectangle 0,0 349,134' \
  -stroke white -strokewidth 3 -draw 'circle 56,46 56,26' \
  -stroke none -fill white -draw 'polygon 56,33 45,46 52,46 52,58 60,58 60,46 67,46' \
  -font "$cjk" -pointsize 24 -annotate +92+55 '有新版本是否更新？' \
  -fill '#c9e0fa' -pointsize 13 -annotate +93+78 '下载完成后程序会自动退出' \
  -fill '#4b93e4' -draw 'rectangle 16,86 333,86' \
  "$work/update_prompt.png"
jpeg "$work/update_prompt.png" "$out/update_prompt.jpg"

# --- Play button: 191 x 45 -----------------------------------------------------
"$im" -size 191x45 "gradient:#4aa3f7-$accent_dark" \
  -fill none -stroke '#0f4f9e' -strokewidth 1 -draw 'rectangle 0,0 190,44' \
  -stroke '#86c2ff' -draw 'line 1,1 189,1' \
  -stroke none -fill white -draw 'polygon 62,13 62,32 79,22.5' \
  -font "$cjk" -pointsize 24 -annotate +90+32 '播放' \
  "$work/btn_play.png"
jpeg "$work/btn_play.png" "$out/btn_play.jpg" 97

# --- ListWindow title strip: 379 x 16, a label lies over most of it -----------
# Only the top row and the first pixels on the left stay uncovered; everything
# else is the strip's own colour so the picture blends into the strip.
"$im" -size 379x16 "xc:$panel" \
  \( -size 1x379 "gradient:$accent-$panel" -rotate -90 \) \
  -geometry +0+0 -composite \
  -fill "$accent" -draw 'rectangle 12,3 13,12' \
  "$work/title_list.png"
bmp24 "$work/title_list.png" "$out/title_list.bmp"

# --- Search magnifier: dark rim, pale glass, blue handle; shown on white -----
magnifier() { # size file
  local s=$1 b=$(($1 * 8))
  local c=$((b * 406 / 1000)) r=$((b * 25 / 100)) w=$((b * 11 / 100))
  local h0=$((b * 61 / 100)) h1=$((b * 92 / 100)) hw=$((b * 17 / 100))
  "$im" -size "${b}x${b}" xc:none \
    -stroke "$accent_dark" -strokewidth "$hw" -draw "line $h0,$h0 $h1,$h1" \
    -stroke '#3b4350' -strokewidth "$w" -fill '#d8ebff' \
    -draw "circle $c,$c $((c + r)),$c" \
    -stroke none -fill '#ffffff' \
    -draw "ellipse $((c - r * 35 / 100)),$((c - r * 35 / 100)) $((r * 22 / 100)),$((r * 14 / 100)) 0,360" \
    -filter box -resize "${s}x${s}" -depth 8 "$2"
}
for s in 16 32 48 64 128; do magnifier "$s" "$work/search$s.png"; done
"$im" "$work"/search{16,32,48,64,128}.png "ICO:$out/search.ico"

# --- Program icon: the emblem --------------------------------------------------
for s in 16 32 48 256; do emblem "$s" "$work/icon$s.png"; done
"$im" "$work"/icon{16,32,48}.png \
  \( "$work/icon256.png" -define png:exclude-chunks=date,time \) "ICO:$out/tavelo.ico"

# --- Tree item: a frame of film with a play mark, on the tree's background ----
"$im" -size 16x15 "xc:$panel" +antialias \
  -fill '#9aa3ae' -draw 'rectangle 1,2 14,12' \
  -fill "$panel" \
  -draw 'point 3,3' -draw 'point 6,3' -draw 'point 9,3' -draw 'point 12,3' \
  -draw 'point 3,11' -draw 'point 6,11' -draw 'point 9,11' -draw 'point 12,11' \
  -fill "$accent" -draw 'rectangle 2,5 13,9' \
  -fill white -draw 'line 7,5 7,9' -draw 'line 8,6 8,8' -draw 'point 9,7' \
  "$work/tree_item.png"
bmp24 "$work/tree_item.png" "$out/tree_item.bmp"

echo "pictures written to $out"
