// The lean of a word's strokes. The engine reports no italics, yet the program tells expression words from
// other texts by them: a word leans when shearing it back makes its columns of ink sharpest.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ocr/ocr_kit.h"

namespace {

// Leans tried, as horizontal shift per row of height: upright type sits at 0, italic type at 0.2 to 0.3.
constexpr double kLeanStep = 0.02;
constexpr int kLeanSteps = 25;
constexpr double kLeanMin = -0.3;
constexpr double kLeanMax = 0.5;
constexpr int kInkBelow = 128;

}  // namespace

double OcrKit_WordSlant(const uint8_t* pixels, int32_t rowBytes, int32_t left, int32_t top, int32_t right,
                        int32_t bottom) {
    const int32_t width = right - left, height = bottom - top;
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return 0.0;
    }
    struct Ink {
        int32_t x, up;
    };
    std::vector<Ink> ink;
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* row = pixels + int64_t(y) * rowBytes;
        for (int32_t x = left; x < right; ++x) {
            if (row[x] < kInkBelow) {
                ink.push_back(Ink{x - left, bottom - 1 - y});
            }
        }
    }
    if (ink.empty()) {
        return 0.0;
    }
    const int32_t margin = int32_t(std::ceil(std::max(-kLeanMin, kLeanMax) * height)) + 1;
    std::vector<int32_t> columns(size_t(width + 2 * margin));
    double best = 0.0;
    int64_t bestScore = -1;
    // Upright first and then ever larger leans, so that of leans that score alike the smallest wins.
    for (int m = 0; m <= kLeanSteps; ++m) {
        for (int sign = 1; sign >= -1; sign -= 2) {
            const double lean = sign * m * kLeanStep;
            if ((m == 0 && sign < 0) || lean < kLeanMin - 1e-9 || lean > kLeanMax + 1e-9) {
                continue;
            }
            std::fill(columns.begin(), columns.end(), 0);
            for (const Ink& p : ink) {
                ++columns[size_t(margin + int32_t(std::lround(p.x - lean * p.up)))];
            }
            int64_t score = 0;
            for (int32_t c : columns) {
                score += int64_t(c) * c;
            }
            if (score > bestScore) {
                bestScore = score;
                best = lean;
            }
        }
    }
    return best;
}
