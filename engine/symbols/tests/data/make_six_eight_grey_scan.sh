#!/bin/sh
# Makes trumpet-part-in-six-eight-bravura-grey-scan.jpg, of trumpet-part-in-six-eight-bravura-grey-scan.xml,
# a generated trumpet part that opens in one sharp and 6/8, as MuseScore 3 sets it in Bravura
# (render_musescore_page), and scanned grey: turned by 0.778 degrees, blurred, grainy from a fixed seed,
# saved as a JPEG file of quality 80. Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=trumpet-part-in-six-eight-bravura-grey-scan
render_musescore_page "$here/$name.xml" "$work" trumpet "$work/trumpet.tif" Bravura
convert "$work/trumpet.tif" -colorspace Gray -depth 8 -background white -rotate 0.778 -gravity center \
    -extent "$(identify -format "%wx%h" "$work/trumpet.tif")" -gaussian-blur 0x0.72 -seed 158407439 \
    -attenuate 0.3 +noise Gaussian -colorspace Gray -quality 80 -units PixelsPerInch -density 300 \
    "$here/$name.jpg"
