#!/bin/sh
# Makes cello-part-slurs-over-rising-runs-bravura.tif from the MusicXML file beside it, a generated cello
# part in which about one note in ten starts a slur over two to four notes, many of them rising over higher
# notes after their first, with staccatos, accents and tenutos between heads and slurs, as MuseScore 3 sets
# it in Bravura (render_musescore_page). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=cello-part-slurs-over-rising-runs
render_musescore_page "$here/$name.xml" "$work" cello "$here/$name-bravura.tif" Bravura
