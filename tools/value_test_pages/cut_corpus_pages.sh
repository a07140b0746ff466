#!/bin/sh
# Cuts the one-system pages of the note-value stage's tests out of the committed corpus pages
# (tools/score_notes/pages/, rendered from the public MusicXML test suite by LilyPond and MuseScore):
# a band of full page width, kept at 300 dots per inch as one-bit CCITT group 4 TIFF files in
# stages/values/tests/data/, and one whole page bowed (below). Run from the repository's root:
#   tools/value_test_pages/cut_corpus_pages.sh
# Needs ImageMagick's convert; the tests read only the committed files.
set -eu
pages=tools/score_notes/pages
out=stages/values/tests/data
mkdir -p "$out"
cut() {  # engraver, piece, first row, rows, output name
    convert "$pages/$1/$2.tif" -crop "2480x$4+0+$3" +repage -compress Group4 -units PixelsPerInch \
        -density 300 "$out/$5.tif"
    echo "$out/$5.tif"
}
cut lilypond 21g-Chords-Tremolos 0 600 21g
cut musescore 21g-Chords-Tremolos 200 700 21g-ms
cut musescore 23b-Tuplets-Styles 330 450 23b-ms
cut lilypond 23b-Tuplets-Styles 520 540 23b-end
cut musescore 23f-Tuplets-DurationButNoBracket 360 520 23f-ms
# A whole page bowed as a book's page curls towards the binding: every column moved down by a sine of
# 20 pixels over 6,000 columns, made one-bit again.
bowed() {  # engraver, piece, output name
    convert "$pages/$1/$2.tif" -colorspace Gray -background white -wave 20x6000 -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$out/$3.tif"
    echo "$out/$3.tif"
}
bowed lilypond 21g-Chords-Tremolos 21g-bowed
