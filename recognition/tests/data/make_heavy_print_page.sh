#!/bin/sh
# Makes 01a-heavy-print-lilypond.tif and 13a-heavy-print-lilypond.tif: the committed LilyPond pages of the
# test suite's 01a and 13a (tools/score_notes/pages/lilypond/) made to look as a heavy print scanned one-bit
# too dark does: turned 0.4 degrees, blurred, grainy (ImageMagick's noise from a fixed seed) and
# thresholded at four fifths of white, which thickens every stroke by some pixels (the stave lines from
# three pixels to five, a quarter of their gap). Needs ImageMagick's convert.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages="$here/../../../tools/score_notes/pages/lilypond"
for page in 01a-Pitches-Pitches 13a-KeySignatures; do
    short=$(echo "$page" | cut -d- -f1)
    convert "$pages/$page.tif" -seed 5120 -background white -rotate 0.4 +repage -colorspace Gray -blur 0x1.2 \
        -attenuate 0.5 +noise Gaussian -threshold 80% -type bilevel -compress Group4 -units PixelsPerInch \
        -density 300 "$here/$short-heavy-print-lilypond.tif"
    echo "$here/$short-heavy-print-lilypond.tif"
done
