#!/bin/sh
# Makes the pages of first bars from their MusicXML files, each set by LilyPond as the committed pages are
# set (one-bit at 300 dpi). pickup-of-a-semiquaver-in-six-eight.tif: a tune in 6/8 that opens on a
# semiquaver. pickup-of-a-dotted-quaver-in-two-four.tif: a tune in 2/4 that opens on a dotted quaver.
# pickup-of-a-quaver-and-a-semiquaver-in-six-eight.tif: a tune in 6/8 that opens on a quaver and a
# semiquaver. five-four-then-three-two.tif: a tune that opens in 5/4 and changes to 3/2.
# five-eight-then-six-eight.tif: a tune that opens in 5/8 and changes to 6/8. tune-in-six-eight-whose-last-bar-gives-a-quaver-pickup-back.tif: a tune in 6/8
# that opens on a quaver and ends a quaver short, on a crotchet, a dotted quaver, a semiquaver and a
# quaver. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
"$set_page" "$here/pickup-of-a-semiquaver-in-six-eight.xml" "$here/pickup-of-a-semiquaver-in-six-eight.tif"
"$set_page" "$here/pickup-of-a-dotted-quaver-in-two-four.xml" "$here/pickup-of-a-dotted-quaver-in-two-four.tif"
"$set_page" "$here/pickup-of-a-quaver-and-a-semiquaver-in-six-eight.xml" "$here/pickup-of-a-quaver-and-a-semiquaver-in-six-eight.tif"
"$set_page" "$here/five-four-then-three-two.xml" "$here/five-four-then-three-two.tif"
"$set_page" "$here/five-eight-then-six-eight.xml" "$here/five-eight-then-six-eight.tif"
"$set_page" "$here/tune-in-six-eight-whose-last-bar-gives-a-quaver-pickup-back.xml" "$here/tune-in-six-eight-whose-last-bar-gives-a-quaver-pickup-back.tif"
