#!/bin/sh
# Draws the hand-like strokes that the handwritten line removal tests lay over the engraved 01a page
# (engine/staves/tests/data/01a.tif, 2480 x 3508 at 300 dpi, staves at rows 121, 455, 818 and 1190):
# pen strokes 3 pixels wide at slants of 5 to 70 degrees across the lines, two hooks and two curves,
# each far from the others so that each is one component of the picture. Run from this folder:
#   sh make_handwritten_strokes.sh   (writes handwritten_strokes.tif)
set -e
convert -size 2480x3508 xc:white -fill none -stroke black -strokewidth 3 \
    -draw "line 400,160 720,132" \
    -draw "line 820,190 1020,147" \
    -draw "line 400,530 600,457" \
    -draw "line 800,540 950,453" \
    -draw "line 1100,545 1190,455" \
    -draw "line 400,905 450,818" \
    -draw "line 800,910 832,822" \
    -draw "path 'M 1100,820 L 1100,880 Q 1100,915 1140,905'" \
    -draw "bezier 400,1180 500,1320 600,1140 700,1290" \
    -draw "path 'M 900,1285 Q 960,1170 1020,1285'" \
    -draw "path 'M 1200,1195 L 1200,1250 Q 1200,1280 1170,1275'" \
    -monochrome -compress Group4 -density 300 -units PixelsPerInch handwritten_strokes.tif
