#!/bin/sh
# Makes skewed_grey_page.jpg: a real engraved page (MusicXML test suite, 01b), rendered at 300 dpi
# without tagline, turned 1.5 degrees clockwise, darkened to grey (black at 16 %, white at 82 %), halved
# to 150 dpi and cut to its first three systems. Needs musicxml2ly, lilypond and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
corpus=${1:-$here/../../../tools/musicxml_corpus/testsuite}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
musicxml2ly -o "$work/page" "$corpus/01b-Pitches-Intervals.xml"
sed -i 's/^\\header {/\\header { tagline = ##f/' "$work/page.ly"
lilypond --png -dresolution=300 -o "$work/page" "$work/page.ly"
convert "$work/page.png" -colorspace Gray -background white -rotate 1.5 +repage +level 16%,82% \
    -resize 50% -crop 1286x580+0+0 +repage -density 150 -units PixelsPerInch -quality 75 \
    "$here/skewed_grey_page.jpg"
