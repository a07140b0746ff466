#!/bin/sh
# Makes bassoon-part-slur-over-a-bar-line-at-a-small-size-bravura.tif from the MusicXML file beside it, a
# generated bassoon part whose 27th bar, a semibreve, lies under a slur from the bar before to the dotted
# minim after it, the slur crossing the bar lines over the top space, as MuseScore 3 sets it in Bravura at a
# stave space of 1.4 mm (render_musescore_page). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=bassoon-part-slur-over-a-bar-line-at-a-small-size
render_musescore_page "$here/$name.xml" "$work" bassoon "$here/$name-bravura.tif" Bravura 1.4
