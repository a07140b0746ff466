#!/bin/sh
# Makes 01a-strip.tif: the first system of the committed LilyPond page of 01a (tools/score_notes/pages/
# lilypond/, 300 dpi), cut out as a strip six and a half times as wide as high, as a scan of one line of
# music is. Needs ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages=${1:-$here/../../../tools/score_notes/pages/lilypond}
convert "$pages/01a-Pitches-Pitches.tif" -crop 2480x380+0+30 +repage -type bilevel -compress Group4 \
    -units PixelsPerInch -density 300 "$here/01a-strip.tif"
