#!/bin/sh
# Makes clarinet-part-key-cancelled-at-a-line-end-under-a-slur-bravura.tif from the MusicXML file beside it,
# a generated clarinet part in three sharps whose key goes to none and whose time to 2/4 at the start of its
# fourth line, announced after the third line's closing double bar line by three naturals and the time, a
# slur from the line's last chord running on past them, as MuseScore 3 sets it in Bravura
# (render_musescore_page). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=clarinet-part-key-cancelled-at-a-line-end-under-a-slur
render_musescore_page "$here/$name.xml" "$work" clarinet "$here/$name-bravura.tif" Bravura
