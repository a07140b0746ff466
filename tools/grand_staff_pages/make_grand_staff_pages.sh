#!/bin/sh
# Cuts the real grand-staff pages of the stave-assignment test out of the committed corpus pages: the one
# system of 43d as LilyPond sets it and of 43i as MuseScore sets it (tools/score_notes/pages/), whose
# beams cross between the treble and the bass stave. Each cut keeps the page's width and 300 dots per
# inch, from the given row for the given height (the system with a margin), and is stored as a one-bit
# CCITT group 4 TIFF file in stages/tests/data/. Beside them, three generated pieces for piano in 2/4
# whose right hand's beamed quavers and semiquavers dip onto the bass stave now and then, over a left hand
# in crotchets and minims, are set by LilyPond as one-bit pages at 300 dpi: one in two flats
# (stages/tests/data/piano-piece-semiquavers-beamed-across-the-staves.xml), one in C whose quavers beamed
# down onto the bass stave stand over the left hand's crotchets there
# (stages/tests/data/piano-piece-quavers-beamed-onto-the-bass-stave-over-crotchets.xml), and one in two
# sharps whose two such quavers in a bar are stemmed one up and one down
# (stages/tests/data/piano-piece-quavers-beamed-onto-the-bass-stave-stemmed-up-and-down.xml); and two in
# 4/4 whose beams cross under a minim of the other hand: one in two flats whose right hand's quavers dip
# onto the bass stave under the left hand's minims
# (stages/tests/data/piano-piece-quavers-beamed-onto-the-bass-stave-under-minims.xml), and one in C whose
# left hand's semiquavers and quavers rise onto the treble stave under the right hand's minims
# (stages/tests/data/piano-piece-semiquavers-beamed-onto-the-treble-stave-under-minims.xml); and one in
# 2/4 in two sharps whose left hand's semiquavers rise onto the treble stave to the end of a bar under the
# right hand's minim (stages/tests/data/piano-piece-semiquavers-beamed-onto-the-treble-stave-to-the-bars-end.xml);
# and one in 3/4 in two sharps whose right hand's quavers dip onto the bass stave under the left hand's
# minims (stages/tests/data/piano-piece-in-three-four-quavers-beamed-onto-the-bass-stave-under-a-minim.xml);
# and one in 6/8 in three flats whose right hand's beamed quavers and semiquavers dip onto the bass stave,
# a semiquaver drawn on the treble stave beamed to one drawn on the bass stave
# (stages/tests/data/piano-piece-in-six-eight-semiquavers-beamed-to-semiquavers-on-the-other-stave.xml);
# and one in 3/4 in C whose right hand's beats of quavers, semiquavers and dotted quavers dip onto the bass
# stave (stages/tests/data/piano-piece-dotted-quavers-and-semiquavers-beamed-onto-the-bass-stave.xml);
# and one in 2/4 in G whose left hand leaps in beamed quavers and semiquavers between a low bass and the top
# of its stave, each beam set between its low and high heads, the low heads stemmed up to it and the high
# ones down (stages/tests/data/piano-piece-left-hand-beamed-in-leaps-across-its-stave.xml); and, at a staff
# size of 16 points, one in 2/4 in C whose right hand leaps so between the foot of the treble stave and high
# above it, its stems left to LilyPond, which beams some leaps steeply with both stems down
# (stages/tests/data/piano-piece-right-hand-beamed-in-leaps-above-its-stave-16pt.xml).
# Run from the repository's root:
#   tools/grand_staff_pages/make_grand_staff_pages.sh
# Needs ImageMagick's convert, and lilypond with musicxml2ly for the set pages; the tests read only the
# committed files.
set -eu
cut() {
    convert "tools/score_notes/pages/$1.tif" -crop "2480x$3+0+$2" +repage -units PixelsPerInch -density 300 \
        -threshold 50% -define "tiff:rows-per-strip=$3" -compress Group4 "stages/tests/data/$4.tif"
    echo "stages/tests/data/$4.tif"
}
cut lilypond/43d-MultiStaff-StaffChange 0 700 43d-cut
cut musescore/43i-MultiStaff-StaffChange-SingleVoice 290 640 43i-cut
for page in piano-piece-semiquavers-beamed-across-the-staves \
    piano-piece-quavers-beamed-onto-the-bass-stave-over-crotchets \
    piano-piece-quavers-beamed-onto-the-bass-stave-stemmed-up-and-down \
    piano-piece-quavers-beamed-onto-the-bass-stave-under-minims \
    piano-piece-semiquavers-beamed-onto-the-treble-stave-under-minims \
    piano-piece-semiquavers-beamed-onto-the-treble-stave-to-the-bars-end \
    piano-piece-in-three-four-quavers-beamed-onto-the-bass-stave-under-a-minim \
    piano-piece-in-six-eight-semiquavers-beamed-to-semiquavers-on-the-other-stave \
    piano-piece-dotted-quavers-and-semiquavers-beamed-onto-the-bass-stave \
    piano-piece-left-hand-beamed-in-leaps-across-its-stave; do
    tools/score_notes/set_page.sh "stages/tests/data/$page.xml" "stages/tests/data/$page.tif"
    echo "stages/tests/data/$page.tif"
done
page=piano-piece-right-hand-beamed-in-leaps-above-its-stave-16pt
tools/score_notes/set_page.sh "stages/tests/data/$page.xml" "stages/tests/data/$page.tif" 16
echo "stages/tests/data/$page.tif"
