#!/bin/sh
# Makes 02c-14pt.tif: the test suite's 02c (multi-bar rests of 3, 16, 12 and 3 bars) set by LilyPond at a
# staff size of 14 points (a stave space of 14.5 pixels at 300 dpi, against 20.75 at LilyPond's own 20),
# as tools/score_notes/render.sh sets the committed pages otherwise, one-bit. Needs LilyPond (with
# musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
suite=${1:-$here/../../../tools/musicxml_corpus/testsuite}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
musicxml2ly --output="$work/set.ly" "$suite/02c-Rests-MultiMeasureRests.xml" >/dev/null 2>&1
{
    echo '#(set-global-staff-size 14)'
    cat "$work/set.ly"
    printf '\\paper { ragged-right = ##f }\n\\header { tagline = ##f }\n'
} >"$work/page.ly"
(cd "$work" && lilypond --png -dresolution=300 -o page page.ly >/dev/null 2>&1)
convert "$work/page.png" -colorspace Gray -threshold 50% -type bilevel -compress Group4 \
    -units PixelsPerInch -density 300 "$here/02c-14pt.tif"
