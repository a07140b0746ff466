#!/bin/sh
# Renders the real pages of the symbol tests from the public MusicXML test suite as the staff finder's test
# pages are made: musicxml2ly and LilyPond at 300 dots per inch (first page), lines justified, thresholded
# at half grey and stored as one-bit CCITT group 4 TIFF files in engine/symbols/tests/data/. Run from the
# repository's root:
#   tools/refgen/fss_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed files.
# Where MuseScore 3 and pdftoppm (poppler-utils) are installed, 72b is also set by MuseScore in the
# Bravura music font, the heavier modern design of today's notation programs, as 72b-modern.tif
# (render_modern_page).
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
suite=${1:-tools/musicxml_corpus/testsuite}
out=engine/symbols/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 02a-Rests-Durations 11a-TimeSignatures 12a-Clefs 43a-PianoStaff; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif"
    echo "$out/$short.tif"
done
if command -v mscore3 >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1; then
    render_modern_page "$suite/72b-TransposingInstruments-Full.xml" "$work" 72b "$out/72b-modern.tif"
    echo "$out/72b-modern.tif"
fi
