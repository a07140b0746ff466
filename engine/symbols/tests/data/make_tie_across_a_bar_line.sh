#!/bin/sh
# Makes tie-across-a-bar-line.tif from its MusicXML file: a tune in three sharps and 4/4 with chords, ties and
# marks, one of whose ties crosses a bar line between the stave's two lowest lines, set by LilyPond at a
# staff size of 24 points as the committed pages are set (one-bit at 300 dpi). Needs LilyPond (with
# musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../../../tools/score_notes/set_page.sh" "$here/tie-across-a-bar-line.xml" "$here/tie-across-a-bar-line.tif" 24
