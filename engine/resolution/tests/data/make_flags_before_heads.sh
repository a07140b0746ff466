#!/bin/sh
# Makes flags-before-heads.tif from flags-before-heads.xml: a tune in D major whose eighths, stems up, stand
# just left of a higher note's head (most often the third space's C sharp, which the key gives), set by
# LilyPond as the committed pages are set, one-bit at 300 dpi. Needs LilyPond (with musicxml2ly) and
# ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../../../tools/score_notes/set_page.sh" "$here/flags-before-heads.xml" "$here/flags-before-heads.tif"
