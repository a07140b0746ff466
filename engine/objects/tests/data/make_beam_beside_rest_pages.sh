#!/bin/sh
# Makes three pages of generated parts in which a semiquaver rest stands close before a beamed group, as
# MuseScore 3 sets them (render_musescore_page). Two are of
# oboe-part-semiquaver-rest-under-a-natural-before-two-semiquavers.xml, whose second bar, in 3/4, ends with
# a semiquaver rest under the natural of the first of two beamed semiquavers and another rest: in
# MuseScore's own font (...-musescore.tif) and in Gonville (...-gonville.tif). The third is of
# clarinet-part-semiquaver-rest-before-three-beamed-semiquavers.xml, whose 44th bar holds a semiquaver rest
# before three beamed semiquavers, in Bravura (...-bravura.tif). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=oboe-part-semiquaver-rest-under-a-natural-before-two-semiquavers
render_musescore_page "$here/$name.xml" "$work" oboe "$here/$name-musescore.tif" Emmentaler
render_musescore_page "$here/$name.xml" "$work" oboe "$here/$name-gonville.tif" Gonville
name=clarinet-part-semiquaver-rest-before-three-beamed-semiquavers
render_musescore_page "$here/$name.xml" "$work" clarinet "$here/$name-bravura.tif" Bravura
