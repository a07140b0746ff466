#!/bin/sh
# Makes two pages from their MusicXML files, as MuseScore 3 sets them in other music fonts than its own (the
# style's font set in the score MuseScore makes of the file; its PNG export at 300 dpi, flattened onto
# white, one-bit): bassoon-part-two-bars-rest-gonville.tif, a generated bassoon part whose rests of 2, 4 and
# 6 bars are counted in Gonville's figures, and oboe-part-four-bars-rest-bravura.tif, an oboe part whose
# rests of 5, 4, 7 and 6 bars are counted in Bravura's. Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# set_in_font NAME FONT
set_in_font() {
    QT_QPA_PLATFORM=offscreen mscore3 -o "$work/$1.mscx" "$here/$1.xml" >/dev/null 2>&1
    font="<musicalSymbolFont>$2</musicalSymbolFont><musicalTextFont>$2 Text</musicalTextFont>"
    sed -i "s|<Style>|<Style>$font|" "$work/$1.mscx"
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/$1.png" "$work/$1.mscx" >/dev/null 2>&1
    convert "$work/$1-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$here/$1.tif"
}
set_in_font bassoon-part-two-bars-rest-gonville Gonville
set_in_font oboe-part-four-bars-rest-bravura Bravura
