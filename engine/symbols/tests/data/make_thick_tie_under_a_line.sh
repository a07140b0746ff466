#!/bin/sh
# Makes piano-piece-thick-tie-under-a-line-grey-scan.jpg from its MusicXML file: a generated piece for piano in
# two sharps and 4/4 whose bass ties two quavers under the stave's top line, set by LilyPond at a staff size
# of 16 points as the committed pages are set (one-bit at 300 dpi), then scanned grey: turned by 0.43
# degrees, blurred, grainy, the whole page saved as a JPEG file of quality 40. Needs LilyPond (with
# musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../../../tools/score_notes/set_page.sh" "$here/piano-piece-thick-tie-under-a-line-grey-scan.xml" \
    "$here/thick-tie.tif" 16
convert "$here/thick-tie.tif" -seed 2 -colorspace Gray -depth 8 -background white -rotate 0.43 -blur 0x0.8 \
    -attenuate 0.4 +noise Gaussian -quality 40 -units PixelsPerInch -density 300 \
    "$here/piano-piece-thick-tie-under-a-line-grey-scan.jpg"
rm "$here/thick-tie.tif"
