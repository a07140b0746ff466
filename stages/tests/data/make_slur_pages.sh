#!/bin/sh
# Makes the pages of slurs and ties from their MusicXML files, each set by LilyPond as the committed pages
# are set (one-bit at 300 dpi). violin-study-slurs-over-a-neighbour.tif: a study for violin in 3/4 and two
# sharps, its slurs running from a note over its neighbour to a note on the first one's line, one from a
# sharpened note at a bar's end over the next bar's first note to the unsharpened one, others within a bar to
# a note with its natural or its sharp printed, and slurs joining a sharpened note to the next one with a
# natural; two true ties, one over a bar line. violin-study-slurs-over-a-neighbour-16pt.tif: the same study
# at 16 points. flute-study-slur-from-a-beam.tif: the first eight bars of a study for flute in 4/4 and three
# flats, dense with articulations, whose fifth bar's last beam (two semiquavers and a quaver) has a slur
# rising from its first semiquaver's stem over the quaver's. guitar-study-tie-into-a-time-change.tif: five
# bars of a study for guitar in the treble clef an octave down, from five flats and 6/8 to six sharps and
# 2/4, whose tie from the first bar's closing quaver runs along the top line over the new key and touches
# the 2 of the 2/4. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
"$set_page" "$here/violin-study-slurs-over-a-neighbour.xml" "$here/violin-study-slurs-over-a-neighbour.tif"
"$set_page" "$here/violin-study-slurs-over-a-neighbour.xml" "$here/violin-study-slurs-over-a-neighbour-16pt.tif" 16
"$set_page" "$here/flute-study-slur-from-a-beam.xml" "$here/flute-study-slur-from-a-beam.tif"
"$set_page" "$here/guitar-study-tie-into-a-time-change.xml" "$here/guitar-study-tie-into-a-time-change.tif"
