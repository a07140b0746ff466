#!/bin/sh
# Makes sixteenths-after-clef.tif from sixteenths-after-clef.xml: a tune in C major and 3/8 of unbeamed
# sixteenths, eighths and dotted eighths whose second line opens, right after the clef, with a high
# sixteenth, stem down, set at a staff size of 16 points as the committed pages are set (one-bit at 300
# dpi). Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../../../tools/score_notes/set_page.sh" "$here/sixteenths-after-clef.xml" "$here/sixteenths-after-clef.tif" 16
