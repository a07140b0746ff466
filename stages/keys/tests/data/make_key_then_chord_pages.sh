#!/bin/sh
# Makes flute-part-chord-on-the-keys-c-sharp-after-a-change-to-two-sharps-musescore.tif and -gonville.tif
# from the MusicXML file beside it, a generated flute part whose key goes from three flats to two sharps after
# a double bar line within its third line, the bar's first chord a G and the key's C sharp, set a space
# after the key's last sharp, as MuseScore 3 sets it in its own font and in Gonville (render_musescore_page).
# Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=flute-part-chord-on-the-keys-c-sharp-after-a-change-to-two-sharps
render_musescore_page "$here/$name.xml" "$work" flute "$here/$name-musescore.tif" Emmentaler
render_musescore_page "$here/$name.xml" "$work" flute "$here/$name-gonville.tif" Gonville
