#!/bin/sh
# Makes dotted-pairs.pdf and dotted-pairs.tif from dotted-pairs.xml: a tune of dotted eighths and
# sixteenths beamed in pairs, each way round, the sixteenth's second beam a hook, the notes two to four steps
# apart, set by LilyPond as the PDF file it writes, and as the committed pages are set (one-bit at 300 dpi,
# its stave lines 4 pixels thick). Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../tools/score_notes/set_page.sh
"$set_page" "$here/dotted-pairs.xml" "$here/dotted-pairs.tif"
"$set_page" "$here/dotted-pairs.xml" "$here/dotted-pairs.pdf"
