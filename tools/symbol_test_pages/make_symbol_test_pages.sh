#!/bin/sh
# Makes the real pages of the large-symbol and note-value checks (stages/symbols/tests/data/): the top of
# five committed LilyPond pages of the scored page set (tools/score_notes/pages/lilypond/), cut to the
# systems the checks read so that a read under the sanitizers stays short, and 32a, which that set does
# not hold, rendered as the other stages' pages are (tools/render_test_page.sh) and cut the same way; its
# whole first page also goes to stages/symbols/benchmarks/data/ for the stage's benchmark. The system of
# a four-part choir whose tenor has the treble clef an octave down (choir.ly beside this script, which
# the test suite has no page like) is set by LilyPond the same way; the top of the committed MuseScore 12a
# (tools/score_notes/pages/musescore/) is cut as 12a-musescore.tif, 71f set at 16 points
# (tools/score_notes/set_page.sh) as 71f-16.tif, and the last two systems of 71f set at 26 points as
# 71f-26.tif. Where MuseScore 3 and pdftoppm are
# installed, the tops of 11a and 12a are also set by MuseScore in the Bravura music font
# (render_modern_page), as 11a-modern.tif and 12a-modern.tif.
# Run from the repository's root:
#   tools/symbol_test_pages/make_symbol_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed files.
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
suite=${1:-tools/musicxml_corpus/testsuite}
pages=tools/score_notes/pages/lilypond
out=stages/symbols/tests/data
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The top `rows` rows of a one-bit page, kept at 300 dpi as a group 4 TIFF file.
cut_page() {
    convert "$1" -crop "2480x$2+0+0" +repage -compress Group4 -units PixelsPerInch -density 300 "$3"
    echo "$3"
}

# The `rows` rows of a one-bit page from row `top` on, kept the same way.
cut_band() {
    convert "$1" -crop "2480x$3+0+$2" +repage -compress Group4 -units PixelsPerInch -density 300 "$4"
    echo "$4"
}

render_test_page "$suite/32a-Notations.xml" "$work" 32a "$work/32a.tif"
mkdir -p stages/symbols/benchmarks/data
cp "$work/32a.tif" stages/symbols/benchmarks/data/32a.tif
echo stages/symbols/benchmarks/data/32a.tif
cut_page "$work/32a.tif" 770 "$out/32a.tif"
cut_page "$pages/12a-Clefs.tif" 700 "$out/12a.tif"
cut_page tools/score_notes/pages/musescore/12a-Clefs.tif 1100 "$out/12a-musescore.tif"
cut_page "$pages/11a-TimeSignatures.tif" 600 "$out/11a.tif"
cut_page "$pages/02a-Rests-Durations.tif" 1050 "$out/02a.tif"
cut_page "$pages/03a-Rhythm-Durations.tif" 850 "$out/03a.tif"
cut_page "$pages/61h-Lyrics-BeamsMelismata.tif" 700 "$out/61h.tif"
# 71f at a staff size of 16 points, whose last system's first word is sung under its clef.
tools/score_notes/set_page.sh "$suite/71f-AllChordTypes.xml" "$work/71f-16.tif" 16
cut_page "$work/71f-16.tif" 1000 "$out/71f-16.tif"
# At 26 points the same word's first letter stands under the clef's middle, and the word is read without it.
tools/score_notes/set_page.sh "$suite/71f-AllChordTypes.xml" "$work/71f-26.tif" 26
cut_band "$work/71f-26.tif" 2000 1500 "$out/71f-26.tif"

cp "$(dirname "$0")/choir.ly" "$work/choir.ly"
(cd "$work" && lilypond --png -dresolution=300 -o choir choir.ly >/dev/null 2>&1)
convert "$work/choir.png" -colorspace Gray -threshold 50% -type bilevel -compress Group4 \
    -units PixelsPerInch -density 300 "$work/choir.tif"
cut_page "$work/choir.tif" 900 "$out/choir.tif"

if command -v mscore3 >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1; then
    render_modern_page "$suite/11a-TimeSignatures.xml" "$work" 11a "$work/11a-modern.tif"
    cut_page "$work/11a-modern.tif" 1100 "$out/11a-modern.tif"
    render_modern_page "$suite/12a-Clefs.xml" "$work" 12a "$work/12a-modern.tif"
    cut_page "$work/12a-modern.tif" 1100 "$out/12a-modern.tif"
fi
