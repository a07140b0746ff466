#!/bin/sh
# Makes two pages from their MusicXML files, as MuseScore 3 sets them (its PNG export at 300 dpi, flattened
# onto white, one-bit): piano-piece-rests-under-long-slurs-musescore.tif, a generated piece for piano in four
# sharps and 6/8 whose long slurs pass over the bass's crotchet rests, touching their tops; and
# piano-piece-quaver-rest-on-a-slur-musescore.tif, one in one flat and 3/4 whose bass slur runs through a
# quaver rest's hook. Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/page.png" "$here/piano-piece-rests-under-long-slurs-musescore.xml" \
    >/dev/null 2>&1
convert "$work/page-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
    -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
    "$here/piano-piece-rests-under-long-slurs-musescore.tif"
QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/quaver.png" "$here/piano-piece-quaver-rest-on-a-slur-musescore.xml" >/dev/null 2>&1
convert "$work/quaver-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
    -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$here/piano-piece-quaver-rest-on-a-slur-musescore.tif"
