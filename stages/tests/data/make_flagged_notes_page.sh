#!/bin/sh
# Makes flagged-notes.tif from flagged-notes.xml: a tune in 3/8 of sixteenths, eighths and dotted eighths,
# none beamed, the high sixteenths' flags inside the stave, set as the committed pages are set (one-bit at
# 300 dpi, its stave lines 4 pixels thick). Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../../tools/score_notes/set_page.sh" "$here/flagged-notes.xml" "$here/flagged-notes.tif"
