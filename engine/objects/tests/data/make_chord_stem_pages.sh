#!/bin/sh
# Makes pages of generated parts holding chords stemmed down whose stem crosses every space of the stave, as
# MuseScore 3 sets them (render_musescore_page). Four are of octaves after a beamed group whose beam ends
# against the chord's stem; two of them of
# oboe-part-octave-chord-stemmed-down-after-a-beamed-group.xml, whose 44th bar, in 2/2, holds four beamed
# semiquavers and then an octave of crotchets, its stem from the top space to below the stave: in
# MuseScore's own font (...-musescore.tif) and in Gonville (...-gonville.tif), one of
# flute-part-octave-minims-stemmed-down-after-a-beamed-triplet.xml, whose 40th bar ends with a triplet of
# quavers and an octave of minims from above the stave to its middle line, in Bravura (...-bravura.tif);
# and one of trombone-part-octave-crotchets-stemmed-down-after-beamed-semiquavers.xml, whose 39th bar holds
# three beamed semiquavers after a rest and an octave of crotchets in the bass clef's outer spaces, in
# Gonville (...-gonville.tif). The fifth is of
# viola-part-dotted-minim-chord-stemmed-down-from-above-the-stave.xml, whose 48th bar holds a chord of
# dotted minims on F sharp and D, its stem down from above the stave to the bottom line, in Bravura
# (...-bravura.tif). Needs MuseScore 3 and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/render_test_page.sh
. "$here/../../../../tools/render_test_page.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=oboe-part-octave-chord-stemmed-down-after-a-beamed-group
render_musescore_page "$here/$name.xml" "$work" oboe "$here/$name-musescore.tif" Emmentaler
render_musescore_page "$here/$name.xml" "$work" oboe "$here/$name-gonville.tif" Gonville
name=flute-part-octave-minims-stemmed-down-after-a-beamed-triplet
render_musescore_page "$here/$name.xml" "$work" flute "$here/$name-bravura.tif" Bravura
name=trombone-part-octave-crotchets-stemmed-down-after-beamed-semiquavers
render_musescore_page "$here/$name.xml" "$work" trombone "$here/$name-gonville.tif" Gonville
name=viola-part-dotted-minim-chord-stemmed-down-from-above-the-stave
render_musescore_page "$here/$name.xml" "$work" viola "$here/$name-bravura.tif" Bravura
