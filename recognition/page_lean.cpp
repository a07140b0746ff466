#include "recognition/page_lean.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "foundation/tasks/column_slices.h"
#include "recognition/page_image_holder.h"
#include "recognition/page_pixels.h"

namespace {

// Every eighth row of the page is looked at for strokes: a stem crosses eight of them.
constexpr int32_t kRowsApart = 8;
// Strokes line up within bands of rows this tall: a stem lines up with the stems beside it, not with
// those of a stave further down whose columns the lean has moved.
constexpr int32_t kBandRows = 256;
// The search: every half degree either way, then every tenth about the best.
constexpr double kCoarseStep = 0.5;
constexpr double kFineStep = 0.1;
constexpr int kFineSteps = 4;
// So few angles are scored on the calling thread: waking the column threads would cost more.
constexpr size_t kOnThisThread = 3;
// A lean must line the strokes up this much better than leaving them as they are.
constexpr double kLeastGain = 1.05;

struct StrokePoint {
    float x, dy;   // the column, and the rows below the page's middle one (above it, less than 0)
    int32_t band;  // the band of rows
};

// The points of the long upright strokes: every pixel of the rows looked at from which the ink runs on
// straight down for `reach` rows, at the middle of that run. Stave lines, note heads, beams and letters
// are shorter; stems, bar lines and the clefs' long strokes are not, and a stroke that leans a few
// degrees still runs down a column that far when it is a few pixels wide.
std::vector<StrokePoint> UprightStrokes(const PixelPlane& p, int32_t reach) {
    std::vector<StrokePoint> points;
    const double middle = p.height / 2.0;
    // Four bytes at a time: a row holds whole words of four bytes.
    const int32_t words = std::min((p.width + 31) / 32, p.stride / 4);
    const uint32_t tail = p.width % 32 == 0 ? ~0u : (1u << (p.width % 32)) - 1;
    auto load = [&](int32_t y, int32_t w) {
        uint32_t v = 0;
        std::memcpy(&v, p.Row(y) + 4 * w, 4);
        return w + 1 == words ? v & tail : v;
    };
    for (int32_t y = 0; y + reach <= p.height; y += kRowsApart) {
        for (int32_t w = 0; w < words; ++w) {
            uint32_t ink = load(y, w);
            for (int32_t k = 1; ink != 0 && k < reach; ++k) {
                ink &= load(y + k, w);
            }
            for (; ink != 0; ink &= ink - 1) {
                const int32_t x = w * 32 + __builtin_ctz(ink);
                const int32_t at = y + reach / 2;
                points.push_back({float(x), float(at - middle), at / kBandRows});
            }
        }
    }
    return points;
}

// How well the points line up when the rows are slid upright by degrees: the sum over the bands of the
// squares of how many points share each column. bins has room for a band's columns and is left empty.
double LineUpScore(const std::vector<StrokePoint>& points, double degrees, int32_t margin,
                   std::vector<uint32_t>& bins, std::vector<uint32_t>& used) {
    const float k = float(std::tan(degrees * M_PI / 180.0));
    const float offset = float(margin) + 0.5f;
    uint64_t score = 0;
    int32_t band = -1;
    used.clear();
    for (const StrokePoint& s : points) {
        if (s.band != band) {
            for (uint32_t i : used) {
                bins[i] = 0;
            }
            used.clear();
            band = s.band;
        }
        const uint32_t at = uint32_t(s.x + s.dy * k + offset);
        score += 2 * uint64_t(bins[at]) + 1;
        if (bins[at]++ == 0) {
            used.push_back(at);
        }
    }
    for (uint32_t i : used) {
        bins[i] = 0;
    }
    return double(score);
}

// The scores of the angles, measured on the column threads, each thread with bins of its own.
std::vector<double> ScoresOf(const std::vector<StrokePoint>& points, const std::vector<double>& angles,
                             int32_t width, int32_t height) {
    const int32_t margin = Lean_Margin(kPageSteepestLean + 1.0, height);
    std::vector<double> scores(angles.size(), 0.0);
    if (angles.size() <= kOnThisThread) {
        std::vector<uint32_t> bins(size_t(width) + 2 * size_t(margin) + 2, 0);
        std::vector<uint32_t> used;
        for (size_t i = 0; i < angles.size(); ++i) {
            scores[i] = LineUpScore(points, angles[i], margin, bins, used);
        }
        return scores;
    }
    ColumnSlices_Run(int32_t(angles.size()), 1, [&](int, int32_t begin, int32_t end) {
        std::vector<uint32_t> bins(size_t(width) + 2 * size_t(margin) + 2, 0);
        std::vector<uint32_t> used;
        for (int32_t i = begin; i < end; ++i) {
            scores[size_t(i)] = LineUpScore(points, angles[size_t(i)], margin, bins, used);
        }
    });
    return scores;
}

// The best of the angles: the highest score, the angle nearer level among equal ones.
void TakeBest(const std::vector<double>& angles, const std::vector<double>& scores, double* best,
              double* bestScore) {
    for (size_t i = 0; i < angles.size(); ++i) {
        const bool nearer = std::fabs(angles[i]) < std::fabs(*best);
        if (scores[i] > *bestScore || (scores[i] == *bestScore && nearer)) {
            *best = angles[i];
            *bestScore = scores[i];
        }
    }
}

}  // namespace

int32_t Lean_Margin(double degrees, int32_t height) {
    return int32_t(std::ceil(std::fabs(std::tan(degrees * M_PI / 180.0)) * (height / 2.0))) + 1;
}

double Pixels_MeasureLean(const PixelPlane& p) {
    if (p.bits != 1 || p.rows == nullptr || p.width < 8 || p.height < 8 || p.resolution <= 0) {
        return 0.0;
    }
    // A tenth of an inch: a gap and a half of an ordinary stave, longer than a head, short of a stem.
    const int32_t reach = std::max(8, p.resolution / 10);
    const std::vector<StrokePoint> points = UprightStrokes(p, reach);
    if (points.empty()) {
        return 0.0;
    }
    // A page whose strokes line up best upright, of the three angles, leans less than kPageLeastLean:
    // the strokes line up better and better on the way to their lean, over degrees.
    std::vector<double> angles = {0.0, -kPageLeastLean, kPageLeastLean};
    std::vector<double> scores = ScoresOf(points, angles, p.width, p.height);
    const double level = scores[0];
    if (scores[1] <= level && scores[2] <= level) {
        return 0.0;
    }
    double best = 0.0, bestScore = level;
    TakeBest(angles, scores, &best, &bestScore);
    angles.clear();
    for (double a = kCoarseStep; a <= kPageSteepestLean + 1e-9; a += kCoarseStep) {
        if (a != kPageLeastLean) {
            angles.push_back(-a);
            angles.push_back(a);
        }
    }
    scores = ScoresOf(points, angles, p.width, p.height);
    TakeBest(angles, scores, &best, &bestScore);
    if (std::fabs(best) + kCoarseStep < kPageLeastLean) {
        return 0.0;
    }
    angles.clear();
    for (int i = -kFineSteps; i <= kFineSteps; ++i) {
        if (i != 0) {
            angles.push_back(best + i * kFineStep);
        }
    }
    scores = ScoresOf(points, angles, p.width, p.height);
    TakeBest(angles, scores, &best, &bestScore);
    if (std::fabs(best) < kPageLeastLean || !(bestScore >= kLeastGain * level)) {
        return 0.0;
    }
    return best;
}

void Pixels_StraightenLean(const PixelPlane& src, const PixelPlane& dst, double degrees) {
    const double k = std::tan(degrees * M_PI / 180.0);
    const double middle = src.height / 2.0;
    const int32_t margin = Lean_Margin(degrees, src.height);
    const int32_t bytes = (src.width + 7) / 8;
    const uint8_t lastMask = src.width % 8 == 0 ? uint8_t(0xFF) : uint8_t((1u << (src.width % 8)) - 1);
    for (int32_t y = 0; y < src.height && y < dst.height; ++y) {
        const int32_t shift = int32_t(std::lround((y - middle) * k)) + margin;
        const uint8_t* in = src.Row(y);
        uint8_t* out = dst.Row(y);
        std::memset(out, 0, size_t(dst.stride));
        const int32_t whole = shift >> 3;
        const int part = shift & 7;
        for (int32_t j = 0; j < bytes; ++j) {
            const uint32_t b = j + 1 == bytes ? (in[j] & lastMask) : in[j];
            if (b == 0) {
                continue;
            }
            // Pixel x is bit x % 8 of byte x / 8: sliding right moves bits up, the top ones into the next
            // byte.
            const int32_t at = j + whole;
            if (at >= 0 && at < dst.stride) {
                out[at] = uint8_t(out[at] | (b << part));
            }
            if (part != 0 && at + 1 >= 0 && at + 1 < dst.stride) {
                out[at + 1] = uint8_t(out[at + 1] | (b >> (8 - part)));
            }
        }
    }
}

bool Image_StraightenLean() {
    PixelPlane src;
    if (!Plane_OfArea(ShownPageImage.pageSprite, ShownPageImage.resolution, &src) || src.bits != 1) {
        return true;
    }
    const double lean = Pixels_MeasureLean(src);
    if (lean == 0.0) {
        return true;
    }
    return Image_ReplacePage(
        src.width + 2 * Lean_Margin(lean, src.height) + 1, src.height,
        [&](const PixelPlane& old, const PixelPlane& fresh) { Pixels_StraightenLean(old, fresh, lean); });
}
