#!/bin/sh
# Makes two pages of bassoon-part-dotted-quaver-rest.xml, a generated bassoon part in 6/8 whose dotted quaver
# rests stand among dotted quavers and semiquavers, as MuseScore 3 sets it (render_musescore_page): in its
# own music font (bassoon-part-dotted-quaver-rest-musescore.tif) and in Bravura
# (bassoon-part-dotted-quaver-rest-bravura.tif). Both fonts draw the quaver rest a space and three quarters
# tall, its dot in the space of its hook. And two pages of generated parts in 6/8 set in Gonville, whose
# bars end with three beamed quavers and a dotted crotchet rest, the rest's dot within a dot's reach of the
# last quaver's head: oboe-part-dotted-crotchet-rest-after-beamed-quavers-gonville.tif (its 27th bar) and
# trombone-part-dotted-crotchet-rest-after-beamed-quavers-gonville.tif (its 34th). Needs MuseScore 3 and
# ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=bassoon-part-dotted-quaver-rest
render_musescore_page "$here/$name.xml" "$work" page "$here/$name-musescore.tif"
render_musescore_page "$here/$name.xml" "$work" bravura "$here/$name-bravura.tif" Bravura
for part in oboe trombone; do
    name=$part-part-dotted-crotchet-rest-after-beamed-quavers
    render_musescore_page "$here/$name.xml" "$work" gonville "$here/$name-gonville.tif" Gonville
done
