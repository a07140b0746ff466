#!/bin/sh
# Makes sixteenths-after-clef.tif and sixteenths-after-bar-line.tif from their MusicXML files: tunes in
# C major and 3/8 of unbeamed sixteenths, eighths and dotted eighths; the first's second line opens, right
# after the clef, with a high sixteenth, stem down, and in the second two high sixteenths, stems down,
# follow a bar line. Set at staff sizes of 16 and 24 points as the committed pages are set (one-bit at 300
# dpi). Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../../tools/score_notes/set_page.sh
"$set_page" "$here/sixteenths-after-clef.xml" "$here/sixteenths-after-clef.tif" 16
"$set_page" "$here/sixteenths-after-bar-line.xml" "$here/sixteenths-after-bar-line.tif" 24
