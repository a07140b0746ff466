#!/bin/sh
# Makes two pages. keyboard-invention-quaver-beams-through-lines-grey-scan-16pt.jpg: twelve bars of a
# two-part invention for keyboard in 2/4 and two sharps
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
# treble-chords-ledger-lines-reaching-stems-16pt.tif: 28 bars of chords of two to five notes in the treble
# clef, many holding a second (treble-chords-ledger-lines-reaching-stems.xml, generated for these tests), set
# at 16 points, one-bit. In bar 24 the ledger line through a chord's A, the head of a second left of its
# stem, reaches the end of the crotchet chord's stem before it.
name=treble-chords-ledger-lines-reaching-stems
"$set_page" "$here/$name.xml" "$here/$name-16pt.tif" 16
