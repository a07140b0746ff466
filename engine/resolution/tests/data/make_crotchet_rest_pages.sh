#!/bin/sh
# Makes two pages of generated parts as MuseScore 3 sets them in Bravura (render_musescore_page), whose
# crotchet rest has a thick middle stroke: horn-part-crotchet-rest-opening-a-bar-bravura.tif, of
# horn-part-crotchet-rest-opening-a-bar.xml, whose 31st bar, in 2/4, opens with a crotchet rest; and
# flute-part-crotchet-rest-ending-a-bar-bravura.tif, of flute-part-crotchet-rest-ending-a-bar.xml, whose 37th
# bar ends with one. Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in horn-part-crotchet-rest-opening-a-bar flute-part-crotchet-rest-ending-a-bar; do
    render_musescore_page "$here/$name.xml" "$work" part "$here/$name-bravura.tif" Bravura
done
