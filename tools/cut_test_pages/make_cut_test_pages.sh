#!/bin/sh
# Cuts the real pages of the stage tests that hold single faults of the corpus pages out of the committed
# pages (tools/score_notes/pages/): a few systems each, at the page's width and 300 dots per inch, from
# the given row for the given height, stored as one-bit CCITT group 4 TIFF files in stages/tests/data/ (or
# the folder given after the name).
#   71f-cut: two systems of chord names over low notes, with lyrics whose i dots stand right below
#            the heads (LilyPond).
#   41c-cut: seven staves of one system, five of which lost one or two of their thin lines to the one-bit
#            rendering, two of them so badly that the line search found nothing (MuseScore).
#   46a-lilypond, 46a-musescore, 46b-lilypond (stages/barlines/tests/data/): dotted, dashed, tick and short
#            bar lines (46a: two systems as LilyPond sets them, one as MuseScore does), and 46b's dotted
#            line in the middle of a 4/4 bar, which does not end it.
#   41g-cut: four staves of small size (15-pixel gaps) in nested brackets and braces, whose staves must
#            start right of the bracket, not at the braces (LilyPond).
#   03a-musescore: one system of double-dotted notes whose second dots MuseScore sets half a space after the
#            first, ending in a beamed run whose outermost beam starts some forty spaces left of its last
#            stems (MuseScore).
#   03a-courtesy: one system of dotted notes ending in a 28/2 that announces the next system's metre, an
#            upper number the engine has no shape for (MuseScore).
#   14a-musescore (stages/barlines/tests/data/): a one-line stave over a five-line one, the bar lines
#            drawn through both, so that only the lower stave's part of them can be found (MuseScore).
#   46i-cut (stages/heads/tests/data/): one system of crotchets, two of them side by side at one pitch,
#            touching, under which no head may be found (LilyPond).
#   23a-lilypond, 23a-musescore (engine/symbols/tests/data/): the one system of 23a, whose 14/4 signature
#            comes closest to the shape of 12 as a whole (both engravers).
#   33c-lilypond (engine/symbols/tests/data/): the one system of 33c, whose last bar has a minim rest of
#            the second voice under the stave, standing on a ledger line of its own (LilyPond).
#   22a-lilypond, 22a-musescore (stages/keys/tests/data/): a key of three sharps cancelled by three
#            naturals, after a single bar line in the middle of the last system (LilyPond), and after the
#            double bar line that ends a system, the next system showing no key (MuseScore).
#   33a-musescore (stages/values/tests/data/): the two systems of 33a in 3/4, whose bar 19 holds a two-note
#            tremolo of two minims that no reading fits to the bar (MuseScore).
#   43d-musescore: the one system of 43d, whose chords of bar 2 share a beam across the two staves, the
#            outer head of two of them touching it (MuseScore).
# Run from the repository's root: tools/cut_test_pages/make_cut_test_pages.sh
# Needs ImageMagick's convert; the tests read only the committed files.
set -eu
cut() {
    out="${5:-stages/tests/data}/$4.tif"
    convert "tools/score_notes/pages/$1.tif" -crop "2480x$3+0+$2" +repage -units PixelsPerInch -density 300 \
        -threshold 50% -define "tiff:rows-per-strip=$3" -compress Group4 "$out"
    echo "$out"
}
cut lilypond/71f-AllChordTypes 540 580 71f-cut
cut musescore/41c-StaffGroups 1140 740 41c-cut
cut musescore/12a-Clefs 300 420 12a-cut
cut lilypond/41g-StaffGroups-NestingOrder 0 640 41g-cut
cut musescore/03a-Rhythm-Durations 1500 440 03a-musescore
cut musescore/03a-Rhythm-Durations 760 380 03a-courtesy
cut lilypond/46a-Barlines 20 540 46a-lilypond stages/barlines/tests/data
cut musescore/46a-Barlines 360 300 46a-musescore stages/barlines/tests/data
cut lilypond/46b-MidmeasureBarline 20 280 46b-lilypond stages/barlines/tests/data
cut musescore/14a-StaffDetails-LineChanges 100 900 14a-musescore stages/barlines/tests/data
cut lilypond/46i-OverfullMeasures 40 300 46i-cut stages/heads/tests/data
cut lilypond/23a-Tuplets 20 320 23a-lilypond engine/symbols/tests/data
cut musescore/23a-Tuplets 340 340 23a-musescore engine/symbols/tests/data
cut lilypond/33c-Spanners-Slurs 0 340 33c-lilypond engine/symbols/tests/data
cut lilypond/22a-Noteheads 1310 700 22a-lilypond stages/keys/tests/data
cut musescore/22a-Noteheads 1990 700 22a-musescore stages/keys/tests/data
cut musescore/33a-Spanners 300 800 33a-musescore stages/values/tests/data
cut musescore/43d-MultiStaff-StaffChange 300 640 43d-musescore
