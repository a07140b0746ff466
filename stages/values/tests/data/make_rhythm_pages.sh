#!/bin/sh
# Makes the generated pages of the rhythm suite from their MusicXML files, set by LilyPond as the committed
# pages are set (one-bit at 300 dpi):
#   triplet-before-a-rest: a tune in 2/4 of eighths, sixteenths and triplets of beamed eighths under a 3,
#     one of which an eighth rest follows;
#   hook-at-line-end: a piece for violin, viola and cello in 2/4 at 16 points whose cello ends its first
#     line with a dotted eighth and a sixteenth, the sixteenth's hook lying on a stave line right before
#     the line's last bar line;
#   part-with-long-rests: a bassoon's part of 40 bars in 4/4 with two rests of twelve bars, rehearsal
#     marks, dynamics and hairpins, as an orchestral part is printed;
#   part-with-church-rests: a trombone's part of 40 bars in 4/4, in the tenor clef, whose rests of six, two
#     and eight bars are set as church rests (blocks of four and two bars, side by side);
#   part-with-ten-bar-rest: a bassoon's part of 56 bars in 2/4 at 16 points with rests of two to twelve bars,
#     the rest of ten bars set as two blocks of four bars and one of two;
#   part-ending-on-a-fermata: a viola's part of 40 bars in 6/8 whose last note, a dotted crotchet, carries a
#     fermata;
#   part-scanned-church-rests: a flute's part of 40 bars in 4/4 with rests of two and eight bars, the rest of
#     eight set as two blocks of four bars, made to look scanned: turned by 0.63 degrees, blurred, given
#     grain and made one-bit again;
#   part-scanned-long-rest: a viola's part of 56 bars in 2/4 at 16 points with a rest of twelve bars, made
#     to look scanned as the one above, turned by half a degree;
#   part-with-eleven-bar-rests: a viola's part of 38 bars in 2/4, in the alto and treble clefs, with rests
#     of eleven and ten bars, rehearsal letters and tempo words;
#   part-with-rests-before-clef-changes: a cello's part of 29 bars in 4/4, in the bass and tenor clefs,
#     with rests of nine, four, three and two bars, the four and the three each followed by a change of
#     clef before the bar line;
#   part-with-a-long-rest-before-a-clef: a bassoon's part of 37 bars in 3/4 with rests of three, eleven and
#     two bars, the eleven followed by the tenor clef;
#   part-with-a-six-bar-rest-16pt: a flute's part of 35 bars in 4/4 at 16 points with rests of five, nine,
#     five and six bars, the six set as a block of four bars and one of two;
#   hymn-with-a-pickup: a hymn for four voices in open score (soprano, alto, tenor in the treble clef an
#     octave down, bass) at 16 points in 6/8, opening with a quaver's pickup, its last bar a quaver short;
#   melody-with-dynamics-16pt: a melody at 16 points with fingering, slurs, articulations and dynamics;
#   two-voices-rest-over-a-whole-note-16pt: two voices on a treble stave at 16 points, the upper stemmed up
#     and the lower stemmed down, each in its own rhythm with its own rests;
#   keyboard-piece-lower-voices-rest-alone and keyboard-piece-lower-voices-rests-after-a-minim: pieces for
#     keyboard with two such voices on each stave, in quavers and semiquavers among longer notes, with
#     raised notes;
#   tune-with-bracketed-triplets: a tune in 4/4 with triplets of quavers and of semiquavers under a beam,
#     numbered alone, and bracketed triplets of a quaver and a crotchet, a crotchet and a quaver, a quaver,
#     a rest and a quaver, and three crotchets; tune-with-bracketed-triplets-16pt: the same at 16 points;
#   tune-with-triplet-brackets-read-as-letters: another such tune in 4/4, in three flats;
#   tune-with-an-unnumbered-triplet-before-a-rest: another in the bass clef, one of whose beamed triplets,
#     followed by a quaver rest, has its 3 on the stave's bottom line;
#   tune-with-bracket-numbers-over-no-note: another in the bass clef, in four sharps, whose brackets over a
#     crotchet and a quaver, and over a quaver, a rest and a quaver, set their 3 over no note;
#   tune-with-short-triplet-brackets: another in 3/4, in three flats, with brackets as short as a quaver
#     and a crotchet;
#   two-voices-triplet-after-a-crotchet-rest: two voices on a treble stave in 2/4, the upper stemmed up in
#     beamed quaver triplets, quavers, crotchets and crotchet rests, the lower stemmed down in crotchets,
#     minims and quavers;
#   tune-with-a-quintuplet-numbered-between-two-heads: a tune in C and 4/4 with chord names, whose beamed
#     quintuplet of semiquavers, one of them sharpened, has its 5 between two heads;
#   song-with-a-sextuplet-numbered-between-two-heads: a song for voice and piano in two flats and 4/4, whose
#     beamed sextuplet of semiquavers has its 6 between two heads;
#   piano-piece-triplet-under-a-dynamic: the first twelve bars of a generated piece for piano in two sharps
#     and 3/4, whose last bar's triplet of the bass has its 3 beside the treble's forte, in one line of text.
# And where MuseScore 3 is installed, as MuseScore 3 sets it (its PNG export at 300 dpi, flattened onto
# white, one-bit):
#   piano-piece-slurs-across-crotchet-stems-musescore: a generated piece for piano in one flat and 6/8
#     whose long slurs, flat and thick in their middle, cross the stems of the bass's crotchets.
#   piano-piece-slurs-along-stave-lines-across-stems-musescore: a generated piece for piano in two sharps
#     and 6/8 whose long slurs lie along a line of the stave where they cross the stems of crotchets.
# Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../../tools/score_notes/set_page.sh
"$set_page" "$here/triplet-before-a-rest.xml" "$here/triplet-before-a-rest.tif"
"$set_page" "$here/hook-at-line-end.xml" "$here/hook-at-line-end.tif" 16
"$set_page" "$here/part-with-long-rests.xml" "$here/part-with-long-rests.tif"
"$set_page" "$here/part-with-church-rests.xml" "$here/part-with-church-rests.tif"
"$set_page" "$here/part-with-ten-bar-rest.xml" "$here/part-with-ten-bar-rest.tif" 16
"$set_page" "$here/tune-with-a-quintuplet-numbered-between-two-heads.xml" "$here/tune-with-a-quintuplet-numbered-between-two-heads.tif"
"$set_page" "$here/song-with-a-sextuplet-numbered-between-two-heads.xml" "$here/song-with-a-sextuplet-numbered-between-two-heads.tif"
"$set_page" "$here/part-ending-on-a-fermata.xml" "$here/part-ending-on-a-fermata.tif"
"$set_page" "$here/part-with-eleven-bar-rests.xml" "$here/part-with-eleven-bar-rests.tif"
"$set_page" "$here/part-with-rests-before-clef-changes.xml" "$here/part-with-rests-before-clef-changes.tif"
"$set_page" "$here/part-with-a-long-rest-before-a-clef.xml" "$here/part-with-a-long-rest-before-a-clef.tif"
"$set_page" "$here/part-with-a-six-bar-rest-16pt.xml" "$here/part-with-a-six-bar-rest-16pt.tif" 16
"$set_page" "$here/hymn-with-a-pickup.xml" "$here/hymn-with-a-pickup.tif" 16
"$set_page" "$here/melody-with-dynamics-16pt.xml" "$here/melody-with-dynamics-16pt.tif" 16
"$set_page" "$here/two-voices-rest-over-a-whole-note-16pt.xml" "$here/two-voices-rest-over-a-whole-note-16pt.tif" 16
"$set_page" "$here/keyboard-piece-lower-voices-rest-alone.xml" "$here/keyboard-piece-lower-voices-rest-alone.tif"
"$set_page" "$here/keyboard-piece-lower-voices-rests-after-a-minim.xml" "$here/keyboard-piece-lower-voices-rests-after-a-minim.tif"
"$set_page" "$here/tune-with-bracketed-triplets.xml" "$here/tune-with-bracketed-triplets.tif"
"$set_page" "$here/tune-with-bracketed-triplets-16pt.xml" "$here/tune-with-bracketed-triplets-16pt.tif" 16
"$set_page" "$here/tune-with-triplet-brackets-read-as-letters.xml" "$here/tune-with-triplet-brackets-read-as-letters.tif"
"$set_page" "$here/tune-with-an-unnumbered-triplet-before-a-rest.xml" "$here/tune-with-an-unnumbered-triplet-before-a-rest.tif"
"$set_page" "$here/tune-with-bracket-numbers-over-no-note.xml" "$here/tune-with-bracket-numbers-over-no-note.tif"
"$set_page" "$here/tune-with-short-triplet-brackets.xml" "$here/tune-with-short-triplet-brackets.tif"
"$set_page" "$here/two-voices-triplet-after-a-crotchet-rest.xml" "$here/two-voices-triplet-after-a-crotchet-rest.tif"
"$set_page" "$here/piano-piece-triplet-under-a-dynamic.xml" "$here/piano-piece-triplet-under-a-dynamic.tif"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# scanned IN.xml OUT.tif SEED DEGREES [staff-size]: the page turned, blurred, given grain and made one-bit.
scanned() {
    "$set_page" "$1" "$work/clean.tif" ${5:-}
    convert "$work/clean.tif" -seed "$3" -background white -rotate "$4" +repage -blur 0x0.8 -attenuate 0.4 \
        +noise Gaussian -colorspace Gray -threshold 55% -type bilevel -compress Group4 -units PixelsPerInch \
        -density 300 "$2"
}
scanned "$here/part-scanned-church-rests.xml" "$here/part-scanned-church-rests.tif" 1 -0.63
scanned "$here/part-scanned-long-rest.xml" "$here/part-scanned-long-rest.tif" 2 0.5 16
if command -v mscore3 >/dev/null 2>&1; then
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/page.png" \
        "$here/piano-piece-slurs-across-crotchet-stems-musescore.xml" >/dev/null 2>&1
    convert "$work/page-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
        "$here/piano-piece-slurs-across-crotchet-stems-musescore.tif"
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/along.png" \
        "$here/piano-piece-slurs-along-stave-lines-across-stems-musescore.xml" >/dev/null 2>&1
    convert "$work/along-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
        "$here/piano-piece-slurs-along-stave-lines-across-stems-musescore.tif"
fi
