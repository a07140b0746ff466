#!/bin/sh
# Makes the pages in two voices from their MusicXML files, each set by LilyPond as the committed pages
# are set (one-bit at 300 dpi). lower-voice-minims.tif: a piece for piano in 4/4 with no key, the upper
# stave in two voices, the lower voice's minims stemmed down and some of them hanging below the stave on a
# ledger line. lower-voice-rest-2-4.tif and lower-voice-rest-3-4.tif: pieces for piano in 2/4 and 3/4, the
# upper stave in two voices, the lower voice resting a whole bar beside the upper voice's notes.
# upper-voice-sixteenths.tif: a piece for piano in 4/4 and one flat, the upper stave in two voices, the
# upper voice's sixteenths flagged on stems shortened inside the stave. rest-over-an-accent-16pt.tif: a
# piece for piano in 2/2 and two flats at 16 points, the upper stave in two voices, the upper voice resting
# above the stave over a note of the lower voice with an accent under it. quavers-in-two-voices.tif: a
# piece for two voices on one stave in 4/4 and one flat, each voice's quavers flagged, not beamed.
# triplets-in-two-voices.tif: a piece for two voices on one stave in 3/4, each bar a minim and a triplet
# of quavers in both voices. hymn-in-two-four.tif: a hymn for four voices in closed score in 2/4 and two
# flats, soprano and alto on the treble stave, tenor and bass on the bass stave.
# hymn-with-high-tenor-minims.tif: such a hymn in 4/4 and three flats with three verses of words, at 16
# points, the tenor's minims high over the bass stave on their ledger lines, stems up.
# hymn-with-tenor-minims-on-the-top-line.tif: such a hymn in 4/4 and four sharps with one verse, the
# tenor's minims side by side on the bass stave's top line, stems up.
# hymn-with-tenor-minims-over-the-top-line.tif: such a hymn in 3/2 and three flats with no words, the
# tenor's minims in the space over the bass stave, their stems up and shortened.
# hymn-with-quavers-after-dotted-crotchets.tif: such a hymn in 4/4 and one sharp with no words, the
# soprano's dotted crotchets followed by a quaver set beside the alto's next crotchet.
# hymn-with-a-unison-of-quavers-16pt.tif: such a hymn, generated, in 3/4 and two flats with one verse, at 16
# points, starting on an upbeat, its phrases ending on held chords under fermatas, the soprano and the alto
# meeting on one note in quavers.
# hymn-in-open-score-with-words-under-every-stave.tif: a generated hymn in 3/4 and two flats in open score, the
# soprano, the alto, the tenor (in the treble clef an octave down) and the bass each on a stave of its own
# with the verse under it, starting on an upbeat, phrases ending under fermatas.
# chorale-*.tif: chorales for four voices in closed score with no words, two voices a stave, generated with
# passing quavers, rests, seconds and unisons between the voices: chorale-minim-beside-a-crotchet-on-its-note,
# the tenor's crotchet and the bass's minim on one note, the minim set beside the crotchet on its stem side,
# its stem down against the crotchet's; chorale-minim-and-crotchet-on-one-note-after-a-bar-line, the same
# right after a bar line, the tenor going on in crotchets beside the bass's minim;
# chorale-second-set-down-stem-first, the alto's crotchet with the soprano's next quaver a second above close
# after it, clear of its head; chorale-minim-beside-a-sharpened-crotchet-16pt, at 16 points, the soprano's
# minim beside the alto's crotchet a second below, which carries a sharp;
# chorale-rest-of-the-bass-under-a-held-note, the bass's dotted crotchet rest set alone after its quaver while
# the tenor holds a dotted crotchet; guitar-piece-dotted-bass-under-a-chord, a piece for guitar in 6/8 in the
# treble clef an octave down, its melody stemmed up over a bass of dotted crotchets stemmed down, one under a
# chord of the melody; lower-voice-rests-under-held-notes, a piece in 3/4 whose lower voice rests under the
# upper voice's notes, a minim rest on a ledger line of its own under the stave and a semibreve rest for a
# whole bar under a dotted minim; piano-piece-chords-after-runs-of-semiquavers, a piece for piano in C and
# 2/4 whose right hand's runs of semiquavers, stemmed down, end close before crotchet chords holding a
# second; piano-piece-chord-a-second-under-a-semiquaver, one in two flats and 2/4 whose semiquaver, stemmed
# up, stands close before a chord stemmed down whose head a second below it is set left of the stem;
# hymn-unison-of-a-minim-and-a-dotted-crotchet, a hymn for four voices in closed score in three flats and
# 3/4, whose alto holds a minim on the soprano's dotted crotchet, the two heads side by side;
# melody-over-held-notes-a-crotchet-beside-a-dotted-minim, a duet on one stave in two flats and 3/4 whose
# melody's crotchet stands beside the lower voice's dotted minim on its note;
# duet-quavers-beamed-on-the-other-voices-minims, a duet on one stave in four flats and 4/4 whose upper
# voice's beamed quavers meet the lower voice's minims on their notes, the two sharing the minim's open head.
# duet-ending-on-a-shared-minim-after-a-quaver-16pt.tif: a duet on one stave in two flats and 3/4 at 16
# points, one system, whose last bar but one ends on a quaver stemmed up close before the bar line, and whose
# last bar, narrow, holds one dotted minim shared by both voices before the final bar line.
# piano-piece-chords-a-second-close-after-runs-in-six-flats.tif: a generated piece for piano in six flats and
# 2/4, whose right hand's runs of semiquavers, stemmed down, end close before crotchet chords stemmed down
# whose lower head of a second is set left of the stem, in the columns of the run's last head.
# hymn-crotchet-beside-a-dotted-minim-on-its-note.tif: the last five bars of a generated hymn in 3/4 and four
# sharps with three verses, whose tenor's crotchet, stem up, stands beside the bass's dotted minim on its note,
# stem down, the two stems on one column.
# hymn-tenor-quaver-on-the-bass-dotted-minims-head.tif: the first five bars of a generated hymn in 3/4 and two
# sharps with three verses, whose tenor's quaver, stem up and beamed, shares its open head and its one dot
# with the bass's dotted minim, stem down.
# hymn-minim-beside-a-crotchet-on-its-note-16pt.tif: a generated hymn in 4/4 and one flat with three verses, at
# 16 points, whose tenor's minim, stem up, stands beside the bass's crotchet on its note, stem down, the two
# stems on one column.
# duet-semibreves-touching-the-other-voices-notes-a-second-off.tif: a duet on one stave in the bass clef and
# 4/4 whose lower voice's semibreve, its head set right against the upper voice's flattened crotchet a second
# above, starts a bar of quavers and a minim, and whose upper voice's semibreve, set left against the lower
# voice's minim a second below, holds over two minims.
# duet-semibreves-on-the-other-voices-minims-a-third-off.tif: a duet on one stave in the bass clef and 4/4
# whose upper voice's semibreves stand in the column of the lower voice's two minims, a third over the
# first, whose stem runs down from its left side.
# And where MuseScore 3 is installed, as MuseScore 3 sets it (its PNG export at 300 dpi, flattened onto
# white, one-bit): piano-piece-semiquaver-stemmed-down-after-a-chord-stemmed-up-musescore.tif, a generated
# piece for piano in two flats and 2/4, whose right hand's beamed semiquavers turn their stems:
# a chord stemmed up is followed close by a semiquaver stemmed down a second under its upper head; and
# violin-part-minim-a-second-over-the-semiquaver-close-before-it-musescore.tif and -bravura.tif, a generated
# violin part in one flat and 4/4, set in MuseScore's own font and in Bravura, whose dotted minim and crotchet,
# stemmed down, stand close after beamed semiquavers stemmed up a second under them; and
# horn-part-minim-a-second-under-the-semiquaver-close-before-it-musescore.tif, a generated horn part in 3/4
# whose bar in six flats holds a dotted quaver and a semiquaver stemmed up, then a minim stemmed down set
# close after the semiquaver a second under it; and
# trumpet-part-quaver-a-second-close-after-a-semiquaver-musescore.tif and -bravura.tif, a generated trumpet
# part in three sharps and 6/8, set in MuseScore's own font and in Bravura, whose quaver stemmed down stands a
# little clear after a semiquaver stemmed up a second under it; and
# horn-part-dotted-quaver-a-second-close-after-a-semiquaver-musescore.tif and -bravura.tif, a generated horn
# part in 3/4, set in MuseScore's own font and in Bravura, whose dotted quaver stemmed down stands five
# columns clear after a semiquaver stemmed up a second over it.
# Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
"$set_page" "$here/lower-voice-minims.xml" "$here/lower-voice-minims.tif"
"$set_page" "$here/lower-voice-rest-2-4.xml" "$here/lower-voice-rest-2-4.tif"
"$set_page" "$here/lower-voice-rest-3-4.xml" "$here/lower-voice-rest-3-4.tif"
"$set_page" "$here/upper-voice-sixteenths.xml" "$here/upper-voice-sixteenths.tif"
"$set_page" "$here/rest-over-an-accent-16pt.xml" "$here/rest-over-an-accent-16pt.tif" 16
"$set_page" "$here/quavers-in-two-voices.xml" "$here/quavers-in-two-voices.tif"
"$set_page" "$here/triplets-in-two-voices.xml" "$here/triplets-in-two-voices.tif"
"$set_page" "$here/hymn-in-two-four.xml" "$here/hymn-in-two-four.tif"
"$set_page" "$here/hymn-with-high-tenor-minims.xml" "$here/hymn-with-high-tenor-minims.tif" 16
"$set_page" "$here/hymn-with-tenor-minims-on-the-top-line.xml" "$here/hymn-with-tenor-minims-on-the-top-line.tif"
"$set_page" "$here/hymn-with-tenor-minims-over-the-top-line.xml" "$here/hymn-with-tenor-minims-over-the-top-line.tif"
"$set_page" "$here/hymn-with-quavers-after-dotted-crotchets.xml" "$here/hymn-with-quavers-after-dotted-crotchets.tif"
"$set_page" "$here/hymn-with-a-unison-of-quavers-16pt.xml" "$here/hymn-with-a-unison-of-quavers-16pt.tif" 16
"$set_page" "$here/hymn-in-open-score-with-words-under-every-stave.xml" "$here/hymn-in-open-score-with-words-under-every-stave.tif"
"$set_page" "$here/chorale-minim-beside-a-crotchet-on-its-note.xml" "$here/chorale-minim-beside-a-crotchet-on-its-note.tif"
"$set_page" "$here/chorale-minim-and-crotchet-on-one-note-after-a-bar-line.xml" "$here/chorale-minim-and-crotchet-on-one-note-after-a-bar-line.tif"
"$set_page" "$here/chorale-second-set-down-stem-first.xml" "$here/chorale-second-set-down-stem-first.tif"
"$set_page" "$here/chorale-minim-beside-a-sharpened-crotchet-16pt.xml" "$here/chorale-minim-beside-a-sharpened-crotchet-16pt.tif" 16
"$set_page" "$here/chorale-rest-of-the-bass-under-a-held-note.xml" "$here/chorale-rest-of-the-bass-under-a-held-note.tif"
"$set_page" "$here/guitar-piece-dotted-bass-under-a-chord.xml" "$here/guitar-piece-dotted-bass-under-a-chord.tif"
"$set_page" "$here/lower-voice-rests-under-held-notes.xml" "$here/lower-voice-rests-under-held-notes.tif"
"$set_page" "$here/piano-piece-chords-after-runs-of-semiquavers.xml" "$here/piano-piece-chords-after-runs-of-semiquavers.tif"
"$set_page" "$here/piano-piece-chord-a-second-under-a-semiquaver.xml" "$here/piano-piece-chord-a-second-under-a-semiquaver.tif"
"$set_page" "$here/hymn-unison-of-a-minim-and-a-dotted-crotchet.xml" "$here/hymn-unison-of-a-minim-and-a-dotted-crotchet.tif"
"$set_page" "$here/melody-over-held-notes-a-crotchet-beside-a-dotted-minim.xml" "$here/melody-over-held-notes-a-crotchet-beside-a-dotted-minim.tif"
"$set_page" "$here/duet-quavers-beamed-on-the-other-voices-minims.xml" "$here/duet-quavers-beamed-on-the-other-voices-minims.tif"
"$set_page" "$here/duet-ending-on-a-shared-minim-after-a-quaver-16pt.xml" "$here/duet-ending-on-a-shared-minim-after-a-quaver-16pt.tif" 16
"$set_page" "$here/piano-piece-chords-a-second-close-after-runs-in-six-flats.xml" "$here/piano-piece-chords-a-second-close-after-runs-in-six-flats.tif"
"$set_page" "$here/hymn-crotchet-beside-a-dotted-minim-on-its-note.xml" "$here/hymn-crotchet-beside-a-dotted-minim-on-its-note.tif"
"$set_page" "$here/hymn-tenor-quaver-on-the-bass-dotted-minims-head.xml" "$here/hymn-tenor-quaver-on-the-bass-dotted-minims-head.tif"
"$set_page" "$here/hymn-minim-beside-a-crotchet-on-its-note-16pt.xml" "$here/hymn-minim-beside-a-crotchet-on-its-note-16pt.tif" 16
"$set_page" "$here/duet-semibreves-touching-the-other-voices-notes-a-second-off.xml" "$here/duet-semibreves-touching-the-other-voices-notes-a-second-off.tif"
"$set_page" "$here/duet-semibreves-on-the-other-voices-minims-a-third-off.xml" "$here/duet-semibreves-on-the-other-voices-minims-a-third-off.tif"
if command -v mscore3 >/dev/null 2>&1; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    name=piano-piece-semiquaver-stemmed-down-after-a-chord-stemmed-up-musescore
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/page.png" "$here/$name.xml" >/dev/null 2>&1
    convert "$work/page-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$here/$name.tif"
    # shellcheck source=tools/render_test_page.sh
    . "$here/../../../tools/render_test_page.sh"
    name=violin-part-minim-a-second-over-the-semiquaver-close-before-it
    render_musescore_page "$here/$name.xml" "$work" violin "$here/$name-musescore.tif"
    render_musescore_page "$here/$name.xml" "$work" violin-bravura "$here/$name-bravura.tif" Bravura
    name=horn-part-minim-a-second-under-the-semiquaver-close-before-it
    render_musescore_page "$here/$name.xml" "$work" horn "$here/$name-musescore.tif"
    name=trumpet-part-quaver-a-second-close-after-a-semiquaver
    render_musescore_page "$here/$name.xml" "$work" trumpet "$here/$name-musescore.tif"
    render_musescore_page "$here/$name.xml" "$work" trumpet-bravura "$here/$name-bravura.tif" Bravura
    name=horn-part-dotted-quaver-a-second-close-after-a-semiquaver
    render_musescore_page "$here/$name.xml" "$work" horn-dotted "$here/$name-musescore.tif"
    render_musescore_page "$here/$name.xml" "$work" horn-dotted-bravura "$here/$name-bravura.tif" Bravura
fi
