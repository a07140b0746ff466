// Drawing the shapes of the music-symbol references: glyphs of the music, brace and text fonts set side
// by side, turned a little, thresholded and roughened by a seeded generator, so that every sample is
// the same on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A byte image, 1 ink and 0 white, with the place of its origin.
struct FssBitmap {
    int width = 0;
    int height = 0;
    int originX = 0;  // the first glyph's origin, in the image's columns and rows
    int originY = 0;
    std::vector<uint8_t> pixels;
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && pixels[size_t(y * width + x)];
    }
};

// The seeded generator: a 64-bit linear congruential generator, the same on every platform.
class FssRandom {
public:
    explicit FssRandom(uint64_t seed) : state_(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    uint32_t Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state_ >> 33);
    }
    // A whole number in [lo, hi].
    int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }

private:
    uint64_t state_;
};

struct FssRoughening {
    int threshold = 128;  // grey level from which a pixel is ink
    double degrees = 0;   // turn of the drawing
    int grow = 0;         // 1 dilates, -1 erodes by one pixel
    int specks = 0;       // ink pixels sprinkled beside the shape, holes inside it
    uint64_t speckSeed = 0;
};

class FssFonts {
public:
    // The music font of each optical size, the brace font, the text font, the second music font (one
    // size, its symbols named "u" and their code point in hexadecimal) and the face of bold upright time
    // digits; false when one is missing.
    bool Open(const std::vector<std::string>& musicPaths, const std::string& bracePath,
              const std::string& serifPath, const std::string& secondPath, const std::string& digitsPath);
    ~FssFonts();
    int OpticalSizes() const { return int(music_.size()); }
    // Draws the glyphs (names joined by "+") of a font ("music", "second", "digits", "serif" or "brace") for
    // a stave space of `space` pixels; a brace is drawn `height` pixels tall. `sizeSteps` enlarges (or
    // shrinks) a music or serif drawing by 2^(steps/6), the font-size steps engravers size marks and numbers
    // by. An empty image when a glyph is missing.
    FssBitmap Draw(const std::string& font, int opticalSize, const std::string& glyphs, int space, int height,
                   const FssRoughening& r, int sizeSteps = 0);

private:
    void* library_ = nullptr;
    std::vector<void*> music_;
    void* brace_ = nullptr;
    void* serif_ = nullptr;
    void* second_ = nullptr;
    void* digits_ = nullptr;
};
