#!/bin/sh
# Sets one MusicXML file with LilyPond as render.sh sets the committed pages (tagline off, lines filled
# out) and writes it in the form given by OUT's name: a one-bit CCITT group 4 TIFF at 300 dpi, or the PDF
# file LilyPond writes, with a fixed date and a fixed file identifier (of the same length, so that no offset
# moves) so that the file is the same each time it is made. A staff size in points other than LilyPond's own
# 20 may be given ("" for LilyPond's own), and for a TIFF a resolution other than 300 dpi.
#
#   tools/score_notes/set_page.sh IN.xml OUT.tif|OUT.pdf [staff-size [dpi]]
#
# LY_EDIT, when set, is a sed script applied to the LilyPond file musicxml2ly writes, for what MusicXML
# cannot say (the text of an octave line, say).
#
# Needs lilypond (with musicxml2ly), and ImageMagick's convert for a TIFF.
set -eu
in=$1
out=$2
size=${3:-}
dpi=${4:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
musicxml2ly --output="$work/set.ly" "$in" >/dev/null 2>&1
{
    [ -z "$size" ] || echo "#(set-global-staff-size $size)"
    if [ -n "${LY_EDIT:-}" ]; then sed -e "$LY_EDIT" "$work/set.ly"; else cat "$work/set.ly"; fi
    printf '\\paper { ragged-right = ##f }\n\\header { tagline = ##f }\n'
} >"$work/page.ly"
case "$out" in
*.pdf)
    (cd "$work" && SOURCE_DATE_EPOCH=1767225600 lilypond --pdf -o page page.ly >/dev/null 2>&1)
    perl -pe 's/\/ID \[<[0-9A-F]{32}><[0-9A-F]{32}>\]/"\/ID [<" . ("0" x 32) . "><" . ("0" x 32) . ">]"/e' \
        "$work/page.pdf" >"$out"
    ;;
*)
    (cd "$work" && lilypond --png -dresolution="$dpi" -o page page.ly >/dev/null 2>&1)
    convert "$work/page.png" -colorspace Gray -threshold 50% -type bilevel -compress Group4 \
        -units PixelsPerInch -density "$dpi" "$out"
    ;;
esac
