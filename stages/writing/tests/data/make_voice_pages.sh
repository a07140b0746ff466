#!/bin/sh
# Makes the pages of the two-voice tests from the MusicXML files beside them (chorales for four voices on
# two staves, two voices a stave, generated for these tests), set by LilyPond.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../../tools/score_notes/set_page.sh
# The tenor's crotchet and the bass's minim on one note, the minim set beside the crotchet on its stem
# side, the minim's stem down against the crotchet's.
"$set_page" "$here/chorale-minim-beside-a-crotchet-on-its-note.xml" "$here/chorale-minim-beside-a-crotchet-on-its-note.tif"
# The same right after a bar line, the tenor going on in crotchets beside the bass's minim.
"$set_page" "$here/chorale-minim-and-crotchet-on-one-note-after-a-bar-line.xml" "$here/chorale-minim-and-crotchet-on-one-note-after-a-bar-line.tif"
# The alto's crotchet with the soprano's next quaver a second above close after it, clear of its head.
"$set_page" "$here/chorale-second-set-down-stem-first.xml" "$here/chorale-second-set-down-stem-first.tif"
# At 16 points: the soprano's minim beside the alto's crotchet a second below, which carries a sharp.
"$set_page" "$here/chorale-minim-beside-a-sharpened-crotchet-16pt.xml" "$here/chorale-minim-beside-a-sharpened-crotchet-16pt.tif" 16
# The bass's dotted crotchet rest set alone after its quaver while the tenor holds a dotted crotchet.
"$set_page" "$here/chorale-rest-of-the-bass-under-a-held-note.xml" "$here/chorale-rest-of-the-bass-under-a-held-note.tif"
