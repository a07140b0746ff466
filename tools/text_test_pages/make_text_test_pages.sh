#!/bin/sh
# Renders the real pages of the text reader's tests from the public MusicXML test suite (lyrics, header
# credits and chord names), the same way as every engine test page (render_test_page.sh), without
# LilyPond's tagline, as one-bit CCITT group 4 TIFF files in engine/text/tests/pages/. Run from the
# repository's root:
#   tools/text_test_pages/make_text_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed files.
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
suite=${1:-tools/musicxml_corpus/testsuite}
out=engine/text/tests/pages
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 61a-Lyrics 51a-Header-Credits 71a-Chordnames; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif" notagline
    echo "$out/$short.tif"
done
