#!/bin/sh
# Makes flags-before-heads.tif from flags-before-heads.xml: a tune in D major whose eighths, stems up, stand
# just left of a higher note's head (most often the third space's C sharp, which the key gives), set by
# LilyPond as tools/score_notes/render.sh sets the committed pages, one-bit at 300 dpi. Needs LilyPond (with
# musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
musicxml2ly --output="$work/page.ly" "$here/flags-before-heads.xml" >/dev/null 2>&1
printf '\\paper { ragged-right = ##f }\n\\header { tagline = ##f }\n' >>"$work/page.ly"
(cd "$work" && lilypond --png -dresolution=300 -o page page.ly >/dev/null 2>&1)
convert "$work/page.png" -colorspace Gray -threshold 50% -type bilevel -compress Group4 \
    -units PixelsPerInch -density 300 "$here/flags-before-heads.tif"
