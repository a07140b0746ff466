#!/bin/sh
# Makes violin-part-sudden-accents-among-dynamics-musescore.tif and -bravura.tif from the MusicXML file
# beside it, a violin part with a dynamic under the first note of every bar, the sudden accents (sf, sfz,
# fz, fp) among the common ones, as MuseScore 3 sets it in its own font and in Bravura
# (render_musescore_page). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=violin-part-sudden-accents-among-dynamics
render_musescore_page "$here/$name.xml" "$work" violin "$here/$name-musescore.tif" Emmentaler
render_musescore_page "$here/$name.xml" "$work" violin "$here/$name-bravura.tif" Bravura
