#!/bin/sh
# Makes 23a-150dpi.tif, 61h-150dpi.tif and 99a-150dpi.tif: three of the committed LilyPond pages
# (tools/score_notes/pages/lilypond/, 300 dpi) taken to 150 dpi one-bit, as a scanner at that resolution
# gives them; and 11a-150dpi.jpg, 24d-150dpi.jpg and 71e-150dpi.jpg, three more taken to 150 dpi grey and
# saved as JPEG files of quality 85, with 43e-ms-150dpi.jpg, the committed MuseScore page of 43e
# (tools/score_notes/pages/musescore/) made the same way, and 11h-ms-150dpi.jpg and 12a-ms-150dpi.jpg,
# MuseScore's 11h and 12a saved at quality 75; and 43d-ms-200dpi.tif, MuseScore's 43d taken to 200 dpi
# grey. Needs ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages=${1:-$here/../../../tools/score_notes/pages/lilypond}
musescore=${2:-$here/../../../tools/score_notes/pages/musescore}
for page in 23a-Tuplets 61h-Lyrics-BeamsMelismata 99a-Sibelius5-IgnoreBeaming; do
    convert "$pages/$page.tif" -resize 50% -threshold 55% -type bilevel -compress Group4 \
        -units PixelsPerInch -density 150 "$here/${page%%-*}-150dpi.tif"
done
for page in 11a-TimeSignatures 24d-AfterGrace 71e-TabStaves; do
    convert "$pages/$page.tif" -resize 50% -colorspace Gray -quality 85 "$here/${page%%-*}-150dpi.jpg"
done
convert "$musescore/43e-Multistaff-ClefDynamics.tif" -resize 50% -colorspace Gray -quality 85 \
    "$here/43e-ms-150dpi.jpg"
for page in 11h-TimeSignatures-SenzaMisura 12a-Clefs; do
    convert "$musescore/$page.tif" -resize 50% -colorspace Gray -quality 75 "$here/${page%%-*}-ms-150dpi.jpg"
done
convert "$musescore/43d-MultiStaff-StaffChange.tif" -resize 66.667% -colorspace Gray -type Grayscale -depth 8 \
    -compress zip -units PixelsPerInch -density 200 "$here/43d-ms-200dpi.tif"
