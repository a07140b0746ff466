#!/bin/sh
# Makes invention-minim-rest-on-its-own-ledger-line-grey-scan-16pt.jpg: the two-part invention of
# invention-minim-rest-on-its-own-ledger-line-grey-scan-16pt.xml (4/4, C major, six bars in two systems,
# the right hand's second voice holding a minim under its semiquavers, then a minim rest) set by LilyPond
# at 16 points as the committed pages are set (one-bit at 300 dpi), then scanned grey: turned 0.8 degrees,
# blurred, its levels narrowed, grainy (ImageMagick's noise from a fixed seed), its top 950 rows (both
# systems) saved as JPEG at quality 88. The sixth bar's rest stands under the stave on a short ledger line
# of its own, which the scan wears thin at its edges. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$set_page" "$here/invention-minim-rest-on-its-own-ledger-line-grey-scan-16pt.xml" "$work/page.tif" 16
convert -seed 40 "$work/page.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x950+0+0 +repage -quality 88 \
    -units PixelsPerInch -density 300 "$here/invention-minim-rest-on-its-own-ledger-line-grey-scan-16pt.jpg"
