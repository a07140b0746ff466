#!/bin/sh
# Makes 02c-14pt.tif: the test suite's 02c (multi-bar rests of 3, 16, 12 and 3 bars) set by LilyPond at a
# staff size of 14 points (a stave space of 14.5 pixels at 300 dpi, against 20.75 at LilyPond's own 20),
# as the committed pages are set otherwise, one-bit. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../../..
suite=${1:-$root/tools/musicxml_corpus/testsuite}
"$root/tools/score_notes/set_page.sh" "$suite/02c-Rests-MultiMeasureRests.xml" "$here/02c-14pt.tif" 14
