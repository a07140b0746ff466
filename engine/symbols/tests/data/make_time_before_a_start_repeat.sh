#!/bin/sh
# Makes two pages of flute-part-time-changing-before-a-start-repeat.xml, a generated flute part in two flats
# whose time becomes 2/4 where a repeat starts at its tenth bar and 6/8 at its 29th, as MuseScore 3 sets it
# (render_musescore_page): in its own music font
# (flute-part-time-changing-before-a-start-repeat-musescore.tif) and in Bravura
# (flute-part-time-changing-before-a-start-repeat-bravura.tif). MuseScore sets the 2/4 before the repeat's
# lines, after the last note of the bar before. The Bravura page is then scanned grey (turned 0.3 degrees,
# blurred, its levels narrowed, grainy from a fixed seed, saved as JPEG at quality 75):
# flute-part-time-changing-before-a-start-repeat-bravura-grey-scan.jpg. Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=flute-part-time-changing-before-a-start-repeat
render_musescore_page "$here/$name.xml" "$work" page "$here/$name-musescore.tif"
render_musescore_page "$here/$name.xml" "$work" bravura "$here/$name-bravura.tif" Bravura
convert -seed 9 "$here/$name-bravura.tif" -colorspace Gray -background white -rotate 0.3 +repage -blur 0x1.1 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -quality 75 -units PixelsPerInch -density 300 \
    "$here/$name-bravura-grey-scan.jpg"
