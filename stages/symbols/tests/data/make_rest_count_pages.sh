#!/bin/sh
# Makes two pages from their MusicXML files as MuseScore 3 sets them in other music fonts than its own
# (render_musescore_page): bassoon-part-two-bars-rest-gonville.tif, a generated bassoon part whose rests of
# 2, 4 and 6 bars are counted in Gonville's figures, and oboe-part-four-bars-rest-bravura.tif, an oboe part
# whose rests of 5, 4, 7 and 6 bars are counted in Bravura's. Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for page in bassoon-part-two-bars-rest-gonville:Gonville oboe-part-four-bars-rest-bravura:Bravura; do
    name=${page%%:*}
    render_musescore_page "$here/$name.xml" "$work" "$name" "$here/$name.tif" "${page#*:}"
done
