#!/bin/sh
# Renders the real pages on which the texts' tests read a whole page through read_dump (the words of
# directions and dynamics on their notes), the same way as the text pass's pages (tools/render_test_page.sh:
# 300 dots per inch, lines justified, first page, one-bit group 4 TIFF), tagline off. The lyrics page
# (61a) is the text pass's own, recognition/ocr/tests/pages/61a.tif. Run from the repository's root:
#   tools/road_text_pages/make_road_text_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed files.
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
suite=${1:-tools/musicxml_corpus/testsuite}
out=stages/writing/tests/text_pages
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 21d-Chords-SchubertStabatMater 31d-Directions-Compounds; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif" notagline
    echo "$out/$short.tif"
done
