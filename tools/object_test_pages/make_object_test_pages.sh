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
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
suite=${1:-../shared/corpus/musicxml-testsuite}
out=engine/objects/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 13a-KeySignatures 33a-Spanners 33b-Spanners-Tie 61h-Lyrics-BeamsMelismata; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif" notagline
    echo "$out/$short.tif"
done
