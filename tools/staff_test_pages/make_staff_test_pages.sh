#!/bin/sh
# Renders the real pages of the staff finder's tests from the public MusicXML test suite: musicxml2ly and
# LilyPond at 300 dots per inch (first page of each piece), thresholded at half grey and stored as one-bit
# CCITT group 4 TIFF files in engine/staves/tests/data/. LilyPond leaves a piece of one system short
# (ragged right); its lines are justified here so that the staves span the page as printed music does
# (a stave is at least 32 spacings long to the finder). Run from the repository's root:
#   tools/staff_test_pages/make_staff_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed files.
set -eu
suite=${1:-tools/musicxml_corpus/testsuite}
out=engine/staves/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 01a-Pitches-Pitches 01c-Pitches-NoVoiceElement 41a-MultiParts-Partorder \
             41d-StaffGroups-Nested 41g-StaffGroups-NestingOrder; do
    short=${piece%%-*}
    musicxml2ly --output="$work/$short.ly" "$suite/$piece.xml" >/dev/null 2>&1
    printf '\\paper { ragged-right = ##f }\n' >>"$work/$short.ly"
    (cd "$work" && lilypond --png -dresolution=300 -o "$short" "$short.ly" >/dev/null 2>&1)
    png="$work/$short.png"
    [ -f "$png" ] || png="$work/$short-page1.png"
    convert "$png" -colorspace Gray -threshold 50% -type bilevel -compress Group4 \
        -units PixelsPerInch -density 300 "$out/$short.tif"
    echo "$out/$short.tif"
done
