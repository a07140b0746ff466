#!/bin/sh
# Makes the pages of articulations from the MusicXML file beside them, as MuseScore 3 sets them
# (render_musescore_page):
#   violin-part-strong-accents-and-staccatos-under-ledger-lines-musescore.tif and -gonville.tif: a generated
#     violin part in which one note in four carries a staccato, an accent, a tenuto or a strong accent and
#     one in eight starts a slur, its lowest notes hung on ledger lines under the stave, in MuseScore's own
#     font and in Gonville;
#   violin-part-short-ties-between-semiquavers-musescore.tif: a generated violin part without articulations
#     whose ties between semiquavers close together arch no higher than a tenuto is thick, in MuseScore's
#     own font;
#   viola-part-tenutos-beside-the-next-stem-bravura.tif: a generated viola part in which one note in four
#     carries a staccato, an accent, a tenuto or a strong accent, some tenutos in a space that the stem of
#     the next note passes close beside, in Bravura;
#   trumpet-part-thin-tenutos-in-stave-spaces-gonville.tif: a generated trumpet part in which one note in four
#     carries a staccato, an accent, a tenuto or a strong accent, in Gonville, whose tenutos are two rows
#     thick;
#   trombone-part-accent-over-a-dynamic-bravura.tif: a generated trombone part in which one note in four
#     carries a staccato, an accent, a tenuto or a strong accent, the first note's accent set over a "pp",
#     in Bravura;
#   horn-part-strong-accents-over-beams-bravura.tif: a generated horn part in which one note in four carries
#     a staccato, an accent, a tenuto or a strong accent, two strong accents set high over the beams of
#     semiquavers, in Bravura;
#   trumpet-part-tenutos-scanned-grey-musescore.jpg: a generated trumpet part in which one note in four
#     carries a staccato, an accent, a tenuto or a strong accent, in MuseScore's own font, made to look
#     scanned (grey_scan_page), a grain of the scan on the edge of one tenuto.
# Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=violin-part-strong-accents-and-staccatos-under-ledger-lines
render_musescore_page "$here/$name.xml" "$work" violin "$here/$name-musescore.tif" Emmentaler
render_musescore_page "$here/$name.xml" "$work" violin "$here/$name-gonville.tif" Gonville
name=violin-part-short-ties-between-semiquavers
render_musescore_page "$here/$name.xml" "$work" violin "$here/$name-musescore.tif" Emmentaler
name=viola-part-tenutos-beside-the-next-stem
render_musescore_page "$here/$name.xml" "$work" viola "$here/$name-bravura.tif" Bravura
name=trumpet-part-thin-tenutos-in-stave-spaces
render_musescore_page "$here/$name.xml" "$work" trumpet "$here/$name-gonville.tif" Gonville
name=trombone-part-accent-over-a-dynamic
render_musescore_page "$here/$name.xml" "$work" trombone "$here/$name-bravura.tif" Bravura
name=horn-part-strong-accents-over-beams
render_musescore_page "$here/$name.xml" "$work" horn "$here/$name-bravura.tif" Bravura
name=trumpet-part-tenutos-scanned-grey
render_musescore_page "$here/$name.xml" "$work" trumpet "$work/$name.tif" Emmentaler
grey_scan_page "$work/$name.tif" -0.685 0.99 679243381 "$here/$name-musescore.jpg"
