#!/bin/sh
# Makes two pages of cello-part-minim-rest-after-a-beamed-quaver-pair.xml, a generated cello part whose 38th
# bar, in 3/4, holds two beamed quavers and a minim rest, as MuseScore 3 sets it (render_musescore_page) in
# Gonville (cello-part-minim-rest-after-a-beamed-quaver-pair-gonville.tif) and in Bravura
# (cello-part-minim-rest-after-a-beamed-quaver-pair-bravura.tif). Both set the rest some half a space after
# the second quaver's stem. Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=cello-part-minim-rest-after-a-beamed-quaver-pair
render_musescore_page "$here/$name.xml" "$work" gonville "$here/$name-gonville.tif" Gonville
render_musescore_page "$here/$name.xml" "$work" bravura "$here/$name-bravura.tif" Bravura
