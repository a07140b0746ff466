#!/bin/sh
# Makes the dotted-rhythm pages from their MusicXML files. dotted-pairs.pdf and dotted-pairs.tif: a tune of
# dotted eighths and sixteenths beamed in pairs, each way round, the sixteenth's second beam a hook, the
# notes two to four steps apart, set by LilyPond as the PDF file it writes, and as the committed pages are
# set (one-bit at 300 dpi, its stave lines 4 pixels thick). flagged-notes.tif: a tune in 3/8 of sixteenths,
# eighths and dotted eighths, none beamed, the high sixteenths' flags inside the stave. tied-sixteenths.tif:
# a tune in 4/4 of beamed eighths and sixteenths with chords, ties between sixteenths and a word under each
# note. dynamic-under-a-dot.tif: a tune in the bass clef and 4/4 with accidentals, rests, ties and dynamics,
# at 16 points, a dynamic under a low dotted eighth reaching up to its dot's row. dot-over-a-tie.tif: a tune
# in four sharps and 2/4 whose dotted eighth's tie leaves the head just under the dot.
# dotted-quavers-under-flags.tif: two voices on a treble stave in 6/8 at 16 points, the upper voice's dotted
# eighths high on the stave, stems up, their flags ending on the dots. hymn-with-three-verses.tif: a hymn for
# four voices in closed score and 6/8 with three verses of words under the treble stave, at 16 points, the
# tenor's and the bass's dotted eighths a third apart over the bass stave.
# two-voices-dotted-crotchet-beside-a-minim.tif and two-voices-dot-over-the-lower-head.tif: two voices on one
# stave, the upper stemmed up and the lower stemmed down, each in its own rhythm with its own rests, meeting a
# second apart, the lower head set right of the upper. violin-study-dot-beside-an-accent.tif: a study for
# violin in 6/8 and four sharps dense with articulations, a dotted crotchet on ledger lines with an accent
# over the next note at its dot's height. melody-with-crotchet-and-quaver-triplets-16pt.tif: a generated
# melody in 3/4 and two flats with chord names, dotted pairs, beamed tuplets and bracketed triplets of a
# crotchet and a quaver, at 16 points. melody-with-a-breath-mark-over-the-top-line-16pt.tif: a melody in 4/4
# and four flats dense with marks and a verse of words, at 16 points, a breath mark over the top line just
# after a quaver on the fourth line. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
"$set_page" "$here/dotted-pairs.xml" "$here/dotted-pairs.tif"
"$set_page" "$here/dotted-pairs.xml" "$here/dotted-pairs.pdf"
"$set_page" "$here/flagged-notes.xml" "$here/flagged-notes.tif"
"$set_page" "$here/tied-sixteenths.xml" "$here/tied-sixteenths.tif"
"$set_page" "$here/dynamic-under-a-dot.xml" "$here/dynamic-under-a-dot.tif" 16
"$set_page" "$here/dot-over-a-tie.xml" "$here/dot-over-a-tie.tif"
"$set_page" "$here/dotted-quavers-under-flags.xml" "$here/dotted-quavers-under-flags.tif" 16
"$set_page" "$here/hymn-with-three-verses.xml" "$here/hymn-with-three-verses.tif" 16
"$set_page" "$here/two-voices-dotted-crotchet-beside-a-minim.xml" "$here/two-voices-dotted-crotchet-beside-a-minim.tif"
"$set_page" "$here/two-voices-dot-over-the-lower-head.xml" "$here/two-voices-dot-over-the-lower-head.tif"
"$set_page" "$here/violin-study-dot-beside-an-accent.xml" "$here/violin-study-dot-beside-an-accent.tif"
"$set_page" "$here/melody-with-crotchet-and-quaver-triplets-16pt.xml" "$here/melody-with-crotchet-and-quaver-triplets-16pt.tif" 16
"$set_page" "$here/melody-with-a-breath-mark-over-the-top-line-16pt.xml" "$here/melody-with-a-breath-mark-over-the-top-line-16pt.tif" 16
