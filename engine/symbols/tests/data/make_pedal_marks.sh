#!/bin/sh
# Makes piano-piece-pedal-marks-14pt.tif from its MusicXML file: a generated piece for piano in 4/4 with
# pedal marks under the lower stave, set by LilyPond at a staff size of 14 points as the committed pages are
# set (one-bit at 300 dpi), where the dot of most "Ped." marks touches the d. Needs LilyPond (with musicxml2ly)
# and ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../../../tools/score_notes/set_page.sh" "$here/piano-piece-pedal-marks-14pt.xml" "$here/piano-piece-pedal-marks-14pt.tif" 14
