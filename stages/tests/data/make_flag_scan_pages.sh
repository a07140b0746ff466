#!/bin/sh
# Makes the grey scans of the flag scan's pages.
#
# bassoon-study-flagged-demisemiquavers-grey-scan-16pt.jpg: eight bars of a study for bassoon in 3/4
# and four sharps (bassoon-study-flagged-demisemiquavers-grey-scan-16pt.xml), runs of demisemiquavers high
# in the bass stave, each flagged on a stem down through the stave, so that each of its three flags meets
# the stem on a line of the stave. Set by LilyPond at 16 points as the committed pages are set (one-bit at
# 300 dpi), then scanned grey: turned 0.8 degrees, blurred, its levels narrowed, grainy (ImageMagick's
# noise from a fixed seed), its top 600 rows (both systems) saved as JPEG at quality 75.
#
# bass-chords-with-seconds-on-the-ledger-lines-grey-scan-16pt.jpg: six bars of chords low in the bass
# stave, on its ledger lines, stemmed up: chords of four crotchets, each with a second whose upper head
# stands right of the stem, between chords of two and three, and two chords of minims to end; scanned as
# the bassoon study is, from another seed.
#
# bass-chords-with-seconds-at-the-top-grey-scan-16pt.jpg: four bars of the same kind whose chords of four
# crotchets end in a second, its upper head right of the stem at the stem's side of the chord; scanned
# from a third seed.
#
# Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seed=1
for name in bassoon-study-flagged-demisemiquavers-grey-scan-16pt \
            bass-chords-with-seconds-on-the-ledger-lines-grey-scan-16pt \
            bass-chords-with-seconds-at-the-top-grey-scan-16pt; do
    "$set_page" "$here/$name.xml" "$work/page.tif" 16
    convert -seed $seed "$work/page.tif" -colorspace Gray -background white -rotate 0.8 +repage -blur 0x0.8 \
        -level 6%,94% -attenuate 0.3 +noise Gaussian -depth 8 -crop 2530x600+0+0 +repage -quality 75 \
        -units PixelsPerInch -density 300 "$here/$name.jpg"
    seed=$((seed + 1))
done
