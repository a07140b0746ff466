// Character pictures for the text references: one character of the engine's text code drawn by FreeType
// at a given x-height, thresholded as a scan is and roughened by seeded damage, then cut to its ink box as
// the line reader cuts a character span. Its place against the writing lines of the drawing goes with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/refgen/glyph_raster.h"
#include "tools/refgen/staff_canvas.h"

// One type face with its writing lines in ems.
struct TextFace {
    GlyphRaster raster;
    double xHeight = 0;    // top of "x"
    double capHeight = 0;  // top of "H"
    bool Open(const std::string& path);
};

// A character picture and where it sits: top and bottom (exclusive) against the baseline (rows above
// it negative), and the x-height and cap height it was drawn with, in pixels.
struct TextSample {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;  // width x height bytes, 1 for ink
    int top = 0;
    int bottom = 0;
    int xHeight = 0;
    int capHeight = 0;
};

// How a sample is damaged: a threshold other than half coverage, one pixel more or less ink, specks.
struct TextDamage {
    int threshold = 128;
    bool thicken = false;
    bool thin = false;
    int specks = 0;
};

// Draws the character at x-height xHeight pixels, its origin moved by (dx64, dy64) / 64 pixel. False
// when the face lacks it, no ink is left, or the ink box is over 100 x 80.
bool Refgen_DrawTextSample(const TextFace& face, uint32_t unicode, int xHeight, int dx64, int dy64,
                           const TextDamage& damage, SeededRandom& random, TextSample* out);
