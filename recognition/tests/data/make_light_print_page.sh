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
# little for the program to turn it level: its staves slope by some pixels over their length. And
# quartet-150-dpi-musescore.jpg, the string quartet of quartet-150-dpi.xml so set and kept grey as a quick
# scan at 150 dpi saved as JPEG (quality 75), whose thinnest lines break up at the start of the later
# systems. And 21c-light-print-musescore.tif, the committed MuseScore page of 21c, a single stave of
# three-note chords, made to look as a light print does at half grey and laid crooked (turned -0.6
# degrees): its bottom line, a pixel thick, is lost from margin to margin; and 41f-light-print-musescore.tif,
# the committed MuseScore page of 41f, five staves of one short bar, so made (turned -0.7 degrees), each
# stave with four of its lines left; and 11a-light-print-musescore.tif, the committed MuseScore page of 11a
# so made (turned 0.8 degrees), whose first stave lost its bottom line from margin to margin and ends with
# the time signature of the next system, and 11a-lighter-print-musescore.tif, so made at a lighter
# threshold, whose second stave kept three whole lines and two broken into dashes; and
# 22a-light-print-musescore.tif, the committed MuseScore page of 22a so made (turned -0.9 degrees), whose
# fifth stave lost its two top lines from margin to margin, and 22a-heavy-print-musescore.tif, so made
# more blurred and darker (turned -0.5 degrees), where it lost them too and its down stems stop a few pixels
# above the lines a gap lower. Needs mscore3 and ImageMagick's convert.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# set_piece NAME XML: the piece of XML set by MuseScore 3 at 300 dpi and made one-bit at half grey, into
# $work/NAME-set.png.
set_piece() {
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/$1.png" "$here/$2" >/dev/null 2>&1
    png="$work/$1.png"
    [ -f "$work/$1-1.png" ] && png="$work/$1-1.png"
    convert "$png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% "$work/$1-set.png"
}

# light_print PICTURE DEGREES BLUR SEED THRESHOLD OUT: PICTURE made to look like a light print scanned
# one-bit, into OUT (beside this script).
light_print() {
    convert "$1" -background white -rotate "$2" +repage -colorspace Gray -blur "$3" -seed "$4" \
        -attenuate 0.5 +noise Gaussian -threshold "$5" -type bilevel -compress Group4 -units PixelsPerInch \
        -density 300 "$here/$6"
    echo "$here/$6"
}

# grey_150 PICTURE DEGREES SEED OUT: PICTURE as a grey scan at 150 dpi saved as JPEG, into OUT.
grey_150() {
    convert "$1" -background white -rotate "$2" +repage -colorspace Gray -blur 0x0.8 -resize 50% -seed "$3" \
        -attenuate 0.3 +noise Gaussian -quality 75 -units PixelsPerInch -density 150 "$here/$4"
    echo "$here/$4"
}

set_piece melody light-print-melody.xml
light_print "$work/melody-set.png" 0.02 0x0.9 97313 60% light-print-melody-musescore.tif
light_print "$work/melody-set.png" 0.02 0x0.9 97313 50% lighter-print-melody-musescore.tif
set_piece piano light-print-piano.xml
light_print "$work/piano-set.png" -1.06 0x0.9 39840 55% light-print-piano-musescore.tif
pitches="$here/../../../tools/score_notes/pages/musescore/01a-Pitches-Pitches.tif"
light_print "$pitches" 0.03 0x0.8 2604 55% 01a-light-print-musescore.tif
light_print "$pitches" -0.88 0x0.8 2604 55% 01a-turned-light-print-musescore.tif
chords="$here/../../../tools/score_notes/pages/musescore/21c-Chords-ThreeNotesDuration.tif"
light_print "$chords" -0.6 0x0.8 2117 50% 21c-light-print-musescore.tif
groups="$here/../../../tools/score_notes/pages/musescore/41f-StaffGroups-Overlapping.tif"
light_print "$groups" -0.7 0x0.8 4161 50% 41f-light-print-musescore.tif
signatures="$here/../../../tools/score_notes/pages/musescore/11a-TimeSignatures.tif"
light_print "$signatures" 0.8 0x0.8 1131 50% 11a-light-print-musescore.tif
light_print "$signatures" 0.8 0x0.8 1131 52% 11a-lighter-print-musescore.tif
heads="$here/../../../tools/score_notes/pages/musescore/22a-Noteheads.tif"
light_print "$heads" -0.9 0x0.8 2207 50% 22a-light-print-musescore.tif
light_print "$heads" -0.5 0x1.2 2208 62% 22a-heavy-print-musescore.tif
set_piece quartet light-print-quartet.xml
light_print "$work/quartet-set.png" -0.44 0x0.9 69055 55% light-print-quartet-musescore.tif
set_piece study light-print-piano-study.xml
light_print "$work/study-set.png" -1.07 0x0.9 42092 50% light-print-piano-study-musescore.tif
set_piece turned light-print-melody-turned.xml
light_print "$work/turned-set.png" -0.14 0x0.9 93315 50% light-print-melody-turned-musescore.tif
set_piece quartet150 quartet-150-dpi.xml
grey_150 "$work/quartet150-set.png" 0.09 80563 quartet-150-dpi-musescore.jpg
