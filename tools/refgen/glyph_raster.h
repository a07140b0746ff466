// Music glyphs of the Emmentaler fonts that LilyPond ships (lilypond-fonts, SIL Open Font Licence), drawn
// by FreeType as grey coverage at a given stave space and sub-pixel offset. The reference generators
// compose their training pictures from them; nothing here is random, so the same fonts give the same
// pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A glyph's coverage (0 white to 255 full ink), placed so that its origin (the font's reference point,
// on the stave position the glyph is set on) lies at (originX, originY) of the bitmap.
struct GlyphCoverage {
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    std::vector<uint8_t> values;
    uint8_t At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};

class GlyphRaster {
public:
    GlyphRaster();
    ~GlyphRaster();
    GlyphRaster(const GlyphRaster&) = delete;
    GlyphRaster& operator=(const GlyphRaster&) = delete;

    // Opens a font file; false when FreeType cannot read it.
    bool Open(const std::string& path);
    bool IsOpen() const { return face_ != nullptr; }
    // The glyph drawn with the stave space at space64 / 64 pixels, scaled by scale64 / 64 (64 for a
    // full-size glyph), its origin moved right and down by dx64 / 64 and dy64 / 64 of a pixel. An
    // unknown name or a FreeType failure gives an empty coverage.
    GlyphCoverage Draw(const char* name, int space64, int scale64, int dx64, int dy64) const;
    // The glyph of a Unicode character drawn with an em of em64 / 64 pixels, moved as Draw moves it; a
    // character the font lacks gives an empty coverage.
    GlyphCoverage DrawCode(uint32_t code, int em64, int dx64, int dy64) const;
    bool HasCode(uint32_t code) const;
    // The top of a character's outline above the baseline, in ems (0 when the font lacks it): the x-height
    // from "x", the cap height from "H".
    double TopInEms(uint32_t code) const;

    // The Emmentaler fonts of every optical size in the LilyPond font folder (the newest LilyPond when
    // several are installed), sorted by size; empty when none is found.
    static std::vector<std::string> EmmentalerFonts(const std::string& folder = "");
    // The FreeType version, for the generators' manifests.
    std::string FreeTypeVersion() const;

private:
    GlyphCoverage Render(unsigned index, long em, int dx64, int dy64) const;

    void* library_ = nullptr;
    void* face_ = nullptr;
};
