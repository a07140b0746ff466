#!/bin/sh
# Makes the pages of chords close after a key or a bar line from the MusicXML files beside them, as MuseScore 3
# sets them (render_musescore_page):
#   flute-part-chord-on-the-keys-c-sharp-after-a-change-to-two-sharps-musescore.tif and -gonville.tif: a
#     generated flute part whose key goes from three flats to two sharps after a double bar line within its
#     third line, the bar's first chord a G and the key's C sharp, set a space after the key's last sharp, in
#     MuseScore's own font and in Gonville;
#   bassoon-part-dotted-chord-after-a-bar-line-at-a-small-size-musescore.tif: a generated bassoon part in two
#     sharps whose 40th bar, in the tenor clef, opens with a dotted chord of a third close after the bar
#     line, in MuseScore's own font at a stave space of 1.4 mm.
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
name=bassoon-part-dotted-chord-after-a-bar-line-at-a-small-size
render_musescore_page "$here/$name.xml" "$work" bassoon "$here/$name-musescore.tif" Emmentaler 1.4
