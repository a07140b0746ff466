#!/bin/sh
# Renders the real pages of the slur, tie and hairpin stage's tests from the public MusicXML test suite,
# as the other stages' pages are rendered: musicxml2ly and LilyPond at 300 dots per inch, no tagline,
# lines justified, first page, thresholded at half grey and stored as one-bit CCITT group 4 TIFF files in
# stages/curves/tests/data/. Run from the repository's root:
#   tools/curve_test_pages/make_curve_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed files.
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
suite=${1:-tools/musicxml_corpus/testsuite}
out=stages/curves/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 33a-Spanners 33b-Spanners-Tie 33c-Spanners-Slurs; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif" notagline
    echo "$out/$short.tif"
done
