#!/bin/bash
# Renders the scored page set: every file of the MusicXML test suite that musicxml2ly and LilyPond set
# without error on exactly one page, less the kinds of music the reader does not take (microtones,
# percussion, figured bass, accordion registrations), at 300 dpi as one-bit CCITT group 4 TIFF files,
# tagline off, into pages/lilypond/; the list goes to pages.txt. Where MuseScore 3 is installed, the same
# pages are also engraved by it into pages/musescore/, so that the figure does not fit one engraver.
#
#   tools/score_notes/render.sh [jobs]
#
# Needs lilypond (with musicxml2ly), ImageMagick's convert, and optionally mscore3.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
corpus="$root/tools/musicxml_corpus/testsuite"
jobs=${1:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/pages/lilypond"

render_one() {
    local xml=$1 here=$2 work=$3 name dir
    name=$(basename "$xml" .xml)
    case "$name" in
        01d-* | 01f-* | 13d-* | 73a-* | 74a-* | 75a-*) exit 0 ;;
    esac
    dir="$work/$name"
    mkdir -p "$dir"
    musicxml2ly --output="$dir/$name.ly" "$xml" >/dev/null 2>&1 || exit 0
    printf '\\paper { ragged-right = ##f }\n\\header { tagline = ##f }\n' >>"$dir/$name.ly"
    (cd "$dir" && lilypond --png -dresolution=300 -o "$name" "$name.ly" >/dev/null 2>&1) || exit 0
    # Exactly one page: LilyPond names the pages of a longer score NAME-pageN.png.
    [ -f "$dir/$name.png" ] || exit 0
    convert "$dir/$name.png" -colorspace Gray -threshold 50% -type bilevel -compress Group4 \
        -units PixelsPerInch -density 300 "$here/pages/lilypond/$name.tif"
    echo "$name" >"$dir/ok"
}
export -f render_one

rm -f "$here/pages/lilypond/"*.tif
printf '%s\n' "$corpus"/*.xml | xargs -P "$jobs" -I{} bash -c 'render_one "$@"' _ {} "$here" "$work"

ls "$here/pages/lilypond" | sed -n 's/\.tif$//p' | sort >"$here/pages.txt"
echo "$(wc -l <"$here/pages.txt") pages set by LilyPond"

if command -v mscore3 >/dev/null 2>&1; then
    mkdir -p "$here/pages/musescore"
    rm -f "$here/pages/musescore/"*.tif
    while read -r name; do
        dir="$work/ms-$name"
        mkdir -p "$dir"
        QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$dir/page.png" "$corpus/$name.xml" >/dev/null 2>&1 || continue
        # The first page that holds ink: MuseScore sets some scores (41c) on a second page and leaves the
        # first one empty, which would stand in the set as a page without staves.
        png=""
        for candidate in $(ls "$dir"/page-*.png 2>/dev/null | sort -V) "$dir/page.png"; do
            [ -f "$candidate" ] || continue
            ink=$(convert "$candidate" -background white -alpha remove -alpha off -colorspace Gray \
                -threshold 50% -format "%[fx:mean<1]" info:)
            if [ "$ink" = "1" ]; then
                png="$candidate"
                break
            fi
        done
        [ -n "$png" ] || continue
        # MuseScore leaves the paper transparent: flatten onto white before the threshold.
        convert "$png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
            -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$here/pages/musescore/$name.tif"
    done <"$here/pages.txt"
    echo "$(ls "$here/pages/musescore" | wc -l) pages set by MuseScore"
fi
