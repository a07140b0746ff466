#!/bin/sh
# Makes two pages of flute-part-time-changing-before-a-start-repeat.xml, a generated flute part in two flats
# whose time becomes 2/4 where a repeat starts at its tenth bar and 6/8 at its 29th, as MuseScore 3 sets it
# (its PNG export at 300 dpi, flattened onto white, one-bit): in its own music font
# (flute-part-time-changing-before-a-start-repeat-musescore.tif) and in Bravura
# (flute-part-time-changing-before-a-start-repeat-bravura.tif), the style's font set in the score MuseScore
# makes of the file. MuseScore sets the 2/4 before the repeat's lines, after the last note of the bar before.
# Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=flute-part-time-changing-before-a-start-repeat
one_bit() {
    convert "$1" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$2"
}
QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/page.png" "$here/$name.xml" >/dev/null 2>&1
one_bit "$work/page-1.png" "$here/$name-musescore.tif"
QT_QPA_PLATFORM=offscreen mscore3 -o "$work/score.mscx" "$here/$name.xml" >/dev/null 2>&1
bravura='<musicalSymbolFont>Bravura</musicalSymbolFont><musicalTextFont>Bravura Text</musicalTextFont>'
sed -i "s|<Style>|<Style>$bravura|" "$work/score.mscx"
QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/bravura.png" "$work/score.mscx" >/dev/null 2>&1
one_bit "$work/bravura-1.png" "$here/$name-bravura.tif"
