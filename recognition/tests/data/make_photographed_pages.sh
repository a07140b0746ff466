#!/bin/sh
# Makes photographed-piano-musescore.tif: the piano piece of photographed-piano.xml set by MuseScore 3 at
# 300 dpi and made to look as a page photographed at a slant does, its corners moved as the camera's view
# moves them (the top edge turned four degrees, the right edge drawn in), so that once its stave lines
# are turned level its bar lines and stems lean against them by three to five degrees; blurred and made
# one-bit again. Needs mscore3 and ImageMagick's convert.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/set.png" "$here/photographed-piano.xml" >/dev/null 2>&1
png="$work/set.png"
[ -f "$work/set-1.png" ] && png="$work/set-1.png"
convert "$png" -background white -alpha remove -alpha off -colorspace Gray -virtual-pixel white \
    -distort Perspective '0,0 22,97 2480,0 2563,-77 2480,3508 2459,3411 0,3508 29,3561' +repage \
    -blur 0x0.8 -threshold 55% -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
    "$here/photographed-piano-musescore.tif"
