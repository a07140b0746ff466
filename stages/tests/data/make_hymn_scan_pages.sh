#!/bin/sh
# Makes hymn-ending-on-semibreves-a-third-apart-grey-scan-16pt.jpg: five bars of a hymn for four voices in
# 4/4 and four flats with two verses between the staves
# (hymn-ending-on-semibreves-a-third-apart-grey-scan-16pt.xml), one system. In the last bar the soprano and
# the alto end on semibreves a third apart in the treble stave's spaces, the tenor and the bass likewise on
# the bass stave. Set by LilyPond at 16 points as the committed pages are set (one-bit at 300 dpi), then
# scanned grey: turned 0.8 degrees, blurred, its levels narrowed, grainy (ImageMagick's noise from a fixed
# seed), its top 1,100 rows saved as JPEG at quality 88. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
name=hymn-ending-on-semibreves-a-third-apart-grey-scan-16pt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$set_page" "$here/$name.xml" "$work/page.tif" 16
convert -seed 12 "$work/page.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x1100+0+0 +repage -quality 88 \
    -units PixelsPerInch -density 300 "$here/$name.jpg"
