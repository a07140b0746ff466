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

# The piece as MuseScore 3 sets it in the Bravura music font, the heavier modern design of today's
# notation programs: its first page at 300 dots per inch, thresholded at half grey, as a one-bit CCITT
# group 4 TIFF file. MuseScore's PNG export keeps the default font whatever the style says, so the page
# goes through its PDF export and pdftoppm (poppler-utils). Needs mscore3 and pdftoppm.
#
#   render_modern_page <piece.xml> <work folder> <short name> <page.tif>
render_modern_page() {
    cat >"$2/modern.mss" <<'STYLE'
<?xml version="1.0" encoding="UTF-8"?>
<museScore version="3.01">
  <Style>
    <musicalSymbolFont>Bravura</musicalSymbolFont>
    <musicalTextFont>Bravura Text</musicalTextFont>
  </Style>
</museScore>
STYLE
    QT_QPA_PLATFORM=offscreen mscore3 -o "$2/$3.mscx" "$1" >/dev/null 2>&1
    QT_QPA_PLATFORM=offscreen mscore3 -S "$2/modern.mss" -o "$2/$3-modern.mscx" "$2/$3.mscx" >/dev/null 2>&1
    QT_QPA_PLATFORM=offscreen mscore3 -o "$2/$3-modern.pdf" "$2/$3-modern.mscx" >/dev/null 2>&1
    pdftoppm -r 300 -gray -f 1 -l 1 "$2/$3-modern.pdf" "$2/$3-modern"
    convert "$2/$3-modern"-*1.pgm -threshold 50% -type bilevel -compress Group4 -units PixelsPerInch \
        -density 300 "$4"
}

# A piece as MuseScore 3 sets it through its PNG export: its first page at 300 dots per inch, flattened onto
# white, thresholded at half grey, as a one-bit CCITT group 4 TIFF file. Given a music font (Bravura,
# Gonville), the piece is set in it: the font is written into the style of the score MuseScore makes of the
# file, which the PNG export keeps (a style given with -S it does not). Given a stave space too (in
# millimetres, 1.764 the default), the piece is set at that size. Needs mscore3 and ImageMagick's convert.
#
#   render_musescore_page <piece.xml> <work folder> <short name> <page.tif> [font [space]]
render_musescore_page() {
    score="$1"
    if [ -n "${5:-}" ]; then
        QT_QPA_PLATFORM=offscreen mscore3 -o "$2/$3.mscx" "$1" >/dev/null 2>&1
        font="<musicalSymbolFont>$5</musicalSymbolFont><musicalTextFont>$5 Text</musicalTextFont>"
        sed -i "s|<Style>|<Style>$font|" "$2/$3.mscx"
        if [ -n "${6:-}" ]; then
            sed -i "s|<Spatium>[^<]*</Spatium>|<Spatium>$6</Spatium>|" "$2/$3.mscx"
        fi
        score="$2/$3.mscx"
    fi
    rm -f "$2/$3"-*.png
    QT_QPA_PLATFORM=offscreen mscore3 -r 300 -o "$2/$3.png" "$score" >/dev/null 2>&1
    convert "$2/$3-1.png" -background white -alpha remove -alpha off -colorspace Gray -threshold 50% \
        -type bilevel -compress Group4 -units PixelsPerInch -density 300 "$4"
}

# A one-bit page "scanned" grey as the generated test sets are: turned by the degrees given, blurred by a
# gaussian of the sigma given, grainy from the seed given, kept at the page's size and saved as a JPEG file of
# quality 80 at 300 dots per inch. Needs ImageMagick's convert and identify.
#
#   grey_scan_page <page.tif> <degrees> <sigma> <seed> <scan.jpg>
grey_scan_page() {
    convert "$1" -colorspace Gray -depth 8 -background white -rotate "$2" -gravity center \
        -extent "$(identify -format "%wx%h" "$1")" -gaussian-blur "0x$3" -seed "$4" \
        -attenuate 0.3 +noise Gaussian -colorspace Gray -quality 80 -units PixelsPerInch -density 300 "$5"
}
