#!/bin/sh
# Makes dotted-pairs.pdf and dotted-pairs.tif from dotted-pairs.xml: a tune of dotted eighths and
# sixteenths beamed in pairs, each way round, the sixteenth's second beam a hook, the notes two to four steps
# apart, set by LilyPond as the PDF file it writes, and as tools/score_notes/render.sh sets the committed
# pages (one-bit at 300 dpi, its stave lines 4 pixels thick). Needs LilyPond (with musicxml2ly) and
# ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
musicxml2ly --output="$work/page.ly" "$here/dotted-pairs.xml" >/dev/null 2>&1
printf '\\paper { ragged-right = ##f }\n\\header { tagline = ##f }\n' >>"$work/page.ly"
(cd "$work" && lilypond --png -dresolution=300 -o page page.ly >/dev/null 2>&1)
convert "$work/page.png" -colorspace Gray -threshold 50% -type bilevel -compress Group4 \
    -units PixelsPerInch -density 300 "$here/dotted-pairs.tif"
# A fixed date and a fixed file identifier (of the same length, so that no offset moves), so that the PDF
# file is the same each time it is made.
(cd "$work" && SOURCE_DATE_EPOCH=1767225600 lilypond --pdf -o page page.ly >/dev/null 2>&1)
perl -pe 's/\/ID \[<[0-9A-F]{32}><[0-9A-F]{32}>\]/"\/ID [<" . ("0" x 32) . "><" . ("0" x 32) . ">]"/e' \
    "$work/page.pdf" >"$here/dotted-pairs.pdf"
