#!/bin/sh
# Cuts the real pages of the rhythm tests out of the committed corpus pages (tools/score_notes/pages/):
# the first system of 03a as LilyPond sets it (a bar of one semibreve, then a bar of every value from the
# semibreve down), the third system of 02a as LilyPond sets it (a dotted rest of every value), the second
# system of 02a as MuseScore sets it (the same rests, the upper hooks of the short ones reaching further
# right than their lower ones) and the one system of 11c as LilyPond sets it (signatures of sums, 3+2/8 and 5+3+1/4, over bars of their
# length). Each cut keeps the page's width and 300 dots per inch, from the given row for the given height (the system with a
# margin), and is stored as a one-bit CCITT group 4 TIFF file in stages/tests/data/. Run from the
# repository's root:
#   tools/rhythm_test_pages/make_rhythm_test_pages.sh
# Needs ImageMagick's convert; the tests read only the committed files.
set -eu
cut() {
    convert "tools/score_notes/pages/$1.tif" -crop "2480x$3+0+$2" +repage -units PixelsPerInch -density 300 \
        -threshold 50% -define "tiff:rows-per-strip=$3" -compress Group4 "stages/tests/data/$4.tif"
    echo "stages/tests/data/$4.tif"
}
cut lilypond/03a-Rhythm-Durations 0 300 03a-cut
cut lilypond/02a-Rests-Durations 520 320 02a-cut
cut musescore/02a-Rests-Durations 760 320 02a-musescore
cut lilypond/11c-TimeSignatures-Complex 0 300 11c-cut
