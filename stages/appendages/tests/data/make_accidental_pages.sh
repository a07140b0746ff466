#!/bin/sh
# Makes the pages of the accidental-signs suite from their MusicXML files, set as the committed pages are set
# (one-bit at 300 dpi): natural-beside-a-beam, a tune in three flats and 3/4 with a natural over the end of a
# falling beam, at LilyPond's own staff size; sharp-after-flags, a tune in the bass clef and 6/8 with a sharp
# between two flagged notes, and sharps-in-chords, a tune in five sharps and 4/4 with chords of beamed
# sixteenths whose upper heads have sharps, both at 24 points; and for the dots,
# piano-piece-grace-note-after-a-dotted-chord-16pt, a piece for piano in two flats and 3/4 with chords and
# grace notes whose key changes three times, at 16 points; chords-with-a-lower-flat-left-of-the-upper, a
# generated piece for piano in four flats and 2/4 whose chords of three and four notes carry accidentals, two
# flats of one chord set in two columns, at LilyPond's own size; and
# chords-with-heads-beside-a-sign-on-a-head-16pt, one such piece in four flats and 4/4 with chords of minims
# stacked in thirds, at 16 points; keyboard-piece-sharp-on-a-low-note, a generated piece for keyboard with
# two voices on each stave, the upper stemmed up and the lower down, with raised notes, at LilyPond's own
# size; piano-piece-rolled-chords, a generated piece for piano in two flats and 3/4 whose chords of three
# and four notes are rolled, an arpeggio's wavy line before them, at LilyPond's own size, and
# piano-piece-rolled-chords-16pt, one such in one flat and 3/4, at 16 points;
# keyboard-two-voices-a-stave-at-600-dpi, a generated piece for keyboard with two voices on each stave,
# at LilyPond's own size and 600 dpi; chords-with-a-sign-left-of-a-head-beside-the-stem-16pt, a generated
# piece for piano in C and 4/4 whose chords of three minims on down stems hold a second over a third, the
# second's lower head set left of the stem, the lower notes sharpened or flattened, at 16 points;
# natural-against-a-head-under-a-slur, four bars of a generated study for guitar in two sharps then five,
# with a natural close against a head under a slur, at LilyPond's own size;
# chords-with-a-sharp-left-of-a-second-beside-the-stem, bars 3 to 6 of a generated piece for piano in seven
# sharps and 3/4 whose chord of crotchets on a down stem holds two seconds, the sharp of its B sharp left of
# the C sharp set left of the stem, at LilyPond's own size;
# chords-with-a-natural-left-of-a-second-beside-the-stem-16pt, bars 7 to 10 of one such piece in seven flats
# and 2/4 whose chord's D natural stands left of the C flat a second under it, set left of the stem, at 16
# points; and keyboard-piece-natural-over-a-rest-of-the-other-voice, bars 3 to 6 of a generated invention for
# keyboard in one flat and 4/4 whose right hand's natural on beat 3 stands over the second voice's minim rest,
# set low on a ledger line of its own, at LilyPond's own size; and natural-crossed-by-a-slurs-end, the last
# four bars of a generated study for cello in the bass clef, six flats and 3/4, whose slur from a C flat ends
# through the stem of the natural before the next A, at LilyPond's own size; and
# piano-piece-lower-sharp-left-of-the-upper-18pt, the first eight bars of a generated piece for piano in one
# flat and 4/4 whose bass chord of A sharp and E sharp sets the lower sharp left of the upper one, at 18
# points, as it is and scanned grey (turned by 0.6 degrees, blurred, grainy, its two systems saved as a JPEG
# file); and piano-piece-no-dot-in-a-later-chords-signs-grey-scan, a generated piece for piano in G and 4/4
# whose bass crotchet chords stand before a chord with a flat and a sharp stacked, scanned grey the same way
# (turned by 0.5 degrees, the whole page saved as a JPEG file of quality 40); and
# piano-piece-sharp-before-a-chord-14pt-grey-scan, a generated piece for piano in C and 6/8 whose bass sets a
# sharp before a chord of D sharp and D a seventh over it, at 14 points, scanned grey the same way (turned
# back by 0.4 degrees, the whole page saved as a JPEG file of quality 50); and, where MuseScore 3 is
# installed, piano-piece-dots-under-slurs-musescore, a generated piece for piano in three sharps and 6/8 whose
# dotted notes high on the treble stave have long slurs passing just over their dots, as MuseScore 3 sets it
# (its PNG export at 300 dpi, flattened onto white, one-bit); and piano-piece-slur-onto-a-chord-22pt, a
# generated piece for piano in one flat and 2/4 whose bass slurs a triplet's chords, the slur coming down
# onto the last chord's upper head, at 22 points; and piano-piece-slur-tip-under-a-line-24pt, one in four
# flats and 3/4 whose bass slurs a triplet from its second note, the slur's tip under a stave line over that
# note's head, at 24 points; and, where MuseScore 3 is installed, as it sets it,
# piano-piece-dynamic-beside-a-ledger-line-note-musescore, one in one flat and 2/4 whose mf between the
# staves stands by a chord of the bass whose upper head lies on a ledger line above the stave, and
# piano-piece-dotted-rest-after-chords-musescore, one in two sharps and 3/4 whose quaver chord is followed
# close by a dotted quaver rest, and piano-piece-sharp-tied-into-a-new-system-musescore, one in one flat and
# 2/4 whose bass ties an E sharp over the end of a line, the sharp not printed again; and, set by MuseScore 3
# through render_musescore_page in its own music font and in Bravura, oboe-part-dotted-quaver-before-an-end-
# repeat-musescore and -bravura, a generated oboe part in three sharps and 3/8 two of whose bars before an
# end repeat end in a quaver in a middle space of the stave, after the bar's dotted quaver and semiquaver;
# flute-part-dotted-quaver-close-before-a-natural-musescore, a generated flute part in 6/8 whose dotted quaver
# with its stem up stands close before a natural; and trombone-part-semiquaver-before-a-dotted-crotchet-
# musescore, a generated trombone part in four flats and 6/8 whose last semiquaver of a beamed group, its
# stem up, stands a step under a dotted crotchet, stem down, set close after it; and violin-part-dotted-
# quaver-on-the-fifth-ledger-line-musescore, a generated violin part in 4/4 whose B flat on the fifth ledger
# line over the stave is a dotted quaver before a semiquaver; and, set in Bravura and scanned grey (turned by
# 0.3 degrees, blurred, grainy, saved as a JPEG file of quality 80),
# viola-part-dotted-quaver-close-before-a-natural-bravura-grey-scan, a generated viola part whose 51st bar, in
# four flats and 2/2, sets a dotted quaver, its stem down, close before the natural of the semiquaver after it;
# and, set in Bravura, flute-part-dotted-quaver-over-ledger-lines-before-a-flat-bravura, a generated flute
# part whose dotted A over the fourth ledger line above the stave stands before an E flat semiquaver; and,
# set in Emmentaler through the score's style, cello-part-dotted-quaver-close-before-a-natural-emmentaler, a
# generated cello part whose first bar sets a dotted quaver close before the natural of the semiquaver after
# it. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../../tools/score_notes/set_page.sh
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
"$set_page" "$here/natural-beside-a-beam.xml" "$here/natural-beside-a-beam.tif"
"$set_page" "$here/sharp-after-flags.xml" "$here/sharp-after-flags.tif" 24
"$set_page" "$here/sharps-in-chords.xml" "$here/sharps-in-chords.tif" 24
"$set_page" "$here/piano-piece-grace-note-after-a-dotted-chord-16pt.xml" "$here/piano-piece-grace-note-after-a-dotted-chord-16pt.tif" 16
"$set_page" "$here/chords-with-a-lower-flat-left-of-the-upper.xml" "$here/chords-with-a-lower-flat-left-of-the-upper.tif"
"$set_page" "$here/chords-with-heads-beside-a-sign-on-a-head-16pt.xml" "$here/chords-with-heads-beside-a-sign-on-a-head-16pt.tif" 16
"$set_page" "$here/keyboard-piece-sharp-on-a-low-note.xml" "$here/keyboard-piece-sharp-on-a-low-note.tif"
"$set_page" "$here/piano-piece-rolled-chords.xml" "$here/piano-piece-rolled-chords.tif"
"$set_page" "$here/keyboard-two-voices-a-stave-at-600-dpi.xml" "$here/keyboard-two-voices-a-stave-at-600-dpi.tif" "" 600
"$set_page" "$here/piano-piece-rolled-chords-16pt.xml" "$here/piano-piece-rolled-chords-16pt.tif" 16
"$set_page" "$here/chords-with-a-sign-left-of-a-head-beside-the-stem-16pt.xml" "$here/chords-with-a-sign-left-of-a-head-beside-the-stem-16pt.tif" 16
"$set_page" "$here/natural-against-a-head-under-a-slur.xml" "$here/natural-against-a-head-under-a-slur.tif"
"$set_page" "$here/chords-with-a-sharp-left-of-a-second-beside-the-stem.xml" "$here/chords-with-a-sharp-left-of-a-second-beside-the-stem.tif"
"$set_page" "$here/chords-with-a-natural-left-of-a-second-beside-the-stem-16pt.xml" "$here/chords-with-a-natural-left-of-a-second-beside-the-stem-16pt.tif" 16
"$set_page" "$here/keyboard-piece-natural-over-a-rest-of-the-other-voice.xml" "$here/keyboard-piece-natural-over-a-rest-of-the-other-voice.tif"
"$set_page" "$here/natural-crossed-by-a-slurs-end.xml" "$here/natural-crossed-by-a-slurs-end.tif"
"$set_page" "$here/piano-piece-lower-sharp-left-of-the-upper-18pt.xml" "$here/piano-piece-lower-sharp-left-of-the-upper-18pt.tif" 18
convert "$here/piano-piece-lower-sharp-left-of-the-upper-18pt.tif" -seed 18 -colorspace Gray -depth 8 -background white \
    -rotate 0.6 -blur 0x0.9 -attenuate 0.4 +noise Gaussian -crop 2530x1150+0+0 +repage -quality 80 \
    -units PixelsPerInch -density 300 \
    "$here/piano-piece-lower-sharp-left-of-the-upper-18pt-scanned.jpg"
"$set_page" "$here/piano-piece-no-dot-in-a-later-chords-signs-grey-scan.xml" "$here/later-chords-signs.tif"
convert "$here/later-chords-signs.tif" -seed 7 -colorspace Gray -depth 8 -background white -rotate 0.5 \
    -blur 0x0.9 -attenuate 0.4 +noise Gaussian -quality 40 -units PixelsPerInch -density 300 \
    "$here/piano-piece-no-dot-in-a-later-chords-signs-grey-scan.jpg"
rm "$here/later-chords-signs.tif"
"$set_page" "$here/piano-piece-sharp-before-a-chord-14pt-grey-scan.xml" "$here/sharp-before-a-chord.tif" 14
convert "$here/sharp-before-a-chord.tif" -seed 9 -colorspace Gray -depth 8 -background white -rotate -0.4 \
    -blur 0x0.8 -attenuate 0.4 +noise Gaussian -quality 50 -units PixelsPerInch -density 300 \
    "$here/piano-piece-sharp-before-a-chord-14pt-grey-scan.jpg"
rm "$here/sharp-before-a-chord.tif"
"$set_page" "$here/piano-piece-slur-onto-a-chord-22pt.xml" "$here/piano-piece-slur-onto-a-chord-22pt.tif" 22
"$set_page" "$here/piano-piece-slur-tip-under-a-line-24pt.xml" "$here/piano-piece-slur-tip-under-a-line-24pt.tif" 24
if command -v mscore3 >/dev/null 2>&1; then
    work=$(mktemp -d)
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/page.png" "$here/piano-piece-dots-under-slurs-musescore.xml" \
        >/dev/null 2>&1
    convert "$work/page-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
        "$here/piano-piece-dots-under-slurs-musescore.tif"
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/dynamic.png" "$here/piano-piece-dynamic-beside-a-ledger-line-note-musescore.xml" \
        >/dev/null 2>&1
    convert "$work/dynamic-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
        "$here/piano-piece-dynamic-beside-a-ledger-line-note-musescore.tif"
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/rest.png" "$here/piano-piece-dotted-rest-after-chords-musescore.xml" \
        >/dev/null 2>&1
    convert "$work/rest-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
        "$here/piano-piece-dotted-rest-after-chords-musescore.tif"
    name=piano-piece-sharp-tied-into-a-new-system-musescore
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/tied.png" "$here/$name.xml" >/dev/null 2>&1
    convert "$work/tied-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$here/$name.tif"
    name=oboe-part-dotted-quaver-before-an-end-repeat
    render_musescore_page "$here/$name.xml" "$work" oboe "$here/$name-musescore.tif"
    render_musescore_page "$here/$name.xml" "$work" bravura "$here/$name-bravura.tif" Bravura
    for name in flute-part-dotted-quaver-close-before-a-natural-musescore \
        trombone-part-semiquaver-before-a-dotted-crotchet-musescore \
        violin-part-dotted-quaver-on-the-fifth-ledger-line-musescore; do
        render_musescore_page "$here/$name.xml" "$work" "$name" "$here/$name.tif"
    done
    name=flute-part-dotted-quaver-over-ledger-lines-before-a-flat-bravura
    render_musescore_page "$here/$name.xml" "$work" flute "$here/$name.tif" Bravura
    name=cello-part-dotted-quaver-close-before-a-natural-emmentaler
    render_musescore_page "$here/$name.xml" "$work" cello "$here/$name.tif" Emmentaler
    name=viola-part-dotted-quaver-close-before-a-natural-bravura-grey-scan
    render_musescore_page "$here/$name.xml" "$work" viola "$work/viola.tif" Bravura
    convert "$work/viola.tif" -colorspace Gray -depth 8 -background white -rotate 0.303 -gravity center \
        -extent "$(identify -format "%wx%h" "$work/viola.tif")" -gaussian-blur 0x0.70 -seed 455890907 \
        -attenuate 0.3 +noise Gaussian -colorspace Gray -quality 80 -units PixelsPerInch -density 300 \
        "$here/$name.jpg"
    rm -rf "$work"
fi
