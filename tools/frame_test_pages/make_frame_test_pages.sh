#!/bin/sh
# Renders the real page of the chord-frame stage's tests from the public MusicXML test suite (71c, chord
# frets) as the other stages' pages are rendered (musicxml2ly and LilyPond at 300 dots per inch, no
# tagline, lines justified, first page, thresholded at half grey, one-bit CCITT group 4 TIFF), with the
# frames' fret labels set in arabic numbers as printed guitar music has them. Run from the repository's
# root:
#   tools/frame_test_pages/make_frame_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed file.
set -eu
suite=${1:-tools/musicxml_corpus/testsuite}
out=stages/tablature/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
musicxml2ly --output="$work/71c.ly" "$suite/71c-ChordsFrets.xml" >/dev/null 2>&1
sed -i "s/\\\\fret-diagram #/\\\\override #'(fret-diagram-details . ((number-type . arabic))) \\\\fret-diagram #/g" \
    "$work/71c.ly"
printf '\\paper { ragged-right = ##f }\n\\header { tagline = ##f }\n' >>"$work/71c.ly"
(cd "$work" && lilypond --png -dresolution=300 -o 71c 71c.ly >/dev/null 2>&1)
png="$work/71c.png"
[ -f "$png" ] || png="$work/71c-page1.png"
convert "$png" -colorspace Gray -threshold 50% -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
    "$out/71c.tif"
echo "$out/71c.tif"
