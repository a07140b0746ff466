#!/bin/sh
# Makes wind-quintet-grey-scan-16pt.jpg: the wind quintet of wind-quintet-grey-scan-16pt.xml set by LilyPond
# at 16 points as the committed pages are set (one-bit at 300 dpi), then scanned grey: turned 0.8 degrees,
# blurred, its levels narrowed, grainy (ImageMagick's noise from a fixed seed), its top 1,200 rows (the
# whole system) saved as JPEG at quality 75. A speck between the second stave's first bar line and the
# next note reads as an ornament's word. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$set_page" "$here/wind-quintet-grey-scan-16pt.xml" "$work/page.tif" 16
convert -seed 2 "$work/page.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x1200+0+0 +repage -quality 75 \
    -units PixelsPerInch -density 300 "$here/wind-quintet-grey-scan-16pt.jpg"
