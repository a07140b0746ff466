#!/bin/sh
# Makes 11c-turned.tif: the committed LilyPond page of 11c (tools/score_notes/pages/lilypond/, 300 dpi,
# one stave under the sums 3+2 over 8 and 5+3+1 over 4) turned by a degree and a half, as a page laid
# crooked on the scanner, and made one-bit again. Needs ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages=${1:-$here/../../../tools/score_notes/pages/lilypond}
convert "$pages/11c-TimeSignatures-Complex.tif" -colorspace Gray -background white -rotate 1.5 +repage \
    -threshold 50% -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$here/11c-turned.tif"
