#!/bin/sh
# Makes the pages of the fingering tests from the MusicXML files beside them (generated for these tests),
# set by LilyPond at 16 points.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../../tools/score_notes/set_page.sh
# A melody in the bass clef with fingering, slurs, articulations and dynamics: digits set against the ends
# of flagged stems.
"$set_page" "$here/melody-with-fingering-16pt.xml" "$here/melody-with-fingering-16pt.tif" 16
# A piano piece on two staves with fingering, chords, dynamics, slurs and pedal marks: digits set a pixel
# off a flagged stem, beside its inner flag.
"$set_page" "$here/piano-piece-with-fingering-16pt.xml" "$here/piano-piece-with-fingering-16pt.tif" 16
# Another: a digit a pixel off a flagged stem, beside its flag where a stave line crosses the stem.
"$set_page" "$here/piano-piece-with-fingering-by-the-lines-16pt.xml" "$here/piano-piece-with-fingering-by-the-lines-16pt.tif" 16
# Another: digits set at the ends of flagged stems, reaching a little past them.
"$set_page" "$here/piano-piece-with-fingering-at-the-stem-ends-16pt.xml" "$here/piano-piece-with-fingering-at-the-stem-ends-16pt.tif" 16
# Another: a digit over a flagged stem's end, its bar crossing the stem beside the flag.
"$set_page" "$here/piano-piece-with-fingering-over-a-stems-end-16pt.xml" "$here/piano-piece-with-fingering-over-a-stems-end-16pt.tif" 16
