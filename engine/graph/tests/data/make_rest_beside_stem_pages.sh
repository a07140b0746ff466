#!/bin/sh
# Makes five pages: two of cello-part-minim-rest-after-a-beamed-quaver-pair.xml, a generated cello part whose
# 38th bar, in 3/4, holds two beamed quavers and a minim rest, as MuseScore 3 sets it (render_musescore_page)
# in Gonville (cello-part-minim-rest-after-a-beamed-quaver-pair-gonville.tif) and in Bravura
# (cello-part-minim-rest-after-a-beamed-quaver-pair-bravura.tif). Both set the rest some half a space after
# the second quaver's stem; and trumpet-part-minim-rest-close-after-a-quaver-pair-bravura-grey-scan.jpg, a
# generated trumpet part whose 30th bar, in 3/4, holds two beamed quavers and a minim rest set close after
# them, in Bravura and scanned grey (turned by 0.4 degrees, blurred, grainy, saved as a JPEG file of quality
# 80). And two of generated parts whose minim rest stands close after a semiquaver's up-stem, level with its
# head, in Bravura: oboe-part-minim-rest-level-with-a-semiquavers-head-bravura.tif (its 51st bar) and
# clarinet-part-minim-rest-level-with-a-semiquavers-head-bravura.tif (its 16th). Needs MuseScore 3 and
# ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=cello-part-minim-rest-after-a-beamed-quaver-pair
render_musescore_page "$here/$name.xml" "$work" gonville "$here/$name-gonville.tif" Gonville
render_musescore_page "$here/$name.xml" "$work" bravura "$here/$name-bravura.tif" Bravura
name=trumpet-part-minim-rest-close-after-a-quaver-pair-bravura-grey-scan
render_musescore_page "$here/$name.xml" "$work" trumpet "$work/trumpet.tif" Bravura
grey_scan_page "$work/trumpet.tif" 0.376 0.75 717045712 "$here/$name.jpg"
for part in oboe clarinet; do
    name=$part-part-minim-rest-level-with-a-semiquavers-head
    render_musescore_page "$here/$name.xml" "$work" "$part" "$here/$name-bravura.tif" Bravura
done
