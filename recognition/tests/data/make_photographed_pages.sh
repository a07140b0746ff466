#!/bin/sh
# Makes photographed-piano-musescore.tif: the piano piece of photographed-piano.xml set by MuseScore 3 at
# 300 dpi and made to look as a page photographed at a slant does, its corners moved as the camera's view
# moves them (the top edge turned four degrees, the right edge drawn in), so that once its stave lines
# are turned level its bar lines and stems lean against them by three to five degrees; blurred and made
# one-bit again. And keystoned-melody-musescore.tif, the melody of keystoned-melody.xml so set and seen
# with the camera turned a little to the left: its right edge is drawn shorter by 204 of its 3,508 rows,
# so that its stave lines run towards a point far off to the right, the top ones sloping 2.4 degrees down
# and the bottom ones as much up (then turned a fifth of a degree). And photographed-quartet-lilypond.tif,
# the string quartet of photographed-quartet.xml set by LilyPond (tools/score_notes/set_page.sh) and seen
# askew, its corners moved by up to 85 pixels, blurred, grainy (ImageMagick's noise from a fixed seed) and
# made one-bit again; its first system's viola clef stands a pixel from the line that begins the system.
# And phone-piano-musescore.jpg, the piano piece of phone-piano.xml set by MuseScore 3 and photographed as
# a telephone does: seen a little askew and turned, soft, on tinted paper whose light falls off towards
# the top left corner, grainy (a fixed seed), a colour JPEG of 200 dpi. And dim-melody-musescore.jpg, the
# melody of dim-melody.xml so photographed in poor light: its light falls to 55 per cent towards the top
# right corner, where the bottom line of its first stave breaks into dashes; a colour JPEG of 170 dpi.
# And phone-spanners-lilypond.jpg, the committed LilyPond page of the test suite's 33a so photographed by a
# telephone (its light falling off towards the top right corner), cut to its two systems: thickened by the
# blur, the slur that begins its second bar reaches the left side of the bar's first head.
# And phone-grand-staff-musescore.jpg, the committed MuseScore page of the test suite's 43c, a grand staff of
# one bar, so photographed (its light falling off towards the bottom left corner): the bottom line of its
# upper stave is lost from the stave's start to past its clef. And so photographed: the multi-bar rests of
# 02c set by MuseScore (the flag of the one in its count 15 blurred as wide as the stem), its time
# signatures of 11a (its thin bar lines broken up), the breve of 11d set by LilyPond (its bars blurred into
# its head), the four staves of 43g set by MuseScore (its third stave found as two lines over three) and
# the short last stave of 46j (its clef and time signature blurred into its lines). And so photographed:
# phone-violin-lilypond.jpg, the melody in seven sharps of phone-violin.xml set by LilyPond at 16 points
# (tools/score_notes/set_page.sh), read at twice its size, where its blurred stave lines are five pixels
# thick, a quarter of their gap; and phone-viola-lilypond.jpg, the viola part in five sharps of
# phone-viola.xml so set and photographed, a grace note after its second bar line blurred into a flat.
# Needs mscore3, lilypond and ImageMagick's convert (the test suite's pages only convert).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# set_piece NAME XML: the piece of XML set by MuseScore 3 at 300 dpi, into $work/NAME.png.
set_piece() {
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$work/$1.png" "$here/$2" >/dev/null 2>&1
    [ -f "$work/$1-1.png" ] && mv "$work/$1-1.png" "$work/$1.png"
    return 0
}

set_piece piano photographed-piano.xml
convert "$work/piano.png" -background white -alpha remove -alpha off -colorspace Gray -virtual-pixel white \
    -distort Perspective '0,0 22,97 2480,0 2563,-77 2480,3508 2459,3411 0,3508 29,3561' +repage \
    -blur 0x0.8 -threshold 55% -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
    "$here/photographed-piano-musescore.tif"

set_piece melody keystoned-melody.xml
convert "$work/melody.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
    -virtual-pixel white -distort Perspective '0,0 0,0 2480,0 2480,102 2480,3508 2480,3406 0,3508 0,3508' \
    -rotate -0.18 +repage -blur 0x0.8 -threshold 55% -type bilevel -compress Group4 -units PixelsPerInch \
    -density 300 "$here/keystoned-melody-musescore.tif"

"$here/../../../tools/score_notes/set_page.sh" "$here/photographed-quartet.xml" "$work/quartet.tif"
convert "$work/quartet.tif" -background white -virtual-pixel white \
    -distort Perspective '0,0 43,69 2480,0 2407,9 2480,3508 2524,3442 0,3508 -20,3423' +repage \
    -colorspace Gray -blur 0x0.8 -seed 1 -attenuate 0.4 +noise Gaussian -threshold 55% -type bilevel -compress Group4 \
    -units PixelsPerInch -density 300 "$here/photographed-quartet-lilypond.tif"

set_piece phone phone-piano.xml
convert "$work/phone.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
    -colorspace sRGB -type TrueColor -virtual-pixel white \
    -distort Perspective '0,0 -15,42 2480,0 2466,25 2480,3508 2459,3509 0,3508 38,3555' -background white \
    -rotate 0.75 +repage -blur 0x1.1 \( +clone -fill 'rgb(245,238,225)' -colorize 100 \) -compose multiply \
    -composite \( +clone -sparse-color Barycentric '0,0 gray70 %[fx:w/2],%[fx:h/2] white' \) -compose multiply \
    -composite -seed 35225 -attenuate 0.4 +noise Gaussian -resize 66.667% -quality 80 -units PixelsPerInch \
    -density 200 "$here/phone-piano-musescore.jpg"

set_piece dim dim-melody.xml
convert "$work/dim.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
    -colorspace sRGB -type TrueColor -virtual-pixel white \
    -distort Perspective '0,0 -73,-21 2480,0 2545,73 2480,3508 2436,3490 0,3508 82,3614' -background white \
    -rotate -0.74 +repage -blur 0x1.2 \( +clone -fill 'rgb(230,225,210)' -colorize 100 \) -compose multiply \
    -composite \( +clone -sparse-color Barycentric '%[fx:w],0 gray55 %[fx:w/2],%[fx:h/2] white' \) -compose \
    multiply -composite -seed 52494 -attenuate 0.5 +noise Gaussian -resize 56.667% -quality 80 \
    -units PixelsPerInch -density 170 "$here/dim-melody-musescore.jpg"

# photograph_picture PICTURE CORNERS TURN LIGHT SEED CROP OUT: the one-bit PICTURE photographed by a
# telephone: its corners moved to CORNERS, turned by TURN degrees, soft, on tinted paper whose light falls
# off as LIGHT says (the corner, then the grey there), grainy from SEED, and cut to CROP; a colour JPEG of
# 200 dpi in $here/OUT.
photograph_picture() {
    convert "$1" -colorspace Gray -colorspace sRGB -type TrueColor -virtual-pixel white \
        -distort Perspective "$2" -background white -rotate "$3" +repage -blur 0x1.1 \
        \( +clone -fill 'rgb(245,238,225)' -colorize 100 \) -compose multiply -composite \
        \( +clone -sparse-color Barycentric "$4 %[fx:w/2],%[fx:h/2] white" \) -compose multiply -composite \
        -seed "$5" -attenuate 0.4 +noise Gaussian -resize 66.667% -crop "$6" +repage -quality 80 \
        -units PixelsPerInch -density 200 "$here/$7"
}

# photograph ENGRAVER PAGE CORNERS TURN LIGHT SEED CROP OUT: the committed page of the test suite PAGE set
# by ENGRAVER so photographed.
photograph() {
    engraver=$1
    page=$2
    shift 2
    photograph_picture "$here/../../../tools/score_notes/pages/$engraver/$page.tif" "$@"
}

photograph lilypond 33a-Spanners '0,0 29,-41 2480,0 2490,17 2480,3508 2452,3534 0,3508 -21,3485' -1.21 \
    '%[fx:w],0 gray73' 1556 1700x800+0+0 phone-spanners-lilypond.jpg
photograph musescore 43c-MultiStaff-DifferentKeysAfterBackup \
    '0,0 -38,-38 2480,0 2523,36 2480,3508 2468,3442 0,3508 6,3574' -0.69 '0,%[fx:h] gray73' 29881 \
    100%x100%+0+0 phone-grand-staff-musescore.jpg
photograph musescore 02c-Rests-MultiMeasureRests \
    '0,0 -31,22 2480,0 2461,-35 2480,3508 2497,3529 0,3508 24,3470' 1.34 '0,0 gray73' 2027 1700x700+0+0 \
    phone-multirests-musescore.jpg
photograph musescore 11a-TimeSignatures '0,0 18,-27 2480,0 2502,31 2480,3508 2455,3490 0,3508 -12,3541' \
    -0.92 '%[fx:w],0 gray73' 1107 1700x900+0+0 phone-time-signatures-musescore.jpg
photograph lilypond 11d-TimeSignatures-ComplexMultiple \
    '0,0 -22,31 2480,0 2470,-18 2480,3508 2503,3522 0,3508 15,3481' 0.83 '0,0 gray73' 311 1700x500+0+0 \
    phone-breve-lilypond.jpg
photograph musescore 43g-MultiStaff-PartSymbol \
    '0,0 41,-27 2480,0 2473,54 2480,3508 2488,3510 0,3508 49,3446' 1.70 '0,%[fx:h] gray65' 36726 \
    100%x100%+0+0 phone-four-staves-musescore.jpg
photograph musescore 46j-EmptyMeasure '0,0 -40,46 2480,0 2522,0 2480,3508 2485,3534 0,3508 14,3472' -1.36 \
    '0,0 gray73' 2724 1700x900+0+0 phone-short-stave-musescore.jpg

"$here/../../../tools/score_notes/set_page.sh" "$here/phone-violin.xml" "$work/violin.tif" 16
photograph_picture "$work/violin.tif" '0,0 -49,66 2480,0 2432,69 2480,3508 2516,3452 0,3508 27,3465' -0.52 \
    '0,0 gray69' 76143 100%x100%+0+0 phone-violin-lilypond.jpg
"$here/../../../tools/score_notes/set_page.sh" "$here/phone-viola.xml" "$work/viola.tif" 16
photograph_picture "$work/viola.tif" '0,0 14,67 2480,0 2471,-67 2480,3508 2439,3480 0,3508 -39,3484' 1.61 \
    '0,%[fx:h] gray65' 97868 100%x100%+0+0 phone-viola-lilypond.jpg
