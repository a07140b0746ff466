#!/bin/sh
# Makes trombone-part-notes-on-ledger-lines-musescore.tif and -bravura.tif,
# flute-part-notes-high-on-ledger-lines-bravura.tif and trombone-part-tied-notes-under-the-stave-bravura.tif
# from the MusicXML files beside them: generated parts without words, the first two with notes that climb
# onto ledger lines over the stave, many of them with an accidental (the flute's up to four lines), the
# third with ties under its low notes, as MuseScore 3 sets them in its own font and in Bravura
# (render_musescore_page). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=trombone-part-notes-on-ledger-lines
render_musescore_page "$here/$name.xml" "$work" trombone "$here/$name-musescore.tif" Emmentaler
render_musescore_page "$here/$name.xml" "$work" trombone "$here/$name-bravura.tif" Bravura
name=flute-part-notes-high-on-ledger-lines
render_musescore_page "$here/$name.xml" "$work" flute "$here/$name-bravura.tif" Bravura
name=trombone-part-tied-notes-under-the-stave
render_musescore_page "$here/$name.xml" "$work" trombone "$here/$name-bravura.tif" Bravura
