#!/bin/sh
# Makes triplet-before-a-rest.tif from its MusicXML file: a tune in 2/4 of eighths, sixteenths and triplets
# of beamed eighths under a 3, one of which an eighth rest follows, set by LilyPond as the committed pages are
# set (one-bit at 300 dpi). Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../../../tools/score_notes/set_page.sh" "$here/triplet-before-a-rest.xml" "$here/triplet-before-a-rest.tif"
