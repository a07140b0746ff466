#!/bin/sh
# Makes the pages of the key-change suite from their MusicXML files, set as the committed pages are set
# (one-bit at 300 dpi) at staff sizes of 16, 20 and 24 points:
#   sixteenths-after-clef, sixteenths-after-bar-line: tunes in C major and 3/8 of unbeamed sixteenths,
#     eighths and dotted eighths; the first's second line opens, right after the clef, with a high
#     sixteenth, stem down, and in the second two high sixteenths, stems down, follow a bar line;
#   flat-after-time-signature: a tune in C major and 3/4 whose first note, right after the time
#     signature, is a C flat;
#   sharp-after-key: a tune in the bass clef, three flats and 4/4, whose third line opens with an F sharp
#     set close after the key;
#   chord-after-bar-line: a tune in one sharp and 3/4 with chords, whose second line's first bar line is
#     followed by a chord of beamed sixteenths, stems down;
#   sharp-after-clef: a piece for piano in C major and 4/4 with slurs, grace notes and a word under each
#     note of the upper stave, whose second line opens with a high G sharp right after the clef;
#   quartet-key-cancelled: a piece for two violins, viola and cello in two sharps and 6/8, with repeats,
#     whose key goes back to none after the double bar line that ends its second line, each part's last
#     note before it an eighth with its flag;
#   trio-flat-after-bar-line: a piece for violin, viola and cello in two flats and 3/8 whose cello has a
#     flat eighth, stem up, right after its first bar line;
#   duet-six-flats-cancelled: a piece for two violins in six flats and 2/4 whose key becomes one sharp
#     after a double bar line within its second line: six naturals, set close, then the sharp;
#   quartet-bass-key-cancelled: a piece for two violins, viola and cello in three sharps and 6/8, with
#     repeats, whose key goes back to none after the double bar line that ends its second line; in the
#     bass clef the third natural stands a step above the first;
#   duet-flats-to-sharps: a piece for violin and cello in four flats and 6/8 whose key becomes three sharps
#     after a double bar line within its second line: four naturals, then the sharps;
#   duet-key-and-time-change: a piece for violin and cello in four flats and 4/4 whose key becomes three
#     sharps and whose time 3/4 after a double bar line within its third line, the cello's tenor clef
#     giving way to the bass clef right before the bar line;
#   duo-clef-before-key-change: a piece for viola and cello in one sharp and 3/4 whose key becomes four
#     sharps and whose time 4/4 after a double bar line within its third line, right after the cello's
#     change from the tenor clef to the bass clef;
#   duet-clef-before-cancelled-key: a piece for violin and cello in four flats and 4/4 whose key goes back
#     to none and whose time becomes 3/4 after a double bar line ending its third line's first bar, right
#     after the cello's change from the tenor clef to the bass clef;
#   duo-six-flats-to-one: a piece for viola and cello in six flats and 4/4 whose key becomes one flat and
#     whose time 3/4 after a double bar line near the end of its third line: five naturals, then the flat;
#   violin-part-naturals-then-one-flat: an orchestral violin part in two sharps and 3/4 with rehearsal
#     marks, multi-bar rests, trills and grace notes, whose key becomes three sharps, then one flat after a
#     single bar line within its third line (three naturals, then the flat), then none and one sharp;
#   clarinet-part-key-cancelled-at-line-end: such a part for clarinet in three sharps and 2/4 whose key goes
#     back to none at the start of its third line, announced by three naturals after the second line's last
#     bar line;
#   piano-piece-key-cancelled-at-line-end-16pt: a piece for piano in three sharps and 3/4 with chords and
#     grace notes whose key changes five times, once to none at the start of its fifth line, announced by
#     two naturals after the fourth line's last bar line on both staves;
#   piano-piece-flat-after-cancelling-naturals-16pt: a piece for piano in one flat and 3/4 whose key goes
#     to none after a single bar line within its fifth line, the lower stave's first note after the two
#     naturals a C flat;
#   piano-piece-sharps-to-one-flat-16pt: a piece for piano in three flats and 6/8 whose two sharps become one
#     flat after a single bar line within its third line: two naturals, then the flat;
#   piano-piece-chord-after-a-key-change-16pt: a piece for piano in one flat and 6/8 whose key goes from none
#     to three flats after a single bar line within its fourth line, the lower stave's key set farther on
#     than the upper's and a chord of dotted minims close after it;
#   piano-piece-left-hand-into-the-treble-clef-16pt: a piece for piano in three sharps and 4/4 whose left
#     hand changes to the treble clef after a bar's first beat, a chord of crotchets after a single bar line
#     before the clef;
#   piano-piece-chromatic-chords-in-six-flats-16pt: a generated piece for piano in six flats and 4/4 whose
#     right hand plays chords of three and four notes with accidentals, a bar's second chord of minims with
#     a natural and a flat before it; piano-piece-chromatic-chords-in-five-sharps-16pt, one in five sharps and
#     3/4, a chord's E sharp opening its second line;
#   brass-quartet-horn-flat-after-a-bars-first-note: a generated quartet for two trumpets in B flat, a horn in F and a trombone in 6/8, whose
#     horn part, in one flat, has a G flat after a bar's first quaver;
#   trombone-part-tied-over-a-key-change: a generated trombone study in two sharps and 4/4 whose C natural
#     is tied over the bar line into six flats and 3/4, the tenor clef coming a bar later;
#   piano-piece-in-3-4-one-sharp-cancelled-16pt, piano-piece-in-4-4-one-sharp-cancelled-16pt: pieces for
#     piano in one sharp, in 3/4 and 4/4, whose key goes to none after a single bar line within their first
#     line, then to two flats (the first), and to one flat and to three flats (the second);
#   piano-piece-two-flats-to-one-sharp-16pt: a piece for piano in two flats and 2/4 whose key becomes one
#     sharp after a single bar line within its first line (two naturals, then the sharp);
#   piano-piece-two-sharps-cancelled-at-a-line-end-16pt: a piece for piano in two sharps and 4/4 whose key
#     goes to none at the start of its third line, announced by two naturals after the second line's last
#     bar line;
#   viola-part-key-announced-at-line-end: five bars of a generated viola study in the alto clef, six sharps
#     and 4/4, broken after its second bar, where six naturals and a flat announce the next line's key of
#     one flat;
#   cello-part-three-flats-to-one-sharp-16pt: an orchestral cello part in three flats and 6/8 whose key
#     and time change within its third and fourth lines, the last to one sharp and 4/4 after a double bar
#     line (three naturals, then the sharp);
#   cello-part-in-five-flats-scanned: a generated cello part in five flats and 2/4 with grace notes,
#     dotted pairs and thirty-seconds, set at 20 points and scanned: turned 0.46 degrees, blurred, levelled,
#     grainy (ImageMagick's noise from a fixed seed), saved as a JPEG and made one-bit again at 55 per cent,
#     which leaves the key's flats close and thick;
#   quartet-three-flats-to-one-sharp-16pt-scanned: a generated string quartet in three flats and 2/4 whose
#     key becomes one sharp and whose time 4/4 after a double bar line (three naturals, then the sharp), set
#     at 16 points and so scanned.
#   guitar-study-seven-sharps-to-five-flats-grey-scan-16pt: a generated guitar study in the treble clef an
#     octave down, in seven sharps and 3/4, whose key becomes five flats after a single bar line within its
#     third line (seven naturals, then the flats), set at 16 points and scanned grey: turned 0.8 degrees,
#     blurred, its levels narrowed, grainy (ImageMagick's noise from a fixed seed), its top 1,000 rows (the
#     four lines) saved as JPEG at quality 88;
#   key-walk-through-the-flats-grey-scan-150dpi: a study in 2/4, each bar a C minim under a new key walking
#     from eleven flats down to three, two bars a key (the keys past seven flats with double flats), the
#     C's natural before it where the key flattens it; scanned grey: turned 0.63 degrees, blurred, halved to
#     150 dpi, grainy (ImageMagick's noise from a fixed seed), saved as JPEG at quality 75.
#   bassoon-part-key-cancelled-after-a-start-repeat-18pt: a generated bassoon part in three flats and 3/4
#     with repeats, rehearsal marks, hairpins and multi-bar rests, whose key of four sharps goes back to none
#     after the start repeat opening its tenth bar (four naturals after the repeat's dots), set at 18 points;
#   flute-part-key-changing-after-an-end-repeat: such a flute part in four sharps and 4/4 whose key becomes
#     one flat after the end repeat closing its 28th bar;
#   bassoon-part-three-sharps-cancelled-after-an-end-repeat: such a bassoon part in one flat and 3/4 whose
#     key of three sharps goes back to none after the end repeat closing its 36th bar, set at 20 points: the
#     three naturals set close, the second's right stem and the third's left one in line, as tall as the
#     stave;
#   bassoon-part-key-cancelled-at-an-end-repeat-ending-a-line-musescore: such a bassoon part in one flat
#     and 3/4, set by MuseScore 3 where it is installed, whose key of three sharps goes back to none at the
#     start of a line, announced by three naturals after the end repeat that ends the line before;
#   bassoon-part-key-cancelled-at-an-end-repeat-ending-a-line-bravura-grey-scan: that part set by MuseScore 3
#     in Bravura, then scanned grey (turned 0.8 degrees, blurred, its levels narrowed, grainy from a fixed
#     seed, saved as JPEG at quality 60);
#   trombone-part-two-flats-cancelled-at-a-line-end-gonville-grey-scan: a generated trombone part in three
#     sharps and 3/8 whose two flats are cancelled by two naturals after the double bar line ending its first
#     line, set by MuseScore 3 in Gonville, then scanned grey (turned 0.5 degrees, blurred, its levels
#     narrowed, grainy from a fixed seed, saved as JPEG at quality 75);
#   bassoon-part-key-cancelled-at-a-start-repeat-musescore: the first bassoon part set by MuseScore 3, which
#     sets the four naturals before the start repeat, after the last note of the bar before;
#   trombone-part-new-key-before-a-start-repeat-musescore: such a trombone part in two sharps and 4/4, set by
#     MuseScore 3, whose key of four flats becomes three sharps at the start repeat opening its 34th bar: the
#     naturals and the sharps before the repeat;
#   bassoon-part-three-sharps-cancelled-a-space-before-a-note-musescore: such a bassoon part in three sharps
#     and 4/4, set by MuseScore 3, whose key goes to none after the single bar line ending its second bar:
#     three naturals set close, the bar's first note a space after them;
#   trombone-part-flats-to-one-sharp-without-naturals-musescore: such a trombone part in two flats and 3/4,
#     set by MuseScore 3, whose key becomes one sharp after the single bar line ending its second bar: the
#     sharp alone, with no naturals cancelling the flats;
#   trombone-part-key-cancelled-at-a-line-break-musescore: such a trombone part in four flats and 6/8, set
#     by MuseScore 3, whose key goes back to none at the start of its third line: four naturals after the
#     double bar line ending the second line, and four again after the third line's clef;
#   trombone-part-sharps-to-flats-announced-after-an-end-repeat-18pt: the trombone part of
#     trombone-part-flats-to-one-sharp-without-naturals-musescore.xml set by LilyPond at 18 points, whose
#     key of three sharps becomes four flats at the start of its last line, announced by three naturals and
#     the four flats after the end repeat ending the line before;
#   oboe-part-three-flats-to-four-musescore: such an oboe part in three flats and 6/8, set by MuseScore 3,
#     whose key becomes four flats after the single bar line ending its 27th bar;
#   flute-part-four-sharps-to-one-flat-before-a-b-flat-musescore: such a flute part in C, set by MuseScore
#     3, whose key becomes four sharps at its 11th bar and one flat after the single bar line ending its 23rd
#     bar, the flat alone a space before the bar's first note, a B flat;
#   flute-part-four-sharps-to-one-flat-before-a-b-flat-bravura: the same flute part set by MuseScore 3 in the
#     Bravura music font, whose flat stands a little further from the bar line;
#   oboe-part-four-flats-to-two-before-a-start-repeat-bravura: such an oboe part in four flats, set by
#     MuseScore 3 in the Bravura music font, whose key becomes two flats where a repeat starts at its 25th
#     bar, the flats set before the repeat;
#   bassoon-part-two-sharps-to-one-flat-before-a-d-flat-musescore: such a bassoon part in two sharps, set by
#     MuseScore 3, whose key becomes one flat after the single bar line ending its ninth bar, the bar's first
#     note a D flat with its own flat between the key and its head;
#   trombone-part-three-flats-after-a-line-end-key-musescore: such a trombone part in three flats and 3/8,
#     set by MuseScore 3, whose key becomes four flats at the start of its second line, announced at the
#     first line's end;
#   oboe-part-three-flats-to-two-before-a-d-flat-musescore: such an oboe part in three flats and 2/4, set by
#     MuseScore 3, whose key becomes two flats after the single bar line ending its fifth bar, with no
#     natural, the bar's first note a D flat with its own flat set against it;
#   flute-part-three-sharps-to-one-flat-before-a-b-natural-musescore: such a flute part, set by MuseScore 3,
#     whose key of three sharps becomes one flat after the single bar line ending its 30th bar, with no
#     naturals, the bar's first note a B natural;
#   trombone-part-four-sharps-cancelled-at-a-line-end-bravura-grey-scan: a generated trombone part in three
#     sharps and 4/4 whose key of four sharps goes back to none at the start of its eighth line, announced by
#     four naturals after the double bar line ending the line before, set by MuseScore 3 in Bravura, then
#     scanned grey (turned -0.5 degrees, blurred, its levels narrowed, grainy from a fixed seed, saved as
#     JPEG at quality 65);
#   flute-part-two-flats-before-an-e-natural-grey-scan: a generated flute part in C and 2/4 whose key becomes
#     two flats after the single bar line ending its third bar, the bar's first note an E natural, set by
#     MuseScore 3, then scanned grey (turned -0.7 degrees, blurred, its levels narrowed, grainy from a fixed
#     seed, saved as JPEG at quality 65);
#   bassoon-part-one-flat-cancelled-after-a-double-bar-line-bravura: a generated bassoon part in five flats
#     and 2/4 whose key of one flat goes to none after the double bar line before its 28th bar, in the tenor
#     clef, with one natural, set by MuseScore 3 in Bravura;
#   trombone-part-tenor-clef-after-a-bar-line-keeps-the-key-bravura: a generated trombone part whose third
#     line, in one sharp, changes to the tenor clef after a bar line, the key not shown again, set by
#     MuseScore 3 in Bravura;
#   bassoon-part-three-flats-cancelled-before-a-tenor-clef: a generated bassoon part in three flats and 2/2
#     whose key goes back to none and whose clef becomes the tenor clef at its 35th bar, within its fourth
#     line; MuseScore 3 sets the three naturals, in the bass clef's places, before the new clef. Set in
#     MuseScore's own font (-musescore.tif) and in Gonville (-gonville.tif);
#   bassoon-part-six-eight-set-before-a-tenor-clef: a generated bassoon part whose time becomes 6/8 and
#     whose clef the tenor clef at its 24th bar, after a double bar line within its third line, its key of
#     five sharps kept; MuseScore 3 sets the 6/8 before the clef, against it (-musescore.tif).
# The scanned key-change suite (scanned_key_change_pages_tests.cpp) reads the five pages at 16 points from
# piano-piece-in-3-4-one-sharp-cancelled-16pt to cello-part-three-flats-to-one-sharp-16pt as a scan gives
# them back (see tools/benchmark_support/scanned_page.h), made afresh from their TIFFs each run, and the grey
# guitar study and key walk as they are.
# Needs LilyPond (with musicxml2ly) and ImageMagick; MuseScore 3 for the pages it sets.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../../tools/score_notes/set_page.sh
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
"$set_page" "$here/sixteenths-after-clef.xml" "$here/sixteenths-after-clef.tif" 16
"$set_page" "$here/sixteenths-after-bar-line.xml" "$here/sixteenths-after-bar-line.tif" 24
"$set_page" "$here/flat-after-time-signature.xml" "$here/flat-after-time-signature.tif" 16
"$set_page" "$here/sharp-after-key.xml" "$here/sharp-after-key.tif" 16
"$set_page" "$here/chord-after-bar-line.xml" "$here/chord-after-bar-line.tif" 24
"$set_page" "$here/sharp-after-clef.xml" "$here/sharp-after-clef.tif" 16
"$set_page" "$here/quartet-key-cancelled.xml" "$here/quartet-key-cancelled.tif" 20
"$set_page" "$here/trio-flat-after-bar-line.xml" "$here/trio-flat-after-bar-line.tif" 16
"$set_page" "$here/duet-six-flats-cancelled.xml" "$here/duet-six-flats-cancelled.tif" 16
"$set_page" "$here/quartet-bass-key-cancelled.xml" "$here/quartet-bass-key-cancelled.tif" 20
"$set_page" "$here/duet-flats-to-sharps.xml" "$here/duet-flats-to-sharps.tif" 16
"$set_page" "$here/duet-key-and-time-change.xml" "$here/duet-key-and-time-change.tif" 20
"$set_page" "$here/duo-clef-before-key-change.xml" "$here/duo-clef-before-key-change.tif" 20
"$set_page" "$here/duet-clef-before-cancelled-key.xml" "$here/duet-clef-before-cancelled-key.tif" 16
"$set_page" "$here/duo-six-flats-to-one.xml" "$here/duo-six-flats-to-one.tif" 20
"$set_page" "$here/violin-part-naturals-then-one-flat.xml" "$here/violin-part-naturals-then-one-flat.tif" 20
"$set_page" "$here/clarinet-part-key-cancelled-at-line-end.xml" "$here/clarinet-part-key-cancelled-at-line-end.tif" 20
"$set_page" "$here/piano-piece-key-cancelled-at-line-end-16pt.xml" "$here/piano-piece-key-cancelled-at-line-end-16pt.tif" 16
"$set_page" "$here/piano-piece-flat-after-cancelling-naturals-16pt.xml" "$here/piano-piece-flat-after-cancelling-naturals-16pt.tif" 16
"$set_page" "$here/piano-piece-sharps-to-one-flat-16pt.xml" "$here/piano-piece-sharps-to-one-flat-16pt.tif" 16
"$set_page" "$here/piano-piece-chord-after-a-key-change-16pt.xml" "$here/piano-piece-chord-after-a-key-change-16pt.tif" 16
"$set_page" "$here/piano-piece-sixteenth-and-quaver-after-a-bar-line-16pt.xml" "$here/piano-piece-sixteenth-and-quaver-after-a-bar-line-16pt.tif" 16
"$set_page" "$here/piano-piece-chromatic-chords-in-four-flats.xml" "$here/piano-piece-chromatic-chords-in-four-flats.tif" 20
"$set_page" "$here/piano-piece-chromatic-chords-in-five-flats.xml" "$here/piano-piece-chromatic-chords-in-five-flats.tif" 20
"$set_page" "$here/piano-piece-chromatic-chords-in-one-flat.xml" "$here/piano-piece-chromatic-chords-in-one-flat.tif" 20
"$set_page" "$here/piano-piece-chromatic-chords-in-one-sharp.xml" "$here/piano-piece-chromatic-chords-in-one-sharp.tif" 20
"$set_page" "$here/piano-piece-chromatic-chords-in-six-flats-16pt.xml" "$here/piano-piece-chromatic-chords-in-six-flats-16pt.tif" 16
"$set_page" "$here/piano-piece-chromatic-chords-in-five-sharps-16pt.xml" "$here/piano-piece-chromatic-chords-in-five-sharps-16pt.tif" 16
"$set_page" "$here/brass-quartet-horn-flat-after-a-bars-first-note.xml" "$here/brass-quartet-horn-flat-after-a-bars-first-note.tif"
"$set_page" "$here/trombone-part-tied-over-a-key-change.xml" "$here/trombone-part-tied-over-a-key-change.tif"
"$set_page" "$here/piano-piece-left-hand-into-the-treble-clef-16pt.xml" "$here/piano-piece-left-hand-into-the-treble-clef-16pt.tif" 16
"$set_page" "$here/viola-part-key-announced-at-line-end.xml" "$here/viola-part-key-announced-at-line-end.tif"
for name in piano-piece-in-3-4-one-sharp-cancelled-16pt piano-piece-in-4-4-one-sharp-cancelled-16pt \
    piano-piece-two-flats-to-one-sharp-16pt piano-piece-two-sharps-cancelled-at-a-line-end-16pt \
    cello-part-three-flats-to-one-sharp-16pt; do
    "$set_page" "$here/$name.xml" "$here/$name.tif" 16
done
"$set_page" "$here/bassoon-part-key-cancelled-after-a-start-repeat-18pt.xml" \
    "$here/bassoon-part-key-cancelled-after-a-start-repeat-18pt.tif" 18
"$set_page" "$here/flute-part-key-changing-after-an-end-repeat.xml" \
    "$here/flute-part-key-changing-after-an-end-repeat.tif" 20
"$set_page" "$here/bassoon-part-three-sharps-cancelled-after-an-end-repeat.xml" \
    "$here/bassoon-part-three-sharps-cancelled-after-an-end-repeat.tif" 20
"$set_page" "$here/trombone-part-flats-to-one-sharp-without-naturals-musescore.xml" \
    "$here/trombone-part-sharps-to-flats-announced-after-an-end-repeat-18pt.tif" 18
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if command -v mscore3 >/dev/null 2>&1; then
    for name in bassoon-part-key-cancelled-at-an-end-repeat-ending-a-line-musescore \
        trombone-part-new-key-before-a-start-repeat-musescore \
        bassoon-part-three-sharps-cancelled-a-space-before-a-note-musescore \
        trombone-part-flats-to-one-sharp-without-naturals-musescore \
        trombone-part-key-cancelled-at-a-line-break-musescore \
        oboe-part-three-flats-to-four-musescore \
        flute-part-four-sharps-to-one-flat-before-a-b-flat-musescore \
        bassoon-part-two-sharps-to-one-flat-before-a-d-flat-musescore \
        trombone-part-three-flats-after-a-line-end-key-musescore \
        oboe-part-three-flats-to-two-before-a-d-flat-musescore \
        flute-part-three-sharps-to-one-flat-before-a-b-natural-musescore; do
        render_musescore_page "$here/$name.xml" "$work" "$name" "$here/$name.tif"
    done
    # The flute part again and an oboe part, set by MuseScore in Bravura.
    render_musescore_page "$here/flute-part-four-sharps-to-one-flat-before-a-b-flat-musescore.xml" "$work" \
        flute "$here/flute-part-four-sharps-to-one-flat-before-a-b-flat-bravura.tif" Bravura
    render_musescore_page "$here/oboe-part-four-flats-to-two-before-a-start-repeat-bravura.xml" "$work" oboe \
        "$here/oboe-part-four-flats-to-two-before-a-start-repeat-bravura.tif" Bravura
    render_musescore_page "$here/bassoon-part-key-cancelled-after-a-start-repeat-18pt.xml" "$work" bassoon \
        "$here/bassoon-part-key-cancelled-at-a-start-repeat-musescore.tif"
    name=bassoon-part-key-cancelled-at-an-end-repeat-ending-a-line
    render_musescore_page "$here/$name-musescore.xml" "$work" bravura "$work/bravura.tif" Bravura
    convert -seed 14 "$work/bravura.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
        -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -quality 60 -units PixelsPerInch -density 300 \
        "$here/$name-bravura-grey-scan.jpg"
    name=trombone-part-four-sharps-cancelled-at-a-line-end
    render_musescore_page "$here/$name-bravura-grey-scan.xml" "$work" bravura "$work/bravura.tif" Bravura
    convert -seed 210 "$work/bravura.tif" -colorspace Gray -background white -rotate -0.5 +repage \
        -blur 0x0.9 -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -quality 65 -units PixelsPerInch \
        -density 300 "$here/$name-bravura-grey-scan.jpg"
    name=flute-part-two-flats-before-an-e-natural-grey-scan
    render_musescore_page "$here/$name.xml" "$work" flute "$work/flute.tif"
    convert -seed 505 "$work/flute.tif" -colorspace Gray -background white -rotate -0.7 +repage -blur 0x0.8 \
        -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -quality 65 -units PixelsPerInch -density 300 \
        "$here/$name.jpg"
    name=bassoon-part-one-flat-cancelled-after-a-double-bar-line-bravura
    render_musescore_page "$here/$name.xml" "$work" bassoon "$here/$name.tif" Bravura
    name=trombone-part-tenor-clef-after-a-bar-line-keeps-the-key-bravura
    render_musescore_page "$here/$name.xml" "$work" trombone "$here/$name.tif" Bravura
    name=trombone-part-two-flats-cancelled-at-a-line-end
    render_musescore_page "$here/$name.xml" "$work" gonville "$work/gonville.tif" Gonville
    convert -seed 3 "$work/gonville.tif" -colorspace Gray -background white -rotate 0.5 +repage -blur 0x0.9 \
        -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -quality 75 -units PixelsPerInch -density 300 \
        "$here/$name-gonville-grey-scan.jpg"
    name=bassoon-part-three-flats-cancelled-before-a-tenor-clef
    render_musescore_page "$here/$name.xml" "$work" bassoon "$here/$name-musescore.tif" Emmentaler
    render_musescore_page "$here/$name.xml" "$work" bassoon "$here/$name-gonville.tif" Gonville
    name=bassoon-part-six-eight-set-before-a-tenor-clef
    render_musescore_page "$here/$name.xml" "$work" bassoon "$here/$name-musescore.tif" Emmentaler
fi
"$set_page" "$here/cello-part-in-five-flats.xml" "$work/cello.tif"
convert "$work/cello.tif" -colorspace Gray -background white -rotate 0.46 +repage -blur 0x0.64 -level 0%,94% \
    -seed 5285 -attenuate 0.31 +noise Gaussian -depth 8 -quality 88 -units PixelsPerInch -density 300 \
    "$work/cello.jpg"
convert "$work/cello.jpg" -threshold 55% -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
    "$here/cello-part-in-five-flats-scanned.tif"
"$set_page" "$here/quartet-three-flats-to-one-sharp-16pt.xml" "$work/quartet.tif" 16
convert "$work/quartet.tif" -colorspace Gray -background white -rotate 0.08 +repage -blur 0x0.67 \
    -level 11%,97% -seed 1072 -attenuate 0.43 +noise Gaussian -depth 8 -quality 88 -units PixelsPerInch \
    -density 300 "$work/quartet.jpg"
convert "$work/quartet.jpg" -threshold 55% -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
    "$here/quartet-three-flats-to-one-sharp-16pt-scanned.tif"
"$set_page" "$here/guitar-study-seven-sharps-to-five-flats-grey-scan-16pt.xml" "$work/guitar.tif" 16
convert -seed 26 "$work/guitar.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
    -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x1000+0+0 +repage -quality 88 \
    -units PixelsPerInch -density 300 "$here/guitar-study-seven-sharps-to-five-flats-grey-scan-16pt.jpg"
"$set_page" "$here/key-walk-through-the-flats-grey-scan-150dpi.xml" "$work/walk.tif"
convert "$work/walk.tif" -colorspace Gray -background white -rotate 0.63 +repage -blur 0x0.8 -resize 50% \
    -seed 9640 -attenuate 0.3 +noise Gaussian -quality 75 -units PixelsPerInch -density 150 \
    "$here/key-walk-through-the-flats-grey-scan-150dpi.jpg"
