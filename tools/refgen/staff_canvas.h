// A small grey picture on which the reference generators draw staff lines, ledger lines, stems and glyphs
// at sub-pixel places (in 1/64 pixel), then threshold it to ink and white as a scan is thresholded, and
// degrade the ink as scans do (a pixel thicker or thinner, specks). All arithmetic is integer and every
// random choice comes from the caller's seeded generator, so a picture is the same on every run.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "tools/refgen/glyph_raster.h"

// The generators' random numbers: a fixed-seed Mersenne twister read through plain modular reduction,
// whose results do not depend on the standard library's distributions.
class SeededRandom {
public:
    explicit SeededRandom(uint32_t seed) : engine_(seed) {}
    // 0 to n - 1 (0 when n <= 0).
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(engine_() % static_cast<uint32_t>(n)); }
    // lo to hi inclusive.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

private:
    std::mt19937 engine_;
};

class StaffCanvas {
public:
    StaffCanvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Grey drawing, each pixel keeping the largest coverage drawn on it.
    // A horizontal line centred on row y64 / 64, thick64 / 64 high, over columns [x0, x1).
    void HorizontalLine(int y64, int thick64, int x0, int x1);
    // A vertical line centred on column x64 / 64, thick64 / 64 wide, over rows [y0, y1).
    void VerticalLine(int x64, int thick64, int y0, int y1);
    // The glyph with its origin at pixel (x, y).
    void Glyph(const GlyphCoverage& g, int x, int y);

    // Ink where the coverage is at least half.
    void Threshold();
    // One pixel more ink around every ink pixel (4 neighbours), or one pixel less at every edge.
    void Thicken();
    void Thin();
    // Flips about count pixels picked at random: white specks in the ink and ink specks around it.
    void Speckle(SeededRandom& random, int count);

    // After Threshold: 1 for ink, 0 for white.
    bool Ink(int x, int y) const;
    const std::vector<uint8_t>& Pixels() const { return ink_; }
    // The ink columns [first, end) of rows [y0, y1) within columns [x0, x1); first = end = x0 when none.
    void InkColumns(int x0, int x1, int y0, int y1, int* first, int* end) const;
    // The picture as the recognition task hands a page to the engine: rows of 4 x ((width + 31) / 32)
    // bytes, pixel x in bit x mod 8 of byte x / 8.
    std::vector<uint8_t> PackedRows() const;

private:
    void Cover(int x, int y, int value);

    int width_;
    int height_;
    std::vector<uint8_t> grey_;
    std::vector<uint8_t> ink_;
};
