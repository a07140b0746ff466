#!/bin/sh
# Renders the real pages of the symbol finders' tests from the public MusicXML test suite, as the staff
# finder's pages are rendered (tools/staff_test_pages/make_staff_test_pages.sh, whose 01a and 41d pages
# these tests read too): musicxml2ly and LilyPond at 300 dots per inch, no tagline, first page of each
# piece, thresholded at half grey and stored as one-bit CCITT group 4 TIFF files in
# engine/objects/tests/data/. Lines are justified so that the staves span the page. Run from the
# repository's root:
#   tools/object_test_pages/make_object_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed files.
set -eu
suite=${1:-../shared/corpus/musicxml-testsuite}
out=engine/objects/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 13a-KeySignatures 33a-Spanners 33b-Spanners-Tie 61h-Lyrics-BeamsMelismata; do
    short=${piece%%-*}
    musicxml2ly --output="$work/$short.ly" "$suite/$piece.xml" >/dev/null 2>&1
    printf '\\paper { ragged-right = ##f }\n\\header { tagline = ##f }\n' >>"$work/$short.ly"
    (cd "$work" && lilypond --png -dresolution=300 -o "$short" "$short.ly" >/dev/null 2>&1)
    png="$work/$short.png"
    [ -f "$png" ] || png="$work/$short-page1.png"
    convert "$png" -colorspace Gray -threshold 50% -type bilevel -compress Group4 \
        -units PixelsPerInch -density 300 "$out/$short.tif"
    echo "$out/$short.tif"
done
