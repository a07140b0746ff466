#!/bin/sh
# Renders the real pages of the page-text readers' tests from the public MusicXML test suite, the same
# way as the text pass's pages (tools/render_test_page.sh: 300 dots per inch, first page, one-bit group 4
# TIFF), but with the engraver's tagline kept: it stands under the copyright notice and belongs to it.
# Each page goes to assembly/pagetexts/tests/pages/ with its stave records (<page>.staves, written by
# write_stave_records). Run from the repository's root after building write_stave_records:
#   tools/page_text_pages/make_page_text_pages.sh [build folder] [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed files.
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
build=${1:-build-test}
suite=${2:-tools/musicxml_corpus/testsuite}
out=assembly/pagetexts/tests/pages
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 51c-MultipleMetadata; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif"
    "$build/bin/write_stave_records" "$out/$short.tif" "$out/$short.staves"
    echo "$out/$short.tif"
done
