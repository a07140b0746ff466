#!/bin/sh
# Makes grey-scan-steep-quaver-beam.tif: the upper stave's quaver pair of bar 9 of the grey scan that
# stages/tests/data/make_beam_scan_pages.sh makes, cut from the one-bit page the reader prepares from it
# (read_dump's first drawing, its boxes left out by taking the red channel), 125 by 110 pixels. Takes the
# path of a built read_dump (run with TESSARELLE_RESOURCES set as for the program). Needs ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
read_dump=$1
page=$here/../../../../stages/tests/data/keyboard-invention-quaver-beams-through-lines-grey-scan-16pt.jpg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
HOME=$work XDG_DATA_HOME=$work/d XDG_CONFIG_HOME=$work/c \
    "$read_dump" --dump-png "$work/png" "$page" >/dev/null
convert "$work/png/001-stave00-symbols.png" -channel R -separate -threshold 50% -crop 125x110+1195+540 \
    +repage -type bilevel -compress group4 "$here/grey-scan-steep-quaver-beam.tif"
