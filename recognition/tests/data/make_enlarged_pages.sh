#!/bin/sh
# Makes 31c-600dpi.tif, 21d-600dpi.tif and 22a-600dpi.tif: three of the committed LilyPond pages
# (tools/score_notes/pages/lilypond/, 300 dpi) enlarged to 600 dpi and made one-bit again, as a scanner
# that doubles its optical resolution gives them: every row and column of the page comes twice. And
# 31c-1200dpi.tif, the first of them enlarged to 1,200 dpi the same way. Needs ImageMagick (with a
# resource policy that lets it hold a 600 dpi page in memory, or it takes minutes; a 1,200 dpi page takes
# four times as much).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages=${1:-$here/../../../tools/score_notes/pages/lilypond}
for page in 31c-MetronomeMarks 21d-Chords-SchubertStabatMater 22a-Noteheads; do
    convert "$pages/$page.tif" -resize 200% -threshold 50% -type bilevel -compress Group4 \
        -units PixelsPerInch -density 600 "$here/${page%%-*}-600dpi.tif"
done
convert "$pages/31c-MetronomeMarks.tif" -resize 400% -threshold 50% -type bilevel -compress Group4 \
    -units PixelsPerInch -density 1200 "$here/31c-1200dpi.tif"
