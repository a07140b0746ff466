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
grey_scan_page "$work/trumpet.tif" 0.778 0.72 158407439 "$here/$name.jpg"
