// Skew measurement by projection profiles, coarse to fine, and the rotation of a page by bilinear
// sampling. The rotation walks the new picture with additions only: no trigonometry inside the loops.
#include "recognition/page_skew.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/memory_blocks.h"
#include "recognition/page_orientation.h"
#include "recognition/page_pixels.h"

namespace {

// Lines are sampled every 16 pixels along their length.
constexpr int32_t kAlongStep = 16;
// The score cache covers -182.4 to +182.35 degrees in steps of 0.05.
constexpr double kSlotsPerDegree = 20.0;
constexpr double kSlotOfZero = 3648.0;
constexpr int kProgressEvery = 64;

int SlotOf(double angle) {
    const double slot = angle * kSlotsPerDegree + kSlotOfZero;
    if (!(slot >= 0) || slot >= kSkewCacheSlots) {
        return -1;
    }
    return int(slot);
}

inline int32_t Trunc(double v) {
    return int32_t(v);
}

double SampleAt(const PixelPlane& p, int32_t x, int32_t y, int levels) {
    return levels == 2 ? double(p.Bit(x, y)) : double(p.Level(x, y));
}

// One half of a line: from t in steps of dt until the line leaves the picture. Answers how it ended.
enum class HalfEnd { kThroughX, kThroughY };
HalfEnd WalkHalf(const PixelPlane& p, double c, double s, int32_t u, int32_t t, int32_t dt, int levels,
                 double* sum) {
    const double uc = double(u) * c;
    const double us = double(u) * s;
    int32_t x = Trunc(double(t) * c - us);
    if (x < 0 || x >= p.width) {
        return HalfEnd::kThroughX;
    }
    for (;;) {
        const int32_t y = Trunc(double(t) * s + uc);
        if (y < 0 || y >= p.height) {
            return HalfEnd::kThroughY;
        }
        *sum += SampleAt(p, x, y, levels);
        t += dt;
        x = Trunc(double(t) * c - us);
        if (x < 0 || x >= p.width) {
            return HalfEnd::kThroughX;
        }
    }
}

// The source position of new pixel (0, 0) and the steps of the inverse mapping.
struct RotationFrame {
    int32_t newWidth = 0;
    int32_t newHeight = 0;
    double x0 = 0, y0 = 0;
    double rightX = 0, rightY = 0;
    double downX = 0, downY = 0;
};

RotationFrame FrameFor(double degrees, int32_t width, int32_t height) {
    RotationFrame f;
    const double theta = degrees * M_PI / 180.0;
    const double w = width;
    const double h1 = double(height) + 1;
    f.newWidth = std::abs(Trunc(w * std::cos(theta))) + std::abs(Trunc(h1 * std::sin(theta)));
    f.newHeight = std::abs(Trunc(w * std::sin(theta))) + std::abs(Trunc(h1 * std::cos(theta)));
    if (theta > 0) {
        const double alpha = M_PI / 2 - theta;
        f.x0 = w * std::cos(alpha) * std::cos(alpha);
        f.y0 = -w * std::cos(alpha) * std::sin(alpha);
    } else {
        const double h = height;
        f.x0 = h * std::sin(theta) * std::cos(theta);
        f.y0 = h * std::sin(theta) * std::sin(theta);
    }
    f.rightX = std::cos(theta);
    f.rightY = std::sin(theta);
    f.downX = std::cos(M_PI / 2 + theta);
    f.downY = std::sin(M_PI / 2 + theta);
    return f;
}

// Builds the rotated one-bit page: a new pixel is black when the bilinear mix of its four source pixels
// is at least one half.
void RotateBits(const PixelPlane& src, const PixelPlane& dst, const RotationFrame& f) {
    const int32_t w = src.width;
    const int32_t h = src.height;
    double rowX = f.x0;
    double rowY = f.y0;
    for (int32_t r = 0; r < dst.height; ++r) {
        if (r % kProgressEvery == 0) {
            Prep_Bar(int32_t(int64_t(r) * 100 / dst.height));
        }
        uint8_t* out = dst.Row(r);
        double X = rowX;
        double Y = rowY;
        uint8_t byte = 0;
        for (int32_t c = 0; c < dst.width; ++c) {
            const int32_t x = Trunc(X);
            const int32_t y = Trunc(Y);
            if (uint32_t(x) < uint32_t(w) && uint32_t(y) < uint32_t(h)) {
                const double fx = X - x;
                const double fy = Y - y;
                const bool down = fy > 0 && y < h - 1;
                const bool right = fx > 0 && x < w - 1;
                const uint8_t* row = src.Row(y);
                const int p00 = (row[x >> 3] >> (x & 7)) & 1;
                const int p10 = right ? (row[(x + 1) >> 3] >> ((x + 1) & 7)) & 1 : 0;
                int p01 = 0;
                int p11 = 0;
                if (down) {
                    const uint8_t* next = src.Row(y + 1);
                    p01 = (next[x >> 3] >> (x & 7)) & 1;
                    p11 = right ? (next[(x + 1) >> 3] >> ((x + 1) & 7)) & 1 : 0;
                }
                if ((p00 | p10 | p01 | p11) != 0) {
                    const double value =
                        (1 - fx) * (1 - fy) * p00 + (1 - fx) * fy * p01 + fx * fy * p11 + fx * (1 - fy) * p10;
                    if (value >= 0.5) {
                        byte = uint8_t(byte | (1u << (c & 7)));
                    }
                }
            }
            if ((c & 7) == 7 || c == dst.width - 1) {
                if (byte != 0) {
                    out[c >> 3] = byte;
                }
                byte = 0;
            }
            X += f.rightX;
            Y += f.rightY;
        }
        rowX += f.downX;
        rowY += f.downY;
    }
}

// The score of one angle: the cached one when the cache holds it, else measured about the picture's
// centre in the angle's frame.
double ScoreOfAngle(const PixelPlane& p, double a, const double* cache, int levels) {
    const int slot = SlotOf(a);
    const double cached = slot >= 0 ? cache[slot] : -1.0;
    if (cached != -1.0) {
        return cached;
    }
    const double w2 = double(uint32_t(p.width) / 2);
    const double h2 = double(uint32_t(p.height) / 2);
    const double theta = a * (-M_PI) / 180.0;
    const int32_t t0 = Trunc(std::cos(theta) * w2 - std::sin(theta) * h2);
    const int32_t u0 = Trunc(std::cos(theta) * h2 + std::sin(theta) * w2);
    const double phi = a * M_PI / 180.0;
    const bool steep = a > 45 || a < -45;
    return Pixels_SkewScore(p, std::cos(phi), std::sin(phi), t0, u0, steep, levels);
}

}  // namespace

double Pixels_SkewLineSum(const PixelPlane& p, double c, double s, int32_t u, bool* end, int32_t t0,
                          bool steep, int levels) {
    double sum = 0;
    if (BitsOfLevels(levels) != p.bits || p.rows == nullptr) {
        *end = true;
        return 0;
    }
    for (int32_t dt : {-kAlongStep, kAlongStep}) {
        const int32_t start = dt < 0 ? t0 - kAlongStep : t0;
        const HalfEnd how = WalkHalf(p, c, s, u, start, dt, levels, &sum);
        // Within 45 degrees a line is used up when it leaves through the top or bottom; steeper lines
        // when they leave through a side.
        if ((how == HalfEnd::kThroughY && !steep) || (how == HalfEnd::kThroughX && steep)) {
            *end = true;
        }
    }
    return 4 * sum;
}

double Pixels_SkewScore(const PixelPlane& p, double c, double s, int32_t t0, int32_t u0, bool steep,
                        int levels) {
    const int32_t l = std::min(4, std::max(1, p.resolution / 100));
    // A line that lies wholly outside the picture adds nothing; past this distance every line does, so
    // the search stops there even at angles whose lines never raise the end.
    const int64_t reach = int64_t(p.width) + p.height + 2 * kAlongStep;
    double score = 0;
    for (int32_t direction : {-1, 1}) {
        bool end = false;
        for (int32_t u = direction < 0 ? u0 - 4 : u0; std::abs(int64_t(u) - u0) <= reach;
             u += direction * l) {
            const double a = Pixels_SkewLineSum(p, c, s, u, &end, t0, steep, levels);
            const double b = Pixels_SkewLineSum(p, c, s, u + 1, &end, t0, steep, levels);
            if (end) {
                break;
            }
            score += (a - b) * (a - b);
        }
    }
    return score;
}

double Pixels_SkewBestAngle(const PixelPlane& p, double centre, double halfRange, double step, double* cache,
                            int levels) {
    if (centre + halfRange < centre - halfRange) {
        const int zero = SlotOf(0.0);
        cache[zero] = -1.0;
        return 0;
    }
    double best = -1.0;
    double bestAngle = 0.0;
    for (double a = centre - halfRange; a <= centre + halfRange && step > 0; a += step) {
        const double score = ScoreOfAngle(p, a, cache, levels);
        if (score > best) {
            bestAngle = a;
        }
        best = std::max(best, score);
    }
    const int slot = SlotOf(bestAngle);
    if (slot >= 0) {
        cache[slot] = best;
    }
    return bestAngle;
}

double Skew_LineSum(double c, double s, int32_t u, bool* end, const uint8_t* rows, int32_t stride, int32_t t0,
                    bool steep, int levels) {
    return Pixels_SkewLineSum(Plane_OfRows(rows, stride, BitsOfLevels(levels)), c, s, u, end, t0, steep,
                              levels);
}

double Skew_Score(double c, double s, const uint8_t* rows, int32_t stride, int32_t t0, int32_t u0, bool steep,
                  int levels) {
    return Pixels_SkewScore(Plane_OfRows(rows, stride, BitsOfLevels(levels)), c, s, t0, u0, steep, levels);
}

double Skew_BestAngle(double centre, double halfRange, double step, double* cache, const uint8_t* rows,
                      int32_t stride, int levels) {
    return Pixels_SkewBestAngle(Plane_OfRows(rows, stride, BitsOfLevels(levels)), centre, halfRange, step,
                                cache, levels);
}

double Skew_ApplyDeadZone(double degrees) {
    return std::fabs(degrees) < kSkewDeadZone ? 0.0 : degrees;
}

double Image_MeasureSkew(int levels, int threshold) {
    PixelPlane p;
    Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &p);
    std::vector<double> cache(kSkewCacheSlots, -1.0);
    const bool onSide = Image_IsOnSide(&LoadedImage, levels, threshold, false);
    Prep_ShowStep("MGS_calcskew");
    Prep_Bar(0);
    double a = Pixels_SkewBestAngle(p, onSide ? 90.0 : 0.0, 8.0, 0.4, cache.data(), levels);
    for (int bar : {14, 29, 43, 57}) {
        Prep_Bar(bar);
    }
    a = Pixels_SkewBestAngle(p, a, 0.2, 0.2, cache.data(), levels);
    Prep_Bar(71);
    a = Pixels_SkewBestAngle(p, a, 0.1, 0.1, cache.data(), levels);
    Prep_Bar(86);
    a = Pixels_SkewBestAngle(p, a, 0.05, 0.05, cache.data(), levels);
    Prep_Bar(100);
    // A page with nothing to line up (a blank one) scores the same at every angle, and the search keeps
    // the first angle it tried: an angle that scores no better than leaving the page as it is, is not
    // worth turning the page for.
    const int slot = SlotOf(a);
    const double bestScore = slot >= 0 ? cache[slot] : -1.0;
    if (a != 0.0 && !(bestScore > ScoreOfAngle(p, 0.0, cache.data(), levels))) {
        return 0.0;
    }
    return a;
}

bool Image_RotateByAngle(double degrees, void** source, void** destination) {
    if (degrees == 0) {
        if (source != destination) {
            Mem_Free(destination);
            Mem_MoveAnchor(source, destination);
        }
        return true;
    }
    PageImageHolder& holder = ShownPageImage;
    PixelPlane src;
    if (!Plane_OfArea(source, holder.resolution, &src) || src.bits != 1) {
        return false;
    }
    const RotationFrame frame = FrameFor(degrees, src.width, src.height);
    void* rotated = nullptr;
    const int64_t bytes = (int64_t(frame.newWidth) / 8 + 9) * (int64_t(frame.newHeight) + 5);
    if (!Area_Create(&rotated, bytes + 1280, bytes + 256, "ER_mempi", holder.spriteName, frame.newWidth,
                     frame.newHeight, kSpriteMode1Bit)) {
        return false;
    }
    Prep_ShowStep("MGS_rotating");
    PixelPlane dst;
    Plane_OfArea(&rotated, holder.resolution, &dst);
    RotateBits(src, dst, frame);
    Mem_Free(source);
    Area_Replace(destination, &rotated);
    PageImageHolder_Refresh(&holder, destination);
    return true;
}

void Image_RotateGrey(double degrees, int threshold, int black, int white) {
    PageImageHolder& holder = ShownPageImage;
    PixelPlane src;
    if (!Plane_OfArea(&LoadedImage, holder.resolution, &src) || src.bits != 8) {
        return;
    }
    const RotationFrame f = FrameFor(degrees, src.width, src.height);
    void* page = nullptr;
    const int64_t bytes = int64_t(f.newHeight) * (int64_t(f.newWidth) / 8 + 4);
    if (!Area_Create(&page, bytes + 1280, bytes + 1280, "ER_mempi", holder.spriteName, f.newWidth,
                     f.newHeight, kSpriteMode1Bit)) {
        return;
    }
    void* grey = nullptr;
    if (!ScanPreviewActive && holder.greyCopy != nullptr) {
        const int32_t greyWidth = (f.newWidth + 3) & ~3;
        const int64_t greyBytes = int64_t(greyWidth) * f.newHeight;
        if (Area_Create(&grey, greyBytes + 1032, greyBytes + 1032, "ER_memldim", holder.spriteName, greyWidth,
                        f.newHeight, kSpriteMode8Bit)) {
            Area_Fill(&grey, 0xFF);
        }
    }
    Prep_ShowStep("MGS_rotating");
    PixelPlane dst;
    Plane_OfArea(&page, holder.resolution, &dst);
    PixelPlane greyDst;
    const bool withGrey = grey != nullptr && Plane_OfArea(&grey, holder.resolution, &greyDst);
    const int32_t w = src.width;
    const int32_t h = src.height;
    auto at = [&](int32_t x, int32_t y) -> double {
        return (uint32_t(x) < uint32_t(w) && uint32_t(y) < uint32_t(h)) ? src.Row(y)[x] : 255.0;
    };
    double rowX = f.x0;
    double rowY = f.y0;
    for (int32_t r = 0; r < dst.height; ++r) {
        if (r % kProgressEvery == 0) {
            Prep_Bar(int32_t(int64_t(r) * 100 / dst.height));
        }
        double X = rowX;
        double Y = rowY;
        for (int32_t c = 0; c < dst.width; ++c) {
            const int32_t x = Trunc(X);
            const int32_t y = Trunc(Y);
            double value = 255;
            if (uint32_t(x) < uint32_t(w) && uint32_t(y) < uint32_t(h)) {
                const double fx = X - x;
                const double fy = Y - y;
                value = (1 - fx) * (1 - fy) * at(x, y) + (1 - fx) * fy * at(x, y + 1) +
                        fx * fy * at(x + 1, y + 1) + fx * (1 - fy) * at(x + 1, y);
            }
            const int v = int(value) & 0xFF;
            if (v < threshold) {
                dst.SetBit(c, r);
            }
            if (withGrey && c < greyDst.width) {
                greyDst.Row(r)[c] = GreyCopyLevel(v, threshold, black, white);
            }
            X += f.rightX;
            Y += f.rightY;
        }
        rowX += f.downX;
        rowY += f.downY;
    }
    Mem_Free(&LoadedImage);
    Area_Replace(holder.pageSprite, &page);
    if (grey != nullptr) {
        Area_Replace(holder.greyCopy, &grey);
    }
    PageImageHolder_Refresh(&holder, holder.pageSprite);
}
