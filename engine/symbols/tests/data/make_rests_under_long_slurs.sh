#!/bin/sh
# Makes piano-piece-rests-under-long-slurs-musescore.tif from its MusicXML file: a generated piece for piano in
# four sharps and 6/8 whose long slurs pass over the bass's crotchet rests, touching their tops, as MuseScore 3
# sets it (its PNG export at 300 dpi, flattened onto white, one-bit). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/page.png" "$here/piano-piece-rests-under-long-slurs-musescore.xml" \
    >/dev/null 2>&1
convert "$work/page-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
    -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
    "$here/piano-piece-rests-under-long-slurs-musescore.tif"
