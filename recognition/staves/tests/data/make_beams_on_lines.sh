#!/bin/sh
# Makes beams-on-lines-600dpi.tif: the committed LilyPond page of 99a (tools/score_notes/pages/lilypond/,
# 300 dpi, one stave whose two lowest lines lie under beams) at twice its size, as a 600 dpi scan of the
# page, made one-bit again. Needs ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages=${1:-$here/../../../../tools/score_notes/pages/lilypond}
convert "$pages/99a-Sibelius5-IgnoreBeaming.tif" -colorspace Gray -resize 200% -threshold 50% \
    -type bilevel -compress Group4 -units PixelsPerInch -density 600 "$here/beams-on-lines-600dpi.tif"
