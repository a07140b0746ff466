// The generators' drawing surface: coverage of lines by their overlap with each pixel, glyphs as
// FreeType draws them, a threshold at half coverage, and the morphological and speckle damage of scans.
#include "tools/refgen/staff_canvas.h"

#include <algorithm>

namespace {

// The overlap of [a, b) with pixel p's span [64 p, 64 p + 64), in 1/64 pixel.
int Overlap(int a, int b, int p) {
    // The difference goes negative when the two spans don't meet, and the outer max turns that
    // into 0. For a = 100, b = 164 and p = 1 it is min(164, 128) - max(100, 64) = 28.
    return std::max(0, std::min(b, 64 * p + 64) - std::max(a, 64 * p));
}

}  // namespace

// The members are declared in the order they are initialised here, which matters: grey_ is sized
// from width_ and height_, and ink_ from grey_. A negative size becomes 0 and gives an empty
// canvas.
StaffCanvas::StaffCanvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      grey_(static_cast<size_t>(width_) * height_, 0),
      ink_(grey_.size(), 0) {}

void StaffCanvas::Cover(int x, int y, int value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint8_t& g = grey_[static_cast<size_t>(y) * width_ + x];
    // Keeping the maximum makes the order of drawing irrelevant, and where two faint edges cross
    // they don't add up to ink.
    g = static_cast<uint8_t>(std::max<int>(g, std::min(value, 255)));
}

void StaffCanvas::HorizontalLine(int y64, int thick64, int x0, int x1) {
    const int a = y64 - thick64 / 2;
    const int b = a + thick64;
    // One spare row on each side absorbs the rounding of the divisions; a row the line misses gets
    // value 0, which changes nothing. With y64 = 672 and thick64 = 96 the line spans [624, 720):
    // row 10 gets 255, rows 9 and 11 get 16 * 255 / 64 = 63 and stay white after Threshold.
    for (int y = std::max(0, a / 64 - 1); y <= b / 64 + 1 && y < height_; ++y) {
        const int value = Overlap(a, b, y) * 255 / 64;
        for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
            Cover(x, y, value);
        }
    }
}

void StaffCanvas::VerticalLine(int x64, int thick64, int y0, int y1) {
    const int a = x64 - thick64 / 2;
    const int b = a + thick64;
    for (int x = std::max(0, a / 64 - 1); x <= b / 64 + 1 && x < width_; ++x) {
        const int value = Overlap(a, b, x) * 255 / 64;
        for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
            Cover(x, y, value);
        }
    }
}

void StaffCanvas::Glyph(const GlyphCoverage& g, int x, int y) {
    for (int r = 0; r < g.height; ++r) {
        for (int c = 0; c < g.width; ++c) {
            Cover(x - g.originX + c, y - g.originY + r, g.At(c, r));
        }
    }
}

void StaffCanvas::Threshold() {
    for (size_t i = 0; i < grey_.size(); ++i) {
        // Every ink pixel is rewritten from the grey picture, so a call after Thicken, Thin or
        // Speckle discards their damage.
        ink_[i] = grey_[i] >= 128 ? 1 : 0;
    }
}

void StaffCanvas::Thicken() {
    // Ink still reads the old picture while the result goes into the copy; written in place, new
    // ink would spread on along the scan.
    std::vector<uint8_t> out = ink_;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (Ink(x, y) || Ink(x - 1, y) || Ink(x + 1, y) || Ink(x, y - 1) || Ink(x, y + 1)) {
                out[static_cast<size_t>(y) * width_ + x] = 1;
            }
        }
    }
    ink_ = std::move(out);
}

void StaffCanvas::Thin() {
    std::vector<uint8_t> out = ink_;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Pixels outside the picture count as ink here, so that the edges of the picture stay.
            auto inkOrOutside = [this](int u, int v) {
                return u < 0 || v < 0 || u >= width_ || v >= height_ || Ink(u, v);
            };
            // Ink survives only with ink on all four sides, so a line two pixels thick vanishes
            // and one of three keeps its middle row.
            if (Ink(x, y) && !(inkOrOutside(x - 1, y) && inkOrOutside(x + 1, y) && inkOrOutside(x, y - 1) &&
                               inkOrOutside(x, y + 1))) {
                out[static_cast<size_t>(y) * width_ + x] = 0;
            }
        }
    }
    ink_ = std::move(out);
}

void StaffCanvas::Speckle(SeededRandom& random, int count) {
    for (int i = 0; i < count && width_ > 0 && height_ > 0; ++i) {
        const int x = random.Below(width_);
        const int y = random.Below(height_);
        uint8_t& p = ink_[static_cast<size_t>(y) * width_ + x];
        // A pixel picked twice flips back, so count is an upper limit on the changed pixels.
        p = p ? 0 : 1;
    }
}

bool StaffCanvas::Ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return false;
    }
    return ink_[static_cast<size_t>(y) * width_ + x] != 0;
}

void StaffCanvas::InkColumns(int x0, int x1, int y0, int y1, int* first, int* end) const {
    *first = *end = x0;
    bool any = false;
    for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
        for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
            if (Ink(x, y)) {
                if (!any) {
                    *first = x;
                }
                // Gaps between inked columns are kept in the range: ink in columns 12 and 15 alone
                // gives [12, 16).
                any = true;
                *end = x + 1;
                break;
            }
        }
    }
}

std::vector<uint8_t> StaffCanvas::PackedRows() const {
    // Rows are padded to whole 32-bit words: a width of 33 takes 8 bytes, and the unused bits stay
    // 0.
    const int rowBytes = (width_ + 31) / 32 * 4;
    std::vector<uint8_t> bytes(static_cast<size_t>(rowBytes) * height_, 0);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (Ink(x, y)) {
                bytes[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(1u << (x % 8));
            }
        }
    }
    return bytes;
}
