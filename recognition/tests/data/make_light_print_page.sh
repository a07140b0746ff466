#!/bin/sh
# Makes light-print-melody-musescore.tif: the melody of light-print-melody.xml set by MuseScore 3 at 300 dpi
# (its staff lines one or two pixels thick), made one-bit at half grey, then made to look as a light print
# scanned one-bit does: turned a fiftieth of a degree, blurred, grainy (ImageMagick's noise from a fixed
# seed) and thresholded again, which breaks the thin bottom lines of its staves into dashes wherever they
# lie across two rows; lighter-print-melody-musescore.tif, thresholded lighter still, which loses one or
# two lines of every stave from margin to margin and breaks others; and light-print-piano-musescore.tif,
# the piano piece of light-print-piano.xml so set and made to look so, laid a degree crooked. Also
# 01a-light-print-musescore.tif, the committed MuseScore page of 01a (tools/score_notes/pages/musescore/)
# made to look so, whose broken lines are in places no more than dots some pixels apart, and
# 01a-turned-light-print-musescore.tif, the same laid crooked on the scanner (turned 0.88 degrees), which
# the program turns level. And light-print-quartet-musescore.tif, the string quartet of
# light-print-quartet.xml so set and made to look so, laid crooked (turned -0.44 degrees), whose later
# systems start left of the first, which is set in for the full part names; and
# light-print-piano-study-musescore.tif, the piano piece of light-print-piano-study.xml so set, thresholded
# at half grey and turned -1.07 degrees, whose middle system lost the top line of its upper stave and the
# bottom line of its lower one from margin to margin; and light-print-melody-turned-musescore.tif, the
# melody of light-print-melody-turned.xml so set, thresholded at half grey and turned -0.14 degrees, too
# little for the program to turn it level: its staves slope by some pixels over their length. Needs
# mscore3 and ImageMagick's convert.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/page.png" "$here/light-print-melody.xml" >/dev/null 2>&1
png="$work/page.png"
[ -f "$work/page-1.png" ] && png="$work/page-1.png"
convert "$png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% "$work/set.png"
convert "$work/set.png" -background white -rotate 0.02 +repage -colorspace Gray -blur 0x0.9 -seed 97313 \
    -attenuate 0.5 +noise Gaussian -threshold 60% -type bilevel -compress Group4 -units PixelsPerInch \
    -density 300 "$here/light-print-melody-musescore.tif"
echo "$here/light-print-melody-musescore.tif"
convert "$work/set.png" -background white -rotate 0.02 +repage -colorspace Gray -blur 0x0.9 -seed 97313 \
    -attenuate 0.5 +noise Gaussian -threshold 50% -type bilevel -compress Group4 -units PixelsPerInch \
    -density 300 "$here/lighter-print-melody-musescore.tif"
echo "$here/lighter-print-melody-musescore.tif"
QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/piano.png" "$here/light-print-piano.xml" >/dev/null 2>&1
png="$work/piano.png"
[ -f "$work/piano-1.png" ] && png="$work/piano-1.png"
convert "$png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% "$work/piano-set.png"
convert "$work/piano-set.png" -background white -rotate -1.06 +repage -colorspace Gray -blur 0x0.9 -seed 39840 \
    -attenuate 0.5 +noise Gaussian -threshold 55% -type bilevel -compress Group4 -units PixelsPerInch \
    -density 300 "$here/light-print-piano-musescore.tif"
echo "$here/light-print-piano-musescore.tif"
convert "$here/../../../tools/score_notes/pages/musescore/01a-Pitches-Pitches.tif" -seed 2604 -background white \
    -rotate 0.03 +repage -colorspace Gray -blur 0x0.8 -attenuate 0.5 +noise Gaussian -threshold 55% -type bilevel \
    -compress Group4 -units PixelsPerInch -density 300 "$here/01a-light-print-musescore.tif"
echo "$here/01a-light-print-musescore.tif"
convert "$here/../../../tools/score_notes/pages/musescore/01a-Pitches-Pitches.tif" -seed 2604 -background white \
    -rotate -0.88 +repage -colorspace Gray -blur 0x0.8 -attenuate 0.5 +noise Gaussian -threshold 55% \
    -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$here/01a-turned-light-print-musescore.tif"
echo "$here/01a-turned-light-print-musescore.tif"
QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/quartet.png" "$here/light-print-quartet.xml" >/dev/null 2>&1
png="$work/quartet.png"
[ -f "$work/quartet-1.png" ] && png="$work/quartet-1.png"
convert "$png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% "$work/quartet-set.png"
convert "$work/quartet-set.png" -background white -rotate -0.44 +repage -colorspace Gray -blur 0x0.9 -seed 69055 \
    -attenuate 0.5 +noise Gaussian -threshold 55% -type bilevel -compress Group4 -units PixelsPerInch \
    -density 300 "$here/light-print-quartet-musescore.tif"
echo "$here/light-print-quartet-musescore.tif"
QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/study.png" "$here/light-print-piano-study.xml" >/dev/null 2>&1
png="$work/study.png"
[ -f "$work/study-1.png" ] && png="$work/study-1.png"
convert "$png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% "$work/study-set.png"
convert "$work/study-set.png" -background white -rotate -1.07 +repage -colorspace Gray -blur 0x0.9 -seed 42092 \
    -attenuate 0.5 +noise Gaussian -threshold 50% -type bilevel -compress Group4 -units PixelsPerInch \
    -density 300 "$here/light-print-piano-study-musescore.tif"
echo "$here/light-print-piano-study-musescore.tif"
QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/turned.png" "$here/light-print-melody-turned.xml" >/dev/null 2>&1
png="$work/turned.png"
[ -f "$work/turned-1.png" ] && png="$work/turned-1.png"
convert "$png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% "$work/turned-set.png"
convert "$work/turned-set.png" -background white -rotate -0.14 +repage -colorspace Gray -blur 0x0.9 -seed 93315 \
    -attenuate 0.5 +noise Gaussian -threshold 50% -type bilevel -compress Group4 -units PixelsPerInch \
    -density 300 "$here/light-print-melody-turned-musescore.tif"
echo "$here/light-print-melody-turned-musescore.tif"
