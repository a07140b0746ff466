#!/bin/sh
# Makes guitar-study-octave-clef-figure-broken-grey-scan-16pt.jpg: the guitar study of
# guitar-study-octave-clef-figure-broken-grey-scan-16pt.xml (4/4, treble clef an octave down, two sharps then
# six flats, thirteen bars in five systems) set by LilyPond at 16 points as the committed pages are set
# (one-bit at 300 dpi), then scanned grey: turned 0.8 degrees, blurred, its levels narrowed, grainy
# (ImageMagick's noise from a fixed seed), its top 1,250 rows (all five systems) saved as JPEG at quality 88.
# The lower loop of the fifth system's small 8 is broken at its foot. Needs LilyPond (with musicxml2ly) and
# ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$set_page" "$here/guitar-study-octave-clef-figure-broken-grey-scan-16pt.xml" "$work/page.tif" 16
convert -seed 40 "$work/page.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x1250+0+0 +repage -quality 88 \
    -units PixelsPerInch -density 300 "$here/guitar-study-octave-clef-figure-broken-grey-scan-16pt.jpg"
