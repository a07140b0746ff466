#!/bin/sh
# Renders the real page of the ambiguity resolution's two-voice test from the public MusicXML test suite, as
# the other finders' pages are rendered (tools/render_test_page.sh): musicxml2ly and LilyPond at 300 dots
# per inch, no tagline, lines justified, first page, thresholded at half grey and stored as a one-bit CCITT
# group 4 TIFF file in engine/resolution/tests/data/. Run from the repository's root:
#   tools/resolution_test_pages/make_resolution_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed file.
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
suite=${1:-tools/musicxml_corpus/testsuite}
out=engine/resolution/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 42a-MultiVoice-TwoVoicesOnStaff-Lyrics; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif" notagline
    echo "$out/$short.tif"
done
