#!/bin/sh
# Makes the piano studies from their MusicXML files, each set by LilyPond as the committed pages are set
# (one-bit at 300 dpi): a piece for learners with fingering over the right hand and under the left, slurs,
# staccato, accents, dynamics, hairpins and pedal marks.
# piano-study-with-fingering.tif: at LilyPond's own 20 points, in 2/4 and C major, the left hand's chords in
# crotchets, stemmed down, a fingering set beside the end of the stem, a column of paper from it.
# piano-study-with-fingering-16pt.tif: at 16 points, in 2/4 and C major, the fingering under the left hand's
# chords meeting the stem's end.
# At 16 points too, fingering set against flagged stems: melody-with-fingering-16pt.tif, a melody in the bass
# clef with fingering, slurs, articulations and dynamics, digits set against the ends of flagged stems;
# piano-piece-with-fingering-16pt.tif, a piano piece on two staves with fingering, chords, dynamics, slurs
# and pedal marks, digits set a pixel off a flagged stem, beside its inner flag; and three more such pieces:
# piano-piece-with-fingering-by-the-lines-16pt.tif, a digit a pixel off a flagged stem beside its flag where a
# stave line crosses the stem; piano-piece-with-fingering-at-the-stem-ends-16pt.tif, digits set at the ends
# of flagged stems, reaching a little past them; piano-piece-with-fingering-over-a-stems-end-16pt.tif, a digit
# over a flagged stem's end, its bar crossing the stem beside the flag.
# violin-study-minim-chord-after-a-triplet-16pt.tif: four bars of a violin study in 4/4 and one sharp at 16
# points, the first a triplet of crotchets under a bracket and a minim chord a third wide over the stave,
# stemmed down, a ledger line between its heads and a trill over it. Needs LilyPond (with musicxml2ly) and
# ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
"$set_page" "$here/piano-study-with-fingering.xml" "$here/piano-study-with-fingering.tif"
"$set_page" "$here/piano-study-with-fingering-16pt.xml" "$here/piano-study-with-fingering-16pt.tif" 16
"$set_page" "$here/melody-with-fingering-16pt.xml" "$here/melody-with-fingering-16pt.tif" 16
"$set_page" "$here/piano-piece-with-fingering-16pt.xml" "$here/piano-piece-with-fingering-16pt.tif" 16
"$set_page" "$here/piano-piece-with-fingering-by-the-lines-16pt.xml" "$here/piano-piece-with-fingering-by-the-lines-16pt.tif" 16
"$set_page" "$here/piano-piece-with-fingering-at-the-stem-ends-16pt.xml" "$here/piano-piece-with-fingering-at-the-stem-ends-16pt.tif" 16
"$set_page" "$here/piano-piece-with-fingering-over-a-stems-end-16pt.xml" "$here/piano-piece-with-fingering-over-a-stems-end-16pt.tif" 16
"$set_page" "$here/violin-study-minim-chord-after-a-triplet-16pt.xml" "$here/violin-study-minim-chord-after-a-triplet-16pt.tif" 16
