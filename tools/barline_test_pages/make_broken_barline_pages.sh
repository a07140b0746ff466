#!/bin/sh
# Cuts the real pages of the dotted, dashed, tick and short bar lines out of the committed corpus pages
# (tools/score_notes/pages/): the systems of the page at its width and 300 dots per inch, stored as one-bit
# CCITT group 4 TIFF files in stages/barlines/tests/data/.
#   46a-lilypond: two systems, a dotted and a dashed bar line in the first, a tick and a short one in the
#                 second. 46a-musescore: the same bar lines in one system.
#   46b-lilypond: a dotted line in the middle of a 4/4 bar, which does not end it.
# Run from the repository's root: tools/barline_test_pages/make_broken_barline_pages.sh
# Needs ImageMagick's convert; the tests read only the committed files.
set -eu
cut() {
    convert "tools/score_notes/pages/$1.tif" -crop "2480x$3+0+$2" +repage -units PixelsPerInch -density 300 \
        -threshold 50% -define "tiff:rows-per-strip=$3" -compress Group4 "stages/barlines/tests/data/$4.tif"
    echo "stages/barlines/tests/data/$4.tif"
}
cut lilypond/46a-Barlines 20 540 46a-lilypond
cut musescore/46a-Barlines 360 300 46a-musescore
cut lilypond/46b-MidmeasureBarline 20 280 46b-lilypond
