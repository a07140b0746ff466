#!/bin/sh
# Makes flute-part-minim-chord-stemmed-down-after-an-end-repeat-bravura.tif from the MusicXML file beside it,
# a generated flute part whose 49th bar, after an end repeat, opens with a chord of dotted minims stemmed
# down from the left of its heads, a space after the repeat's thick line, as MuseScore 3 sets it in Bravura
# (render_musescore_page). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=flute-part-minim-chord-stemmed-down-after-an-end-repeat
render_musescore_page "$here/$name.xml" "$work" flute "$here/$name-bravura.tif" Bravura
