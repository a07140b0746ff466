#!/bin/sh
# Makes the generated pages of the clef suite from their MusicXML files, set by LilyPond as the committed
# pages are set (one-bit at 300 dpi) at 16 points: clef-after-an-accent, a piece for violin and cello in four
# flats and 6/8 whose cello changes to the bass clef right after an accented dotted crotchet before a double
# bar line, then goes on in two flats and 2/4; viola-part-key-changes-16pt, an orchestral viola part in the
# alto clef, three sharps and 6/8 with rehearsal marks, multi-bar rests and grace notes, whose key changes
# five times, twice within its second line; piano-piece-treble-clef-in-a-lines-first-bar-16pt, a piece for
# piano in two flats and 6/8 whose left hand changes between the bass and treble clefs, once after the first
# chord of its second line; piano-piece-chord-right-after-a-clef-change, a piece for piano in two flats and
# 3/4 at 20 points whose left hand goes back to the bass clef after a bar's first beat, its next chord close
# after the clef; and three pieces with octave lines, at 20 points:
# piano-piece-with-octave-lines-over-and-under-its-staves, a piece for piano in two sharps and 3/4 whose right
# hand goes up under an 8 in its first and second lines and whose left hand goes down under an 8 in its
# second; melody-with-lines-two-octaves-up, a melody in three flats and 2/4 under three lines of 15;
# piano-piece-octave-line-from-a-note-close-after-another, a piece for piano in two flats and 3/4 whose line
# starts on a crotchet close after a quaver; melody-under-a-long-line-marked-8va, a melody in quavers whose
# line, marked 8va (set by LY_EDIT in the LilyPond file musicxml2ly makes), runs over three lines of the
# page; piano-piece-short-octave-line-read-with-its-hook, a piece for piano in C and 2/4 with lines over
# both hands, one over two quavers; and cello-study-tenor-clef-in-a-bar-16pt-scanned, a generated cello study
# in three sharps and 2/4 whose second line changes to a small tenor clef after a bar's first beat, set at 16
# points and scanned: turned 0.8 degrees, blurred, levelled, grainy (ImageMagick's noise from a fixed seed),
# saved as a JPEG and made one-bit again at 60 per cent. Needs LilyPond (with musicxml2ly) and ImageMagick.
# Where MuseScore 3 is installed, also bassoon-part-minim-under-the-tenor-clef-that-opens-its-bar-musescore, a
# generated bassoon part in five flats and 2/4 whose bar opening with a tenor clef holds a minim on the ledger
# line under the stave, its head reaching back under the clef, set by MuseScore in its own font; and
# violin-part-minim-in-a-lines-short-first-bar-before-a-key-change-musescore, a generated violin part whose
# fifth line opens with a bar of one minim, the key changing from one flat to three sharps after it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../../tools/score_notes/set_page.sh" "$here/clef-after-an-accent.xml" "$here/clef-after-an-accent.tif" 16
"$here/../../../tools/score_notes/set_page.sh" "$here/viola-part-key-changes-16pt.xml" "$here/viola-part-key-changes-16pt.tif" 16
"$here/../../../tools/score_notes/set_page.sh" "$here/piano-piece-treble-clef-in-a-lines-first-bar-16pt.xml" "$here/piano-piece-treble-clef-in-a-lines-first-bar-16pt.tif" 16
"$here/../../../tools/score_notes/set_page.sh" "$here/piano-piece-chord-right-after-a-clef-change.xml" "$here/piano-piece-chord-right-after-a-clef-change.tif"
for name in piano-piece-with-octave-lines-over-and-under-its-staves melody-with-lines-two-octaves-up \
    piano-piece-octave-line-from-a-note-close-after-another \
    piano-piece-short-octave-line-read-with-its-hook; do
    "$here/../../../tools/score_notes/set_page.sh" "$here/$name.xml" "$here/$name.tif"
done
LY_EDIT='s/\\ottava #1 /\\ottava #1 \\set Staff.ottavation = #"8va" /' \
    "$here/../../../tools/score_notes/set_page.sh" "$here/melody-under-a-long-line-marked-8va.xml" \
    "$here/melody-under-a-long-line-marked-8va.tif"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/../../../tools/score_notes/set_page.sh" "$here/cello-study-tenor-clef-in-a-bar-16pt.xml" "$work/cello.tif" 16
convert "$work/cello.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 -level 6%,94% \
    -attenuate 0.3 -seed 8 +noise Gaussian -depth 8 -quality 88 -units PixelsPerInch -density 300 "$work/cello.jpg"
convert "$work/cello.jpg" -threshold 60% -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
    "$here/cello-study-tenor-clef-in-a-bar-16pt-scanned.tif"
if command -v mscore3 >/dev/null 2>&1; then
    # shellcheck source=tools/render_test_page.sh
    . "$here/../../../tools/render_test_page.sh"
    name=bassoon-part-minim-under-the-tenor-clef-that-opens-its-bar
    render_musescore_page "$here/$name.xml" "$work" bassoon "$here/$name-musescore.tif"
    name=violin-part-minim-in-a-lines-short-first-bar-before-a-key-change
    render_musescore_page "$here/$name.xml" "$work" violin "$here/$name-musescore.tif"
fi
