#!/bin/sh
# Makes the piano studies from their MusicXML files, each set by LilyPond as the committed pages are set
# (one-bit at 300 dpi): a piece for learners with fingering over the right hand and under the left, slurs,
# staccato, accents, dynamics, hairpins and pedal marks.
# piano-study-with-fingering.tif: at LilyPond's own 20 points, in 2/4 and C major, the left hand's chords in
# crotchets, stemmed down, a fingering set beside the end of the stem, a column of paper from it.
# piano-study-with-fingering-16pt.tif: at 16 points, in 2/4 and C major, the fingering under the left hand's
# chords meeting the stem's end. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
"$set_page" "$here/piano-study-with-fingering.xml" "$here/piano-study-with-fingering.tif"
"$set_page" "$here/piano-study-with-fingering-16pt.xml" "$here/piano-study-with-fingering-16pt.tif" 16
