#!/bin/sh
# Renders the real pages of the note-value stage's tests from the public MusicXML test suite, as the other
# stages' pages are rendered: musicxml2ly and LilyPond at 300 dots per inch, no tagline, lines justified,
# first page, thresholded at half grey and stored as one-bit CCITT group 4 TIFF files in
# stages/values/tests/data/ (01a is the sample page, samples/page.tif). Run from the repository's root:
#   tools/value_test_pages/make_value_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed files.
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
suite=${1:-tools/musicxml_corpus/testsuite}
out=stages/values/tests/data
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 23f-Tuplets-DurationButNoBracket 42a-MultiVoice-TwoVoicesOnStaff-Lyrics \
    02c-Rests-MultiMeasureRests 23b-Tuplets-Styles; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif" notagline
    echo "$out/$short.tif"
done
