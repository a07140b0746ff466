#!/bin/sh
# Renders the real pages of the staff finder's tests from the public MusicXML test suite: musicxml2ly and
# LilyPond at 300 dots per inch (first page of each piece), thresholded at half grey and stored as one-bit
# CCITT group 4 TIFF files in engine/staves/tests/data/; one piece is also set at 14 and 26 points, as
# tools/score_notes/set_page.sh sets it. LilyPond leaves a piece of one system short
# (ragged right); its lines are justified here so that the staves span the page as printed music does
# (a stave is at least 32 spacings long to the finder). Run from the repository's root:
#   tools/staff_test_pages/make_staff_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly) and ImageMagick's convert; the tests read only the committed files.
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
suite=${1:-tools/musicxml_corpus/testsuite}
out=engine/staves/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 01a-Pitches-Pitches 01c-Pitches-NoVoiceElement 41a-MultiParts-Partorder \
             41d-StaffGroups-Nested 41g-StaffGroups-NestingOrder; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif"
    echo "$out/$short.tif"
done
# A bar whose beams lie along the lines, at two staff sizes other than LilyPond's own.
for size in 14 26; do
    "$(dirname "$0")/../score_notes/set_page.sh" "$suite/99a-Sibelius5-IgnoreBeaming.xml" "$out/99a-${size}pt.tif" "$size"
    echo "$out/99a-${size}pt.tif"
done
