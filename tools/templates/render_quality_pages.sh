#!/bin/sh
# Renders the test-suite pieces that the template quality test reads, at a stave gap the template
# generator never draws at (20 pixels: LilyPond's 20-point staff at 288 dpi), with the stave lines left
# out as the stages see a stave once its lines are removed, and lists the box of every music glyph and
# fret digit on each page from the PostScript the page was rendered from.
#   tools/templates/render_quality_pages.sh <glyph_boxes tool> [out folder]
# Writes <piece>-<page>.tif (one bit, Group 4) and <piece>-<page>.boxes into the out folder
# (recognition/templates/tests/data/quality by default). Needs lilypond, musicxml2ly and ImageMagick.
set -e
tool=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
root=$(realpath "$here/../..")
out=$(realpath "${2:-$root/recognition/templates/tests/data/quality}")
corpus="$root/../shared/corpus/musicxml-testsuite"
[ -d "$corpus" ] || corpus=/work/shared/corpus/musicxml-testsuite
music=$(ls /usr/share/lilypond/*/fonts/otf/emmentaler-20.otf | sort | head -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/lineless.ly" <<'LY'
\header { tagline = ##f }
\layout {
  \context { \Staff \override StaffSymbol.stencil = ##f }
  \context { \TabStaff \override StaffSymbol.stencil = ##f }
}
LY
# 288 dpi: 4 pixels a point; LilyPond's PostScript counts in staff spaces of 1.7573 mm (20-point staff).
scale=$(echo "288 / 72 * 1.7572990175729903 * 2.834645669291339" | bc -l)
for piece in 12a-Clefs 02a-Rests-Durations 13a-KeySignatures 11a-TimeSignatures 71e-TabStaves \
    01a-Pitches-Pitches; do
    id=${piece%%-*}
    (cd "$work" && musicxml2ly -o "$id.ly" "$corpus/$piece.xml" 2>/dev/null &&
        lilypond --loglevel=ERROR -dinclude-settings=lineless.ly --png -dresolution=288 -o "$id" "$id.ly" &&
        lilypond --loglevel=ERROR -dinclude-settings=lineless.ly --ps -o "$id" "$id.ly")
    page=1
    while :; do
        if [ -f "$work/$id-page$page.png" ]; then png="$work/$id-page$page.png"
        elif [ $page = 1 ] && [ -f "$work/$id.png" ]; then png="$work/$id.png"
        else break; fi
        convert "$png" -colorspace Gray -threshold 50% -monochrome -define tiff:document-name= \
            -compress Group4 +set date:create +set date:modify "$out/$id-$page.tif"
        "$tool" "$work/$id.ps" $page "$scale" "$music" /usr/share/fonts/opentype/urw-base35 \
            > "$out/$id-$page.boxes"
        page=$((page + 1))
    done
done
