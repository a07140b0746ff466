#!/bin/sh
# Makes cello-key-sharp-under-a-slur-grey-scan-16pt.jpg (and the violin page below): the cello study of
# cello-key-sharp-under-a-slur-grey-scan-16pt.xml (2/4, three sharps, bass clef, ten bars in two systems) set
# by LilyPond at 16 points as the committed pages are set (one-bit at 300 dpi), then scanned grey: turned
# 0.8 degrees, blurred, its levels narrowed, grainy (ImageMagick's noise from a fixed seed), its top 750
# rows (both systems) saved as JPEG at quality 75. The second system's slur starts against the key's third
# sharp. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$set_page" "$here/cello-key-sharp-under-a-slur-grey-scan-16pt.xml" "$work/page.tif" 16
convert -seed 8 "$work/page.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x750+0+0 +repage -quality 75 \
    -units PixelsPerInch -density 300 "$here/cello-key-sharp-under-a-slur-grey-scan-16pt.jpg"
# violin-key-sharps-grey-scan-16pt.jpg: the violin study of violin-key-sharps-grey-scan-16pt.xml (4/4, seven
# sharps, four bars in one system), set and scanned the same way from seed 28, the whole page kept, saved at
# quality 60. The scan thickens the middle of the key's A sharp into a blob the engine takes for a head.
"$set_page" "$here/violin-key-sharps-grey-scan-16pt.xml" "$work/violin.tif" 16
convert -seed 28 "$work/violin.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -quality 60 -units PixelsPerInch -density 300 \
    "$here/violin-key-sharps-grey-scan-16pt.jpg"
