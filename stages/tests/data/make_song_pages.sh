#!/bin/sh
# Makes the songs for voice and piano from their MusicXML files, each set by LilyPond as the committed pages
# are set (one-bit at 300 dpi): the voice on its own stave with words under it, the piano on a grand staff.
# The first two at 16 points, where the staves of a system stand close.
# song-with-broken-chords-in-six-eight-16pt.tif: a song in 6/8 and four flats, the piano's chords broken
# into beamed eighths in both hands, rising from the bass stave toward the treble stave.
# song-with-paired-quavers-16pt.tif: a song in 4/4 and four flats, the right hand's broken chords beamed in
# pairs, the first pair of each beat stemmed up from the bottom line, its short beam on the top line.
# song-closing-on-stacked-semibreves.tif: a song in 4/4 and one flat at LilyPond's own 20 points, the right
# hand closing on a chord of three semibreves stacked in thirds in the stave's spaces. Needs LilyPond (with
# musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
"$set_page" "$here/song-with-broken-chords-in-six-eight-16pt.xml" "$here/song-with-broken-chords-in-six-eight-16pt.tif" 16
"$set_page" "$here/song-with-paired-quavers-16pt.xml" "$here/song-with-paired-quavers-16pt.tif" 16
"$set_page" "$here/song-closing-on-stacked-semibreves.xml" "$here/song-closing-on-stacked-semibreves.tif"
