#!/bin/sh
# Makes 41c-bent.tif: the committed LilyPond page of 41c (tools/score_notes/pages/lilypond/, 300 dpi, 28
# small staves in one system) bent as a book's page curls towards the binding, every column moved down by a
# sine of 25 pixels over 6,000 columns, and made one-bit again. Needs ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pages=${1:-$here/../../../tools/score_notes/pages/lilypond}
convert "$pages/41c-StaffGroups.tif" -colorspace Gray -background white -wave 25x6000 -threshold 50% \
    -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$here/41c-bent.tif"
