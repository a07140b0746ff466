#!/bin/sh
# Makes harpsichord-invention-quaver-rests-on-lines-grey-scan-16pt.jpg: the first fourteen bars of an
# invention for harpsichord in 2/4 and one sharp on two staves
# (harpsichord-invention-quaver-rests-on-lines-grey-scan-16pt.xml), its quaver rests hanging from lines of
# the stave. Set by LilyPond at 16 points as the committed pages are set (one-bit at 300 dpi), then scanned
# grey: turned 0.8 degrees, blurred, its levels narrowed, grainy (ImageMagick's noise from a fixed seed),
# its top 850 rows (both systems) saved as JPEG at quality 75. Needs LilyPond (with musicxml2ly) and
# ImageMagick.
#
# Makes harpsichord-invention-quaver-rests-line-to-line-grey-scan-16pt.jpg too: the first fourteen bars of
# another invention in 2/4 and two sharps (harpsichord-invention-quaver-rests-line-to-line-grey-scan-16pt.xml),
# quaver rests opening bars of the lower stave, each from its second line to its fourth. Set the same way,
# then scanned grey turned 0.6 degrees and blurred a little more.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
name=harpsichord-invention-quaver-rests-on-lines-grey-scan-16pt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$set_page" "$here/$name.xml" "$work/page.tif" 16
convert -seed 1 "$work/page.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x850+0+0 +repage -quality 75 \
    -units PixelsPerInch -density 300 "$here/$name.jpg"
name=harpsichord-invention-quaver-rests-line-to-line-grey-scan-16pt
"$set_page" "$here/$name.xml" "$work/page.tif" 16
convert -seed 1 "$work/page.tif" -colorspace Gray -background white -rotate 0.6 +repage -blur 0x1.0 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x850+0+0 +repage -quality 75 \
    -units PixelsPerInch -density 300 "$here/$name.jpg"
