// Drawing one character sample: coverage from FreeType, threshold, damage inside the glyph's own box
// (specks outside it would not belong to the character's cells), then the ink box.
#include "tools/refgen/text_samples.h"

#include <algorithm>
#include <cmath>

bool TextFace::Open(const std::string& path) {
    if (!raster.Open(path)) {
        return false;
    }
    xHeight = raster.TopInEms('x');
    capHeight = raster.TopInEms('H');
    // Refgen_DrawTextSample divides by xHeight, so a face that fails here must not be drawn with.
    return xHeight > 0 && capHeight > 0;
}

bool Refgen_DrawTextSample(const TextFace& face, uint32_t unicode, int xHeight, int dx64, int dy64,
                           const TextDamage& damage, SeededRandom& random, TextSample* out) {
    // The em is chosen so that the face's "x" comes out xHeight pixels high, in 1/64 pixel: 20
    // pixels at 0.5 em gives 20 * 64 / 0.5 = 2560, an em of 40 pixels.
    const int em64 = static_cast<int>(std::lround(xHeight * 64 / face.xHeight));
    const GlyphCoverage g = face.raster.DrawCode(unicode, em64, dx64, dy64);
    if (g.width == 0 || g.height == 0) {
        return false;
    }
    // A margin of two pixels lets thickening grow past the coverage's edge.
    constexpr int kMargin = 2;
    const int w = g.width + 2 * kMargin;
    const int h = g.height + 2 * kMargin;
    std::vector<uint8_t> ink(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            ink[static_cast<size_t>(y + kMargin) * w + x + kMargin] = g.At(x, y) >= damage.threshold ? 1 : 0;
        }
    }
    // Captures ink by reference, so it sees each later state of the picture; places outside it
    // read as white.
    auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && ink[size_t(y) * w + x]; };
    if (damage.thicken || damage.thin) {
        std::vector<uint8_t> next = ink;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool any = at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1);
                const bool all = at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1);
                uint8_t& p = next[size_t(y) * w + x];
                // Neighbours are read from ink and results written to next, so a change doesn't
                // feed into the next pixel. With both flags set, thickening wins wherever a
                // neighbour has ink, and thinning then removes only isolated pixels.
                if (damage.thicken && any) {
                    p = 1;
                } else if (damage.thin && !all) {
                    p = 0;
                }
            }
        }
        ink = std::move(next);
    }
    for (int i = 0; i < damage.specks; ++i) {
        // x is drawn before y, and this order is part of what a seed reproduces.
        const int x = kMargin + random.Below(g.width);
        const int y = kMargin + random.Below(g.height);
        ink[size_t(y) * w + x] ^= 1;
    }
    // The bounds start inside out, so right stays -1 when the threshold, thinning or specks have
    // left no ink.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (ink[size_t(y) * w + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return false;
    }
    out->width = right - left + 1;
    out->height = bottom - top + 1;
    // By now out has its new width and height but not its ink, so its contents are not usable
    // after this false.
    if (out->width > 100 || out->height > 80) {
        return false;
    }
    out->ink.assign(size_t(out->width) * out->height, 0);
    for (int y = 0; y < out->height; ++y) {
        for (int x = 0; x < out->width; ++x) {
            out->ink[size_t(y) * out->width + x] = ink[size_t(y + top) * w + x + left];
        }
    }
    // The baseline lies on the row boundary g.originY + kMargin of the canvas.
    const int baseline = g.originY + kMargin;
    // With the baseline at 22 and ink in rows 4 to 21, top is -18 and bottom is 0: the character
    // stands on the line. A descender makes bottom positive.
    out->top = top - baseline;
    out->bottom = bottom + 1 - baseline;
    out->xHeight = xHeight;
    out->capHeight = static_cast<int>(std::lround(xHeight * face.capHeight / face.xHeight));
    return true;
}
