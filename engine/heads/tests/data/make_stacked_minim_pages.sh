#!/bin/sh
# Makes two pages of generated parts whose chords of minims end in a pair a third apart, the outer one on a
# ledger line, as MuseScore 3 sets them in Bravura (render_musescore_page):
# oboe-part-minim-chord-down-to-a-ledger-line-bravura.tif, whose 21st bar ends with minims on A, E and C
# (the C on the ledger line under the stave), and
# violin-part-minims-a-third-apart-on-ledger-lines-bravura.tif, whose 16th bar opens with minims on A and C
# (both on ledger lines under the stave). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in oboe-part-minim-chord-down-to-a-ledger-line violin-part-minims-a-third-apart-on-ledger-lines; do
    render_musescore_page "$here/$name.xml" "$work" part "$here/$name-bravura.tif" Bravura
done
