#!/bin/sh
# Makes 02c-14pt.tif: the test suite's 02c (multi-bar rests of 3, 16, 12 and 3 bars) set by LilyPond at a
# staff size of 14 points (a stave space of 14.5 pixels at 300 dpi, against 20.75 at LilyPond's own 20),
# as the committed pages are set otherwise, one-bit; and chords-16pt.pdf: a tune in 3/4 and E flat major
# of beamed eighths and sixteenths, a third of them chords of two notes, most of a third (chords-16pt.xml),
# and beamed-16pt.pdf: a tune in 4/4 of the same kind, with ties (beamed-16pt.xml), each set at 16 points as
# the PDF file LilyPond writes; and minim-chords-16pt.tif: another tune in 3/4 of that kind, with a chord
# of two minims a third apart after a bar line (minim-chords-16pt.xml), and dynamic-under-a-stem-16pt.tif:
# a tune in the bass clef and 2/2 with dynamics under its notes (dynamic-under-a-stem-16pt.xml), both set at
# 16 points one-bit. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../../..
suite=${1:-$root/tools/musicxml_corpus/testsuite}
set_page=$root/tools/score_notes/set_page.sh
"$set_page" "$suite/02c-Rests-MultiMeasureRests.xml" "$here/02c-14pt.tif" 14
"$set_page" "$here/chords-16pt.xml" "$here/chords-16pt.pdf" 16
"$set_page" "$here/beamed-16pt.xml" "$here/beamed-16pt.pdf" 16
"$set_page" "$here/minim-chords-16pt.xml" "$here/minim-chords-16pt.tif" 16
"$set_page" "$here/dynamic-under-a-stem-16pt.xml" "$here/dynamic-under-a-stem-16pt.tif" 16
