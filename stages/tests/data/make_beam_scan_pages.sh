#!/bin/sh
# Makes keyboard-invention-quaver-beams-through-lines-grey-scan-16pt.jpg: twelve bars of a two-part
# invention for keyboard in 2/4 and two sharps
# (keyboard-invention-quaver-beams-through-lines-grey-scan-16pt.xml), two systems. In bar 9 each hand has
# a pair of quavers on stems down whose beam rises through the stave's lower lines, merged with them on the
# scan. Set by LilyPond at 16 points as the committed pages are set (one-bit at 300 dpi), then scanned
# grey: turned 0.8 degrees, blurred, its levels narrowed, grainy (ImageMagick's noise from a fixed seed),
# its top 860 rows (both systems) saved as JPEG at quality 88. Needs LilyPond (with musicxml2ly) and
# ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
name=keyboard-invention-quaver-beams-through-lines-grey-scan-16pt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$set_page" "$here/$name.xml" "$work/page.tif" 16
convert -seed 12 "$work/page.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x860+0+0 +repage -quality 88 \
    -units PixelsPerInch -density 300 "$here/$name.jpg"
