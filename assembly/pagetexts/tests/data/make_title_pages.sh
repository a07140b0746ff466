#!/bin/sh
# Makes trumpet-part-titled-in-one-word-bravura.tif from the MusicXML file beside it, a generated trumpet
# part whose title is the one word "Suite", as MuseScore 3 sets it in Bravura (render_musescore_page).
# Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=trumpet-part-titled-in-one-word
render_musescore_page "$here/$name.xml" "$work" trumpet "$here/$name-bravura.tif" Bravura
