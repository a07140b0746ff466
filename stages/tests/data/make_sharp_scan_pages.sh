#!/bin/sh
# Makes viola-study-sharps-grey-scan-16pt.jpg: six bars of a study for viola in the alto clef in 4/4 and
# two sharps (viola-study-sharps-grey-scan-16pt.xml), runs of semiquavers with sharps and naturals low in
# the stave. Set by LilyPond at 16 points as the committed pages are set (one-bit at 300 dpi), then
# scanned grey: turned 0.8 degrees, blurred, its levels narrowed, grainy (ImageMagick's noise from a fixed
# seed). Its top 800 rows (all three systems) are kept and the rest of the page is left white, so that the
# page keeps its size, and it is saved as JPEG at quality 75. Needs LilyPond (with musicxml2ly) and
# ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
name=viola-study-sharps-grey-scan-16pt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$set_page" "$here/$name.xml" "$work/page.tif" 16
convert -seed 1 "$work/page.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x800+0+0 +repage -extent 2530x3544 \
    -quality 75 -units PixelsPerInch -density 300 "$here/$name.jpg"
# guitar-study-natural-sharp-grey-scan-16pt.jpg: four bars of a study for guitar in the octave treble clef
# in 4/4 and two sharps (guitar-study-natural-sharp-grey-scan-16pt.xml), the first bar's last crotchet an F
# sharp on the top line after a double sharp, its natural and sharp side by side. Set and scanned the same
# way from seed 40, its top 650 rows (the whole piece) kept.
name=guitar-study-natural-sharp-grey-scan-16pt
"$set_page" "$here/$name.xml" "$work/guitar.tif" 16
convert -seed 40 "$work/guitar.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x650+0+0 +repage -extent 2530x3544 \
    -quality 75 -units PixelsPerInch -density 300 "$here/$name.jpg"
