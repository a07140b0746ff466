#!/bin/sh
# Renders the real pages of the text pass's tests from the public MusicXML test suite: musicxml2ly and
# LilyPond at 300 dots per inch, no tagline, lines justified so that the staves span the page (the stave
# finder wants long staves), first page of each piece, thresholded at half grey and stored
# as one-bit CCITT group 4 TIFF files in recognition/ocr/tests/pages/, each with its stave records
# (<page>.staves, written by write_stave_records from the committed picture) and the texts the piece prints
# (<page>.txt: titles, composer, part names and lyric syllables, one a line, from the MusicXML). Run from
# the repository's root after building write_stave_records and the data files (tessarelle_resources):
#   tools/ocr_test_pages/make_ocr_test_pages.sh [build folder] [path of the test suite]
# Needs lilypond (with musicxml2ly), ImageMagick's convert and python3; the tests read only the committed
# files.
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
build=${1:-build-test}
suite=${2:-tools/musicxml_corpus/testsuite}
out=recognition/ocr/tests/pages
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for piece in 61a-Lyrics 61c-Lyrics-Pianostaff 61d-Lyrics-Melisma 61e-Lyrics-Chords 61f-Lyrics-GracedNotes \
             61g-Lyrics-NameNumber 61h-Lyrics-BeamsMelismata 61i-Lyrics-Chords 61k-Lyrics-SpannersExtenders \
             42a-MultiVoice-TwoVoicesOnStaff-Lyrics 43f-MultiStaff-Lyrics 41a-MultiParts-Partorder \
             51b-Header-Quotes 52a-PageLayout; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif" notagline
    "$build/bin/write_stave_records" "$out/$short.tif" "$out/$short.staves"
    # 61f: the converter sets the last two syllables after the last note, where the engraving drops them.
    unset_words=""
    [ "$short" = 61f ] && unset_words="with graces"
    # shellcheck disable=SC2086
    python3 tools/ocr_test_pages/printed_texts.py "$suite/$piece.xml" $unset_words >"$out/$short.txt"
    echo "$out/$short.tif"
done
