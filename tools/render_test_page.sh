# shellcheck shell=sh
# Sourced by the scripts that render the engine's real test pages from the public MusicXML test suite, so
# that every page is made the same way: musicxml2ly and LilyPond at 300 dots per inch, lines justified so
# that the staves span the page, first page only, thresholded at half grey and stored as a one-bit CCITT
# group 4 TIFF file. Needs lilypond (with musicxml2ly) and ImageMagick's convert.
#
#   render_test_page <piece.xml> <work folder> <short name> <page.tif> [notagline]
#
# notagline leaves LilyPond's tagline off the page.
render_test_page() {
    musicxml2ly --output="$2/$3.ly" "$1" >/dev/null 2>&1
    printf '\\paper { ragged-right = ##f }\n' >>"$2/$3.ly"
    if [ "${5:-}" = notagline ]; then
        printf '\\header { tagline = ##f }\n' >>"$2/$3.ly"
    fi
    (cd "$2" && lilypond --png -dresolution=300 -o "$3" "$3.ly" >/dev/null 2>&1)
    png="$2/$3.png"
    [ -f "$png" ] || png="$2/$3-page1.png"
    convert "$png" -colorspace Gray -threshold 50% -type bilevel -compress Group4 \
        -units PixelsPerInch -density 300 "$4"
}
