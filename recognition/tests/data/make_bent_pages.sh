#!/bin/sh
# Makes 41c-bent.tif, 71e-bent.tif and 41c-bowed.tif: the committed LilyPond pages of 41c
# (tools/score_notes/pages/lilypond/, 300 dpi, 28 small staves in one system) and 71e (eight tablature
# staves in one system) bent as a book's page curls towards the binding, every column moved down by a sine
# of 25 pixels over 6,000 columns (20 pixels for the bowed page), and made one-bit again. Needs ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages=${1:-$here/../../../tools/score_notes/pages/lilypond}
bend() {
    convert "$pages/$1.tif" -colorspace Gray -background white -wave "$3"x6000 -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$here/$2"
}
bend 41c-StaffGroups 41c-bent.tif 25
bend 71e-TabStaves 71e-bent.tif 25
bend 41c-StaffGroups 41c-bowed.tif 20
