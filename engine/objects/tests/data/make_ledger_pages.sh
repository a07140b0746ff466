#!/bin/sh
# Makes the ledger-line pages from their MusicXML files, set by LilyPond as the committed pages are set
# (one-bit at 300 dpi). brass-quartet-horn-note-over-a-piano-mark-16pt.tif: a generated piece for two
# trumpets, horn and trombone in 6/8 at 16 points, two systems; in the second the horn's dotted minim hangs
# on the ledger line under its stave with a "p" under it, just above the trombone's stave. Needs LilyPond
# (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../../tools/score_notes/set_page.sh
"$set_page" "$here/brass-quartet-horn-note-over-a-piano-mark-16pt.xml" "$here/brass-quartet-horn-note-over-a-piano-mark-16pt.tif" 16
