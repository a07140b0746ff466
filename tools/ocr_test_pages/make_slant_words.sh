#!/bin/sh
# Renders the words of the italic estimate's test: each word once in an upright and once in an italic face
# of the URW base fonts (fonts-urw-base35), 12 points at 300 dots per inch, thresholded at half grey, one
# word a band of 100 rows, all bands in one CCITT group 4 TIFF (platform/tests/data/slant_words.tif); the
# list platform/tests/data/slant_words.txt names each band's style and word. Run from the repository's
# root:
#   tools/ocr_test_pages/make_slant_words.sh
# Needs ImageMagick's convert; the tests read only the committed files.
set -eu
out=platform/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
upright="C059-Roman NimbusRoman-Regular P052-Roman NimbusSans-Regular URWBookman-Light"
italic="C059-Italic NimbusRoman-Italic P052-Italic NimbusSans-Italic URWBookman-LightItalic"
words="dolce cresc. espressivo legato sempre poco allegro andante moderato rit. dim. molto piano forte
sostenuto cantabile marcato tranquillo morendo subito Gloria Kyrie amen lyrics voice morning river shadow
sing hallelujah"
: >"$out/slant_words.txt"
n=0
band=0
for word in $words; do
    for style in upright italic; do
        if [ "$style" = upright ]; then set -- $upright; else set -- $italic; fi
        shift $((n % 5))
        font=$1
        convert -density 300 -font "$font" -pointsize 12 "label:$word" -colorspace Gray -threshold 50% \
            -trim +repage -bordercolor white -border 10 -gravity west -background white -extent 700x100 \
            "$work/$(printf %03d "$band").png"
        band=$((band + 1))
        printf '%s\t%s\t%s\n' "$style" "$word" "$font" >>"$out/slant_words.txt"
    done
    n=$((n + 1))
done
convert "$work"/*.png -append -threshold 50% -type bilevel -compress Group4 -units PixelsPerInch -density 300 \
    "$out/slant_words.tif"
echo "$out/slant_words.tif"
