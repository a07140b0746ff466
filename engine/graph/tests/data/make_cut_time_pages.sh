#!/bin/sh
# Makes horn-part-cut-time-after-a-key-of-six-sharps-bravura.tif from the MusicXML file beside it, a generated
# horn part whose 28th bar, at a line's start, changes to a key of six sharps and to cut time, as MuseScore 3
# sets it in Bravura (render_musescore_page): the cut-time sign stands where a seventh sharp would, on the
# middle line. Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=horn-part-cut-time-after-a-key-of-six-sharps
render_musescore_page "$here/$name.xml" "$work" horn "$here/$name-bravura.tif" Bravura
