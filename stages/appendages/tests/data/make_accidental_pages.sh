#!/bin/sh
# Makes the pages of the accidentals-beside-beams suite from their MusicXML files, set as the committed pages
# are set (one-bit at 300 dpi): natural-beside-a-beam, a tune in three flats and 3/4 with a natural over the
# end of a falling beam, at LilyPond's own staff size; sharp-after-flags, a tune in the bass clef and 6/8
# with a sharp between two flagged notes, at 24 points. Needs LilyPond (with musicxml2ly) and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
set_page=$here/../../../../tools/score_notes/set_page.sh
"$set_page" "$here/natural-beside-a-beam.xml" "$here/natural-beside-a-beam.tif"
"$set_page" "$here/sharp-after-flags.xml" "$here/sharp-after-flags.tif" 24
