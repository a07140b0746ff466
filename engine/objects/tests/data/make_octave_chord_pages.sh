#!/bin/sh
# Makes two pages of oboe-part-octave-chord-stemmed-down-after-a-beamed-group.xml, a generated part whose
# 44th bar, in 2/2, holds four beamed semiquavers and then an octave chord stemmed down, its stem from the
# top space to below the stave, as MuseScore 3 sets them (render_musescore_page): in MuseScore's own font
# (...-musescore.tif) and in Gonville (...-gonville.tif). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=oboe-part-octave-chord-stemmed-down-after-a-beamed-group
render_musescore_page "$here/$name.xml" "$work" oboe "$here/$name-musescore.tif" Emmentaler
render_musescore_page "$here/$name.xml" "$work" oboe "$here/$name-gonville.tif" Gonville
