#!/bin/sh
# Makes 23a-sideways-left.tif and 23a-sideways-right.tif: the committed LilyPond page of 23a
# (tools/score_notes/pages/lilypond/, 300 dpi) taken to 150 dpi one-bit, as make_low_resolution_pages.sh
# makes 23a-150dpi.tif, and turned a quarter anticlockwise and clockwise, as a page laid on the scanner on
# its side either way; 11a-sideways-left.jpg and 11a-sideways-right.jpg, the page of 11a taken to 150 dpi
# grey as 11a-150dpi.jpg is and turned the same ways; and 21e-sideways-left.tif, the page of 21e (one stave
# of two bars) at its own 300 dpi, turned a quarter anticlockwise. Needs ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages=${1:-$here/../../../tools/score_notes/pages/lilypond}
for turn in left:-90 right:90; do
    side=${turn%%:*}
    degrees=${turn#*:}
    convert "$pages/23a-Tuplets.tif" -resize 50% -threshold 55% -rotate "$degrees" -type bilevel \
        -compress Group4 -units PixelsPerInch -density 150 "$here/23a-sideways-$side.tif"
    convert "$pages/11a-TimeSignatures.tif" -resize 50% -colorspace Gray -rotate "$degrees" -quality 85 \
        "$here/11a-sideways-$side.jpg"
done
convert "$pages/21e-Chords-PickupMeasures.tif" -rotate -90 -type bilevel -compress Group4 \
    -units PixelsPerInch -density 300 "$here/21e-sideways-left.tif"
