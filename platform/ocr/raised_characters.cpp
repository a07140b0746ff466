// Raised characters set down on the line. Chord names print their suffix as small raised type ("C" and a
// raised "5", "Eb" and a raised "sus2"); the engine, which learnt whole lines of one baseline, reads such a
// pair as one odd letter ("ow", "G°"). Each run of raised characters is moved down onto the baseline of
// the letter before it, so that the engine sees "C5"; dots and accents over letters and small marks
// (quotes, apostrophes) stay where they are.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ocr/ocr_kit.h"

namespace {

constexpr int kInkBelow = 128;
constexpr uint8_t kPaper = 255;
// A line's base letter is at least half as tall as its tallest shape; shapes under 15 % of that are specks.
constexpr int kBasePercent = 50;
constexpr int kSpeckPercent = 15;
// Raised: the bottom above the middle of the base letter, and at least 40 % of its height tall (a quote
// mark or a degree sign is smaller). Within a raised run, a taller shape (a sharp, a descender) need only
// stand 30 % of the letter's height above the baseline and reach the letter's top. Measuring from the
// middle keeps a line that begins with a descender ("p", "g") from lifting the letters after it.
constexpr int kRaisePercent = 30;
constexpr int kRaisedHeightPercent = 40;

struct Shape {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    std::vector<int32_t> pixels;                       // indices into the image
    int32_t Height() const { return bottom - top + 1; }
};

std::vector<Shape> Shapes(const std::vector<uint8_t>& image, int32_t width, int32_t height) {
    std::vector<Shape> shapes;
    std::vector<bool> seen(image.size(), false);
    std::vector<int32_t> stack;
    for (int32_t start = 0; start < width * height; ++start) {
        if (seen[size_t(start)] || image[size_t(start)] >= kInkBelow) {
            continue;
        }
        Shape s;
        s.left = s.right = start % width;
        s.top = s.bottom = start / width;
        seen[size_t(start)] = true;
        stack.push_back(start);
        while (!stack.empty()) {
            const int32_t i = stack.back();
            stack.pop_back();
            s.pixels.push_back(i);
            const int32_t x = i % width, y = i / width;
            s.left = std::min(s.left, x);
            s.right = std::max(s.right, x);
            s.top = std::min(s.top, y);
            s.bottom = std::max(s.bottom, y);
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                        continue;
                    }
                    const int32_t n = ny * width + nx;
                    if (!seen[size_t(n)] && image[size_t(n)] < kInkBelow) {
                        seen[size_t(n)] = true;
                        stack.push_back(n);
                    }
                }
            }
        }
        shapes.push_back(std::move(s));
    }
    std::sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) { return a.left < b.left; });
    return shapes;
}

bool Overlap(const Shape& a, const Shape& b) {
    return a.left <= b.right && b.left <= a.right;
}

}  // namespace

bool OcrKit_LowerRaisedCharacters(std::vector<uint8_t>* image, int32_t width, int32_t height) {
    if (image == nullptr || width <= 0 || height <= 0 || image->size() < size_t(width) * size_t(height)) {
        return false;
    }
    std::vector<Shape> shapes = Shapes(*image, width, height);
    int32_t tallest = 0;
    for (const Shape& s : shapes) {
        tallest = std::max(tallest, s.Height());
    }
    std::vector<const Shape*> kept;
    for (const Shape& s : shapes) {
        if (s.Height() * 100 >= tallest * kSpeckPercent) {
            kept.push_back(&s);
        }
    }
    // The base letter sets the baseline: the first shape of the line that is tall enough.
    const Shape* base = nullptr;
    for (const Shape* s : kept) {
        if (s->Height() * 100 >= tallest * kBasePercent) {
            base = s;
            break;
        }
    }
    if (base == nullptr) {
        return false;
    }
    const int32_t baseline = base->bottom, letter = base->Height();
    // Strong: raised by itself; weak: raised when the shape before it is.
    const auto strong = [&](const Shape& s) {
        return s.left > base->right && (baseline - s.bottom) * 2 > letter &&
               s.Height() * 100 >= letter * kRaisedHeightPercent;
    };
    const auto weak = [&](const Shape& s) {
        return s.left > base->right && (baseline - s.bottom) * 100 >= letter * kRaisePercent &&
               s.top <= base->top && s.Height() * 100 >= letter * kRaisedHeightPercent;
    };
    const auto chain = [&](std::vector<bool>* raised) {
        for (size_t i = 0; i < kept.size(); ++i) {
            if ((*raised)[i] && !strong(*kept[i])) {
                (*raised)[i] = i > 0 && (*raised)[i - 1];
            }
        }
    };
    std::vector<bool> raised(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        raised[i] = strong(*kept[i]) || weak(*kept[i]);
    }
    chain(&raised);
    // A shape standing over or under a letter of the line (the dot of an i, an accent) is that letter's.
    const std::vector<bool> first = raised;
    for (size_t i = 0; i < kept.size(); ++i) {
        for (size_t j = 0; j < kept.size() && raised[i]; ++j) {
            if (j != i && !first[j] && Overlap(*kept[i], *kept[j])) {
                raised[i] = false;
            }
        }
    }
    chain(&raised);
    // Runs of raised shapes move together, by what sets the run's most common bottom on the baseline.
    bool moved = false;
    for (size_t i = 0; i < kept.size();) {
        if (!raised[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        std::vector<int32_t> bottoms;
        while (end < kept.size() && raised[end]) {
            bottoms.push_back(kept[end]->bottom);
            ++end;
        }
        std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
        const int32_t down = baseline - bottoms[bottoms.size() / 2];
        std::vector<std::pair<int32_t, uint8_t>> ink;
        for (size_t k = i; k < end; ++k) {
            for (int32_t p : kept[k]->pixels) {
                ink.emplace_back(p, (*image)[size_t(p)]);
                (*image)[size_t(p)] = kPaper;
            }
        }
        for (const auto& [p, value] : ink) {
            const int32_t y = p / width + down;
            if (y < height) {
                (*image)[size_t(y) * size_t(width) + size_t(p % width)] = value;
            }
        }
        moved = true;
        i = end;
    }
    return moved;
}
