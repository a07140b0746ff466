#!/bin/sh
# Renders the notehead finder's real page that the other finders' tests do not already hold (12a, clefs of
# every kind with semibreves under them) and writes the noteheads each page shows from its MusicXML, as
# the other finders' pages are made (tools/object_test_pages/make_object_test_pages.sh): musicxml2ly and
# LilyPond at 300 dots per inch, no tagline, lines justified, first page, thresholded at half grey and
# stored as a one-bit CCITT group 4 TIFF file in engine/heads/tests/data/. The tests also read 01a
# (engine/staves/tests/data/) and 13a (engine/objects/tests/data/). The notehead stage's pages 21b and 21c go
# to stages/heads/tests/data/ with their noteheads. Run from the repository's root:
#   tools/head_test_pages/make_head_test_pages.sh [path of the test suite]
# Needs lilypond (with musicxml2ly), ImageMagick's convert and python3; the tests read only the
# committed files.
set -eu
# shellcheck source=tools/render_test_page.sh
. "$(dirname "$0")/../render_test_page.sh"
suite=${1:-tools/musicxml_corpus/testsuite}
out=engine/heads/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=stages/heads/tests/data
# Sets $data/NAME.xml with MuseScore 3 into $data/NAME-musescore.tif, where mscore3 is installed: its first
# page (MuseScore writes the first page of NAME.png as NAME-1.png) flattened onto white and thresholded at
# half grey.
musescore_page() {
    command -v mscore3 >/dev/null 2>&1 || return 0
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/$1.png" "$data/$1.xml" >/dev/null 2>&1
    convert "$work/$1-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$data/$1-musescore.tif"
    echo "$data/$1-musescore.tif"
}
# Makes the page FROM look scanned into TO: turned by ANGLE degrees, blurred, grainy (ImageMagick's noise
# from SEED) and thresholded.
scanned_page() {  # FROM TO SEED ANGLE
    convert "$1" -seed "$3" -background white -rotate "$4" +repage -colorspace Gray -blur 0x0.8 \
        -attenuate 0.5 +noise Gaussian -threshold 55% -type bilevel -compress Group4 -units PixelsPerInch \
        -density 300 "$2"
    echo "$2"
}
for piece in 12a-Clefs; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "$out/$short.tif" notagline
    echo "$out/$short.tif"
done
# The notehead stage's pages: chords of two and of three heads with their durations.
for piece in 21b-Chords-TwoNotes 21c-Chords-ThreeNotesDuration; do
    short=${piece%%-*}
    render_test_page "$suite/$piece.xml" "$work" "$short" "stages/heads/tests/data/$short.tif" notagline
    python3 tools/head_test_pages/make_head_notes.py "$suite/$piece.xml" >"stages/heads/tests/data/$short.notes"
    echo "stages/heads/tests/data/$short.tif"
done
# Pages of the reading figure (tools/score_notes/pages/lilypond/, made the same way) whose time signatures
# the engine does not read: the notehead stage's heads on them.
for piece in 03d-Rhythm-DottedDurations-Factors 11d-TimeSignatures-ComplexMultiple; do
    short=${piece%%-*}
    python3 tools/head_test_pages/make_head_notes.py "$suite/$piece.xml" >"stages/heads/tests/data/$short.notes"
    echo "stages/heads/tests/data/$short.notes"
done
# 22a's last two systems (bars 22 to 32), cut from the page of the reading figure: heads of other shapes
# (shape notes: triangles, squares, diamonds and their halves), filled, with stems.
convert tools/score_notes/pages/lilypond/22a-Noteheads.tif -crop 2480x520+0+1100 +repage -type bilevel \
    -compress Group4 -units PixelsPerInch -density 300 stages/heads/tests/data/22a-shapes.tif
python3 tools/head_test_pages/make_head_notes.py "$suite/22a-Noteheads.xml" 22-32 \
    >stages/heads/tests/data/22a-shapes.notes
echo stages/heads/tests/data/22a-shapes.tif
# The heads of 46i's one system, cut by tools/cut_test_pages/make_cut_test_pages.sh.
python3 tools/head_test_pages/make_head_notes.py "$suite/46i-OverfullMeasures.xml" \
    >stages/heads/tests/data/46i-cut.notes
echo stages/heads/tests/data/46i-cut.notes
for piece in 01a-Pitches-Pitches 12a-Clefs 13a-KeySignatures; do
    short=${piece%%-*}
    python3 tools/head_test_pages/make_head_notes.py "$suite/$piece.xml" >"$out/$short.notes"
    echo "$out/$short.notes"
done
# 22a's first two systems as MuseScore sets them (bars 1 to 14), cut from the page of the reading figure:
# crotchets whose file asks for open heads, drawn as minim heads on stems and spaced as crotchets.
convert tools/score_notes/pages/musescore/22a-Noteheads.tif -crop 2480x720+0+380 +repage -type bilevel \
    -compress Group4 -units PixelsPerInch -density 300 stages/heads/tests/data/22a-open-crotchets.tif
echo stages/heads/tests/data/22a-open-crotchets.tif
# 33k, whose third bar holds a chord of three minims, the lower two a third apart and touching, from the
# page of the reading figure: at 200 dpi one-bit, as a scanner at that resolution gives it, and blurred by
# a little over half a pixel and thresholded at 30 % grey, as a light scan gives it (every stroke a pixel
# thinner and the heads' rims thinner still).
convert tools/score_notes/pages/lilypond/33k-Tie-Types.tif -resize 66.667% -threshold 55% -type bilevel \
    -compress Group4 -units PixelsPerInch -density 200 stages/heads/tests/data/33k-200dpi.tif
convert tools/score_notes/pages/lilypond/33k-Tie-Types.tif -colorspace Gray -blur 0x0.6 -threshold 30% \
    -type bilevel -compress Group4 -units PixelsPerInch -density 300 stages/heads/tests/data/33k-light.tif
echo stages/heads/tests/data/33k-200dpi.tif stages/heads/tests/data/33k-light.tif
# A melody in two sharps and 3/4 at a staff size of 16 points (generated for these tests), with double
# flats and double sharps: the two stems of a double flat frame the stave space above its bowls.
tools/score_notes/set_page.sh stages/heads/tests/data/melody-with-double-flats-16pt.xml \
    stages/heads/tests/data/melody-with-double-flats-16pt.tif 16
echo stages/heads/tests/data/melody-with-double-flats-16pt.tif
# Chords of minims and semibreves in thirds in the treble clef (generated for these tests), set at
# LilyPond's own staff size: semibreves on the ledger lines below the stave under semibreves above them.
tools/score_notes/set_page.sh stages/heads/tests/data/open-head-chords.xml \
    stages/heads/tests/data/open-head-chords.tif
echo stages/heads/tests/data/open-head-chords.tif
# Chords of minims and semibreves holding seconds at 16 points: the heads of each second set either side.
tools/score_notes/set_page.sh stages/heads/tests/data/open-head-seconds-16pt.xml \
    stages/heads/tests/data/open-head-seconds-16pt.tif 16
echo stages/heads/tests/data/open-head-seconds-16pt.tif
# Chords of minims and semibreves in the bass clef at LilyPond's own staff size, and chords holding seconds
# and thirds together at 16 points.
tools/score_notes/set_page.sh stages/heads/tests/data/semibreve-chords-in-the-bass-clef.xml \
    stages/heads/tests/data/semibreve-chords-in-the-bass-clef.tif
tools/score_notes/set_page.sh stages/heads/tests/data/open-head-clusters-16pt.xml \
    stages/heads/tests/data/open-head-clusters-16pt.tif 16
echo stages/heads/tests/data/semibreve-chords-in-the-bass-clef.tif
echo stages/heads/tests/data/open-head-clusters-16pt.tif
# Chords of minims and semibreves in the bass clef at 16 points, their lowest heads on the ledger lines.
tools/score_notes/set_page.sh stages/heads/tests/data/minim-chords-in-the-bass-clef-16pt.xml \
    stages/heads/tests/data/minim-chords-in-the-bass-clef-16pt.tif 16
echo stages/heads/tests/data/minim-chords-in-the-bass-clef-16pt.tif
# Chords of semibreves stacked in thirds in the bass clef, the lowest on the ledger lines below the stave.
tools/score_notes/set_page.sh stages/heads/tests/data/semibreve-stacks-in-the-bass-clef.xml \
    stages/heads/tests/data/semibreve-stacks-in-the-bass-clef.tif
echo stages/heads/tests/data/semibreve-stacks-in-the-bass-clef.tif
# Chords of minims and semibreves holding seconds at 16 points: a minim on the first ledger line below the
# stave, left of its chord's stem, with the other head of its second against the stem's right side.
tools/score_notes/set_page.sh stages/heads/tests/data/minim-seconds-on-ledger-lines-16pt.xml \
    stages/heads/tests/data/minim-seconds-on-ledger-lines-16pt.tif 16
echo stages/heads/tests/data/minim-seconds-on-ledger-lines-16pt.tif
# The first nine bars of a piano piece in A flat at 16 points (generated for these tests): a melody, runs
# of semiquavers up into the ledger lines and chords of four minims stacked in thirds with a second, the
# lower head of the second left of the down stem, over a bass in octaves.
tools/score_notes/set_page.sh stages/heads/tests/data/piano-chords-with-seconds-16pt.xml \
    stages/heads/tests/data/piano-chords-with-seconds-16pt.tif 16
echo stages/heads/tests/data/piano-chords-with-seconds-16pt.tif
# The first eight bars of a study for cello in seven flats at 16 points (generated for these tests): a
# double flat that ends a bar is tied over the bar line, and a slur starts on it over the tie.
tools/score_notes/set_page.sh stages/heads/tests/data/tied-double-flat-under-a-slur.xml \
    stages/heads/tests/data/tied-double-flat-under-a-slur-16pt.tif 16
echo stages/heads/tests/data/tied-double-flat-under-a-slur-16pt.tif
# The first eight bars of a generated piano piece in C at 16 points: semiquavers beamed under the treble
# stave, their beams and a tenuto over a chord of the bass on its ledger line.
tools/score_notes/set_page.sh stages/heads/tests/data/piano-beams-over-a-bass-chord-16pt.xml \
    stages/heads/tests/data/piano-beams-over-a-bass-chord-16pt.tif 16
echo stages/heads/tests/data/piano-beams-over-a-bass-chord-16pt.tif
# A generated piano piece in five sharps at 16 points: runs of semiquavers, and chords of minims stacked in
# thirds on the ledger lines over the stave, with a second whose lower head stands left of the down stem.
tools/score_notes/set_page.sh stages/heads/tests/data/piano-chords-of-minims-stacked-in-thirds-16pt.xml \
    stages/heads/tests/data/piano-chords-of-minims-stacked-in-thirds-16pt.tif 16
echo stages/heads/tests/data/piano-chords-of-minims-stacked-in-thirds-16pt.tif
# Chords of semibreves and minims stacked four and five in thirds (generated for these tests), at
# LilyPond's own staff size and at 16 points.
tools/score_notes/set_page.sh stages/heads/tests/data/chords-stacked-four-and-five-in-thirds.xml \
    stages/heads/tests/data/chords-stacked-four-and-five-in-thirds.tif
echo stages/heads/tests/data/chords-stacked-four-and-five-in-thirds.tif
tools/score_notes/set_page.sh stages/heads/tests/data/chords-stacked-four-and-five-in-thirds.xml \
    stages/heads/tests/data/chords-stacked-four-and-five-in-thirds-16pt.tif 16
echo stages/heads/tests/data/chords-stacked-four-and-five-in-thirds-16pt.tif
# Chords of minims and semibreves hanging from the ledger lines below the stave after crotchet chords high
# over it (generated for these tests), at 16 points.
tools/score_notes/set_page.sh stages/heads/tests/data/minim-chords-hanging-under-the-stave.xml \
    stages/heads/tests/data/minim-chords-hanging-under-the-stave-16pt.tif 16
echo stages/heads/tests/data/minim-chords-hanging-under-the-stave-16pt.tif
# Chords of semibreves holding a second (generated for these tests), at LilyPond's own staff size and at 16
# points.
tools/score_notes/set_page.sh stages/heads/tests/data/semibreve-chords-with-seconds.xml \
    stages/heads/tests/data/semibreve-chords-with-seconds.tif
echo stages/heads/tests/data/semibreve-chords-with-seconds.tif
tools/score_notes/set_page.sh stages/heads/tests/data/semibreve-chords-with-seconds.xml \
    stages/heads/tests/data/semibreve-chords-with-seconds-16pt.tif 16
echo stages/heads/tests/data/semibreve-chords-with-seconds-16pt.tif
# Chords of two to five semibreves in the bass and the treble clef, nearly all holding a second, many
# reaching onto the ledger lines (generated for these tests), at LilyPond's own staff size and at 16 points.
for name in semibreve-clusters-in-the-bass-clef semibreve-clusters-in-the-treble-clef; do
    tools/score_notes/set_page.sh stages/heads/tests/data/$name.xml stages/heads/tests/data/$name.tif
    echo stages/heads/tests/data/$name.tif
    tools/score_notes/set_page.sh stages/heads/tests/data/$name.xml stages/heads/tests/data/$name-16pt.tif 16
    echo stages/heads/tests/data/$name-16pt.tif
done
# Chords of two to five notes in the treble clef, many holding a second, some reaching onto the ledger lines
# over the stave (generated for these tests), at 13 points.
tools/score_notes/set_page.sh stages/heads/tests/data/small-treble-chords-with-seconds.xml \
    stages/heads/tests/data/small-treble-chords-with-seconds-13pt.tif 13
echo stages/heads/tests/data/small-treble-chords-with-seconds-13pt.tif
# Chords of two to five notes in the treble clef, minims among them stacked in thirds from the ledger line
# under the stave (generated for these tests), at 16 points.
name=treble-chords-of-minims-stacked-onto-the-ledger-lines
tools/score_notes/set_page.sh stages/heads/tests/data/$name.xml stages/heads/tests/data/$name-16pt.tif 16
echo stages/heads/tests/data/$name-16pt.tif
# Chords of three to five minims, crotchets and semibreves in the bass clef, many holding a second, some
# reaching down onto the ledger lines, and the same in the treble clef (generated for these tests), at 16
# points.
for name in bass-chords-with-seconds low-bass-chords-with-seconds treble-chords-with-seconds; do
    tools/score_notes/set_page.sh stages/heads/tests/data/$name.xml stages/heads/tests/data/$name-16pt.tif 16
    echo stages/heads/tests/data/$name-16pt.tif
done
# Chords of three to five minims, crotchets and semibreves reaching onto the ledger lines, over the treble
# stave, on either side of it and on either side of the bass stave (generated for these tests), at
# LilyPond's own staff size.
for name in treble-chords-over-the-stave treble-chords-on-the-ledger-lines bass-chords-on-the-ledger-lines; do
    tools/score_notes/set_page.sh stages/heads/tests/data/$name.xml stages/heads/tests/data/$name.tif
    echo stages/heads/tests/data/$name.tif
done
# Cross heads (generated for these tests): a drum kit's groove, the hi-hat in crosses in the space over the
# stave and the bass drum under it, at LilyPond's own staff size; another, the hi-hat on the first ledger
# line over the stave, at 16 points; a melody with ghost notes set by MuseScore 3 (where mscore3 is
# installed), its first page flattened onto white and thresholded at half grey.
tools/score_notes/set_page.sh stages/heads/tests/data/drum-kit-groove.xml \
    stages/heads/tests/data/drum-kit-groove.tif
echo stages/heads/tests/data/drum-kit-groove.tif
tools/score_notes/set_page.sh stages/heads/tests/data/drum-kit-groove-on-a-ledger-line.xml \
    stages/heads/tests/data/drum-kit-groove-on-a-ledger-line-16pt.tif 16
echo stages/heads/tests/data/drum-kit-groove-on-a-ledger-line-16pt.tif
# The ledger-line groove at LilyPond's own staff size made to look scanned: turned by 0.6 degrees, blurred,
# grainy (ImageMagick's noise from a fixed seed) and thresholded.
tools/score_notes/set_page.sh stages/heads/tests/data/drum-kit-groove-on-a-ledger-line.xml "$work/ledger.tif"
scanned_page "$work/ledger.tif" $data/drum-kit-groove-on-a-ledger-line-scanned.tif 29 0.6
# A groove whose hi-hat stands on the first ledger line over the stave in quavers, ten bars on one system at
# 16 points: the ledger lines close together along the stave.
tools/score_notes/set_page.sh stages/heads/tests/data/drum-kit-groove-set-close.xml \
    stages/heads/tests/data/drum-kit-groove-set-close-16pt.tif 16
echo stages/heads/tests/data/drum-kit-groove-set-close-16pt.tif
musescore_page melody-with-ghost-notes
# Breves (generated for these tests): a hymn in 4/2, minims and semibreves, a breve closing each line, the
# last two on the ledger line under the stave, at LilyPond's own staff size; breves alone and in chords of
# a third and a fifth set by MuseScore 3 (where mscore3 is installed), and others at 16 points by LilyPond;
# dotted breves in 6/2 at 16 points, in the treble and the bass clef; and dotted breves beside semibreves,
# and another hymn, made to look scanned: turned by 0.16 and -0.95 degrees, blurred, grainy (ImageMagick's
# noise from a fixed seed) and thresholded.
tools/score_notes/set_page.sh stages/heads/tests/data/hymn-with-breves.xml \
    stages/heads/tests/data/hymn-with-breves.tif
echo stages/heads/tests/data/hymn-with-breves.tif
tools/score_notes/set_page.sh stages/heads/tests/data/dotted-breves.xml \
    stages/heads/tests/data/dotted-breves-16pt.tif 16
echo stages/heads/tests/data/dotted-breves-16pt.tif
tools/score_notes/set_page.sh stages/heads/tests/data/breves-in-chords.xml \
    stages/heads/tests/data/breves-in-chords-16pt.tif 16
echo stages/heads/tests/data/breves-in-chords-16pt.tif
tools/score_notes/set_page.sh stages/heads/tests/data/dotted-breves-in-the-bass-clef.xml \
    stages/heads/tests/data/dotted-breves-in-the-bass-clef-16pt.tif 16
echo stages/heads/tests/data/dotted-breves-in-the-bass-clef-16pt.tif
tools/score_notes/set_page.sh stages/heads/tests/data/dotted-breves-and-semibreves.xml "$work/dotted.tif"
scanned_page "$work/dotted.tif" $data/dotted-breves-scanned.tif 971 0.16
tools/score_notes/set_page.sh stages/heads/tests/data/another-hymn-with-breves.xml "$work/hymn.tif"
scanned_page "$work/hymn.tif" $data/another-hymn-with-breves-scanned.tif 585 -0.95
# A melody with octave lines made to look scanned as above (turned by -0.25 degrees), whose noise was not
# seeded: the committed page is kept as it was made, and this makes one like it.
tools/score_notes/set_page.sh stages/heads/tests/data/melody-with-octave-lines.xml "$work/melody.tif"
convert "$work/melody.tif" -background white -rotate -0.25 +repage -colorspace Gray -blur 0x0.8 -attenuate 0.5 \
    +noise Gaussian -threshold 55% -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
    "$work/melody-scanned.tif"
musescore_page chant-with-breves
# No breves (generated for these tests): a melody in three flats and 4/4 at 16 points, each bar a run of
# semiquavers stemmed down onto the G line, or two quavers, beamed under the stave, then an E whose natural
# stands just after the last stem.
tools/score_notes/set_page.sh $data/runs-down-onto-a-natural.xml $data/runs-down-onto-a-natural-16pt.tif 16
echo $data/runs-down-onto-a-natural-16pt.tif
# Slash heads (generated for these tests): a lead sheet whose accompaniment bars are slashes on the middle
# line beside bars of melody, at LilyPond's own staff size; the same in the bass clef at 16 points; slashes
# at the notes' own places at 16 points; the lead sheet and the places set by MuseScore 3 (where mscore3 is
# installed); and the lead sheet, the places and the bass line made to look scanned as above (turned by 0.7,
# 0.7 and -0.6 degrees).
tools/score_notes/set_page.sh $data/lead-sheet-with-slashes.xml $data/lead-sheet-with-slashes.tif
echo $data/lead-sheet-with-slashes.tif
tools/score_notes/set_page.sh $data/bass-line-with-slashes.xml $data/bass-line-with-slashes-16pt.tif 16
echo $data/bass-line-with-slashes-16pt.tif
tools/score_notes/set_page.sh $data/slashes-at-their-places.xml $data/slashes-at-their-places-16pt.tif 16
echo $data/slashes-at-their-places-16pt.tif
tools/score_notes/set_page.sh $data/slashes-at-their-places.xml "$work/places.tif"
scanned_page $data/lead-sheet-with-slashes.tif $data/lead-sheet-with-slashes-scanned.tif 311 0.7
scanned_page "$work/places.tif" $data/slashes-at-their-places-scanned.tif 311 0.7
scanned_page $data/bass-line-with-slashes-16pt.tif $data/bass-line-with-slashes-16pt-scanned.tif 57 -0.6
musescore_page lead-sheet-with-slashes
musescore_page slashes-at-their-places
# Circled crosses in the spaces (generated for these tests), set by LilyPond at 20 and 16 points and by
# MuseScore 3 (where mscore3 is installed).
tools/score_notes/set_page.sh $data/circled-crosses.xml $data/circled-crosses.tif
echo $data/circled-crosses.tif
tools/score_notes/set_page.sh $data/circled-crosses.xml $data/circled-crosses-16pt.tif 16
echo $data/circled-crosses-16pt.tif
musescore_page circled-crosses
# Fa heads (generated for these tests): fa crotchets, and fa minims and semibreves, at every place from
# the second ledger line under the treble stave to the second over it, set by LilyPond at 20 and 16 points
# and by MuseScore 3; by MuseScore 3 alone, two hymn tunes in seven shapes and a melody with ghost notes
# whose beams meet their stems' ends; and another melody with ghost notes set by LilyPond at 16 points and
# the close-set drum groove, made to look scanned (turned by -0.21 and 0.55 degrees, blurred, grainy).
for name in fa-heads fa-minims-and-semibreves; do
    tools/score_notes/set_page.sh $data/$name.xml $data/$name.tif
    echo $data/$name.tif
    tools/score_notes/set_page.sh $data/$name.xml $data/$name-16pt.tif 16
    echo $data/$name-16pt.tif
done
tools/score_notes/set_page.sh $data/another-melody-with-ghost-notes.xml "$work/ghost-notes.tif" 16
scanned_page "$work/ghost-notes.tif" $data/another-melody-with-ghost-notes-16pt-scanned.tif 23 -0.21
scanned_page $data/drum-kit-groove-set-close-16pt.tif $data/drum-kit-groove-set-close-16pt-scanned.tif 311 0.55
for name in fa-heads fa-minims-and-semibreves seven-shape-hymn another-seven-shape-hymn beamed-ghost-notes; do
    musescore_page $name
done
# Outline heads of other shapes (generated for these tests): minims and semibreves of each of the shapes
# do, re, mi, la, ti, triangle, diamond, square and inverted triangle, at places from the second ledger line
# under the treble stave to the second over it, set by LilyPond at 20 and 16 points and by MuseScore 3.
tools/score_notes/set_page.sh $data/outline-minims-and-semibreves.xml $data/outline-minims-and-semibreves.tif
echo $data/outline-minims-and-semibreves.tif
tools/score_notes/set_page.sh $data/outline-minims-and-semibreves.xml $data/outline-minims-and-semibreves-16pt.tif 16
echo $data/outline-minims-and-semibreves-16pt.tif
musescore_page outline-minims-and-semibreves
