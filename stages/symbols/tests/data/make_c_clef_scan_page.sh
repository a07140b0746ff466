#!/bin/sh
# Makes the grey scan of a string quartet's opening whose viola clef the blur spoils.
#
# string-quartet-alto-clef-grey-scan-14pt.jpg: the first four bars of a string quartet in G major
# (string-quartet-alto-clef-grey-scan-14pt.xml), violins in the treble clef, the viola in the alto clef and
# the cello in the bass clef, set by LilyPond at 14 points as the committed pages are set (one-bit at
# 300 dpi), then scanned grey: turned 0.4 degrees, blurred, grainy (ImageMagick's noise from a fixed seed),
# saved whole as JPEG at quality 50. The blur runs the viola clef's thin bar into its lobes.
#
# Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../../tools/score_notes/set_page.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=string-quartet-alto-clef-grey-scan-14pt
"$set_page" "$here/$name.xml" "$work/page.tif" 14
convert "$work/page.tif" -seed 2 -colorspace Gray -depth 8 -background white -rotate -0.4 -blur 0x0.8 \
    -attenuate 0.4 +noise Gaussian -quality 50 -units PixelsPerInch -density 300 "$here/$name.jpg"
