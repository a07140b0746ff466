#!/bin/sh
# Makes two pages of trombone-part-minim-close-after-an-end-repeat.xml, a generated trombone part whose 32nd
# bar opens with a minim stemmed down set close after an end repeat, as MuseScore 3 sets it
# (render_musescore_page) in Bravura (trombone-part-minim-close-after-an-end-repeat-bravura.tif) and in
# Gonville (trombone-part-minim-close-after-an-end-repeat-gonville.tif). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=trombone-part-minim-close-after-an-end-repeat
render_musescore_page "$here/$name.xml" "$work" bravura "$here/$name-bravura.tif" Bravura
render_musescore_page "$here/$name.xml" "$work" gonville "$here/$name-gonville.tif" Gonville
