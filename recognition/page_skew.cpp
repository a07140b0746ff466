// Skew measurement by projection profiles, coarse to fine, and the rotation of a page by bilinear
// sampling. The rotation walks the new picture with additions only: no trigonometry inside the loops.
#include "recognition/page_skew.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "foundation/memory_blocks.h"
#include "foundation/tasks/column_slices.h"
#include "recognition/page_orientation.h"
#include "recognition/page_pixels.h"

namespace {

// Lines are sampled every 16 pixels along their length.
constexpr int32_t kAlongStep = 16;
// The score cache covers -182.4 to +182.35 degrees in steps of 0.05.
constexpr double kSlotsPerDegree = 20.0;
constexpr double kSlotOfZero = 3648.0;
constexpr int kProgressEvery = 64;
// The angles that the dead zone takes for level, at the finest step of the search.
const std::vector<double> kLevelAngles = {-0.1, -0.05, 0.0, 0.05, 0.1};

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

// One half of a line: from t in steps of dt until the line leaves the picture. Answers how it ended.
enum class HalfEnd { kThroughX, kThroughY };

// The positions along the lines of one angle, t0 + k * kAlongStep, times the cosine and the sine: every
// line of the angle samples at the same t, so the products are made once for the angle, exactly as the
// walk would make them.
class AlongTable {
public:
    AlongTable(double c, double s, int32_t t0, int64_t reach) : c_(c), s_(s), t0_(t0) {
        const int64_t steps = reach / kAlongStep + 2;
        first_ = -steps;
        for (int64_t k = -steps; k <= steps; ++k) {
            const int64_t t = int64_t(t0) + k * kAlongStep;
            if (t < INT32_MIN || t > INT32_MAX) {
                continue;
            }
            if (tc_.empty()) {
                first_ = k;
            }
            tc_.push_back(double(int32_t(t)) * c);
            ts_.push_back(double(int32_t(t)) * s);
        }
    }
    double C() const { return c_; }
    double S() const { return s_; }
    int32_t T0() const { return t0_; }
    // The table rows of steps [from, to] when it holds them all, else null.
    bool Holds(int64_t from, int64_t to) const {
        return from >= first_ && to < first_ + int64_t(tc_.size()) && from <= to;
    }
    const double* Tc(int64_t k) const { return tc_.data() + (k - first_); }
    const double* Ts(int64_t k) const { return ts_.data() + (k - first_); }

private:
    double c_, s_;
    int32_t t0_;
    int64_t first_ = 0;
    std::vector<double> tc_, ts_;
};

// The pixel a walk samples: a bit of a one-bit plane, a level of a grey one.
template <int32_t Bits>
inline int32_t SampleOf(const PixelPlane& p, int32_t x, int32_t y) {
    const uint8_t* row = p.rows + int64_t(y) * p.stride;
    if constexpr (Bits == 1) {
        return (row[x >> 3] >> (x & 7)) & 1;
    } else if constexpr (Bits == 4) {
        return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    } else {
        return row[x];
    }
}

// Whether any of count bytes from bytes on is other than 0, read a word at a time.
bool AnyNonZero(const uint8_t* bytes, int64_t count) {
    int64_t i = 0;
    for (; i + 32 <= count; i += 32) {
        uint64_t w[4];
        std::memcpy(w, bytes + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) != 0) {
            return true;
        }
    }
    for (; i + 8 <= count; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, sizeof w);
        if (w != 0) {
            return true;
        }
    }
    for (; i < count; ++i) {
        if (bytes[i] != 0) {
            return true;
        }
    }
    return false;
}

// The rows of a picture that hold a sample other than 0, counted from the top: a line whose samples all
// lie in rows without one adds nothing, and is not walked sample by sample.
class RowsWithInk {
public:
    explicit RowsWithInk(const PixelPlane& p) : before_(size_t(std::max(p.height, 0)) + 1, 0) {
        const int64_t bytes = std::min<int64_t>(
            p.stride, p.bits == 1 ? (int64_t(p.width) + 7) / 8
                                  : (p.bits == 4 ? (int64_t(p.width) + 1) / 2 : int64_t(p.width)));
        for (int32_t y = 0; y < p.height; ++y) {
            const bool ink = AnyNonZero(p.Row(y), bytes);
            before_[size_t(y) + 1] = before_[size_t(y)] + (ink ? 1 : 0);
        }
    }
    // Whether rows y0 to y1 (both inside the picture) hold no sample but 0.
    bool Blank(int32_t y0, int32_t y1) const {
        if (y0 > y1) {
            std::swap(y0, y1);
        }
        if (y0 < 0 || size_t(y1) + 1 >= before_.size()) {
            return false;
        }
        return before_[size_t(y1) + 1] == before_[size_t(y0)];
    }

private:
    std::vector<int32_t> before_;
};

// Where the last walk of each half of a line left the picture: the next line of the angle leaves within a
// step of it, so its search starts there. ink, when given, tells the blank rows of the picture.
struct WalkHints {
    int64_t outX[2] = {1, 1};
    int64_t outY[2] = {1, 1};
    const RowsWithInk* ink = nullptr;
};

// The first step at which in(step) fails, given that the steps inside come first (a coordinate moves one
// way along a line). The search starts at the hint and widens by doubling, then halves; a coordinate that
// never moves never fails and answers kNever, the walk being ended by the other one.
constexpr int64_t kNever = int64_t{1} << 40;
template <typename In>
int64_t FirstOut(In in, int64_t hint) {
    if (!in(0)) {
        return 0;
    }
    int64_t inside = 0;
    int64_t outside = std::max<int64_t>(1, hint);
    if (in(outside)) {
        // Beyond the hint: widen upward.
        inside = outside;
        for (int64_t width = 1;; width *= 2) {
            outside = inside + width;
            if (outside >= kNever) {
                return kNever;
            }
            if (!in(outside)) {
                break;
            }
            inside = outside;
        }
    } else if (outside > 1) {
        // At or before the hint: widen downward.
        for (int64_t width = 1;; width *= 2) {
            const int64_t probe = std::max<int64_t>(0, outside - width);
            if (probe == 0 || in(probe)) {
                inside = probe;
                break;
            }
            outside = probe;
        }
    }
    while (outside - inside > 1) {
        const int64_t middle = inside + (outside - inside) / 2;
        (in(middle) ? inside : outside) = middle;
    }
    return outside;
}

// Sums the samples of count steps of a line from the angle's table, the steps in any order: a sum of
// whole numbers is the same in every order.
template <int32_t Bits>
int64_t SumFromTable(const PixelPlane& p, const double* tc, const double* ts, double us, double uc,
                     int64_t count) {
    int64_t total = 0;
    for (int64_t i = 0; i < count; ++i) {
        total += SampleOf<Bits>(p, Trunc(tc[i] - us), Trunc(ts[i] + uc));
    }
    return total;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four steps at a time where the processor has the vector gathers: the same truncated coordinates, the
// bytes fetched together. A fetch reads four bytes from the sample's byte on, so a step whose byte lies
// in the last three of the picture is read on its own.
template <int32_t Bits>
__attribute__((target("avx2"))) int64_t SumFromTableWide(const PixelPlane& p, const double* tc,
                                                         const double* ts, double us, double uc,
                                                         int64_t count) {
    const __m256d minusU = _mm256_set1_pd(us);
    const __m256d plusU = _mm256_set1_pd(uc);
    const __m128i stride = _mm_set1_epi32(p.stride);
    const __m128i lastWhole = _mm_set1_epi32(int32_t(int64_t(p.stride) * p.height - 4));
    const __m128i seven = _mm_set1_epi32(7);
    const __m128i low = _mm_set1_epi32(Bits == 1 ? 1 : 0xFF);
    const int* base = reinterpret_cast<const int*>(p.rows);
    __m128i lanes = _mm_setzero_si128();
    int64_t total = 0;
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(tc + i), minusU));
        const __m128i y = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_loadu_pd(ts + i), plusU));
        const __m128i offset =
            _mm_add_epi32(_mm_mullo_epi32(y, stride), Bits == 1 ? _mm_srli_epi32(x, 3) : x);
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(offset, lastWhole)) != 0) {
            total += SumFromTable<Bits>(p, tc + i, ts + i, us, uc, 4);
            continue;
        }
        const __m128i bytes = _mm_i32gather_epi32(base, offset, 1);
        const __m128i value = Bits == 1 ? _mm_srlv_epi32(bytes, _mm_and_si128(x, seven)) : bytes;
        lanes = _mm_add_epi32(lanes, _mm_and_si128(value, low));
    }
    alignas(16) int32_t parts[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(parts), lanes);
    total += int64_t(parts[0]) + parts[1] + parts[2] + parts[3];
    return total + SumFromTable<Bits>(p, tc + i, ts + i, us, uc, count - i);
}
#endif

// The table sum, four steps at a time when the processor and the picture allow it.
template <int32_t Bits>
int64_t SumSteps(const PixelPlane& p, const double* tc, const double* ts, double us, double uc,
                 int64_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = __builtin_cpu_supports("avx2");
    // Byte offsets of the fetches are 32-bit.
    if constexpr (Bits != 4) {
        if (wide && count >= 4 && int64_t(p.stride) * p.height < INT32_MAX &&
            int64_t(p.stride) * p.height >= 4) {
            return SumFromTableWide<Bits>(p, tc, ts, us, uc, count);
        }
    }
#endif
    return SumFromTable<Bits>(p, tc, ts, us, uc, count);
}

// How far from t0 the samples of a line inside the picture can lie, and how far from u0 a line can lie
// and still cross it.
int64_t ReachOf(const PixelPlane& p, int32_t t0) {
    return int64_t(p.width) + p.height + std::abs(int64_t(t0)) + 2 * kAlongStep;
}

// Walks one half of line u from step k0 on, one step of kAlongStep at a time in direction (+1 or -1),
// and adds the samples to *sum. Both coordinates move one way along a line, so the steps inside the
// picture are the first ones up to where x or y first leaves it: those ends are searched for, and the
// samples between are summed without a test each.
template <int32_t Bits, int Direction>
HalfEnd WalkHalf(const PixelPlane& p, const AlongTable& along, int32_t u, int64_t k0, WalkHints* hints,
                 int64_t* sum) {
    const double c = along.C();
    const double s = along.S();
    const double uc = double(u) * c;
    const double us = double(u) * s;
    const auto tOf = [&](int64_t i) {
        return double(int32_t(int64_t(along.T0()) + (k0 + Direction * i) * kAlongStep));
    };
    // Past the reach every line has left the picture through the coordinate that moves; there t would
    // also wrap round the 32 bits and a coordinate that hardly moves could seem inside again, which would
    // send the search for its end (started from a far hint) past the true one.
    const int64_t reachSteps = ReachOf(p, along.T0()) / kAlongStep + 2;
    const auto xIn = [&](int64_t i) {
        const int32_t x = Trunc(tOf(i) * c - us);
        return i < reachSteps && x >= 0 && x < p.width;
    };
    const auto yIn = [&](int64_t i) {
        const int32_t y = Trunc(tOf(i) * s + uc);
        return i < reachSteps && y >= 0 && y < p.height;
    };
    const int half = Direction < 0 ? 0 : 1;
    const int64_t outX = FirstOut(xIn, hints->outX[half]);
    const int64_t outY = outX == 0 ? 0 : FirstOut(yIn, hints->outY[half]);
    hints->outX[half] = outX;
    if (outX != 0) {
        hints->outY[half] = outY;
    }
    const int64_t steps = std::min(outX, outY);
    const int64_t last = k0 + Direction * (steps - 1);
    // The rows of a half line lie between those of its first and last samples, as t moves one way.
    if (steps > 0 && hints->ink != nullptr &&
        hints->ink->Blank(Trunc(tOf(0) * s + uc), Trunc(tOf(steps - 1) * s + uc))) {
        return outX <= outY ? HalfEnd::kThroughX : HalfEnd::kThroughY;
    }
    if (steps > 0 && along.Holds(std::min(k0, last), std::max(k0, last))) {
        const int64_t first = std::min(k0, last);
        *sum += SumSteps<Bits>(p, along.Tc(first), along.Ts(first), us, uc, steps);
    } else {
        for (int64_t i = 0; i < steps; ++i) {
            *sum += SampleOf<Bits>(p, Trunc(tOf(i) * c - us), Trunc(tOf(i) * s + uc));
        }
    }
    return outX <= outY ? HalfEnd::kThroughX : HalfEnd::kThroughY;
}

template <int32_t Bits>
void WalkBothHalves(const PixelPlane& p, const AlongTable& along, int32_t u, WalkHints* hints, int64_t* sum,
                    HalfEnd ends[2]) {
    ends[0] = WalkHalf<Bits, -1>(p, along, u, -1, hints, sum);
    ends[1] = WalkHalf<Bits, 1>(p, along, u, 0, hints, sum);
}

// The sum of one line's samples (both halves from t0), four times over; sets *end when the line is used
// up: within 45 degrees when a half leaves through the top or bottom, steeper lines through a side.
double LineSum(const PixelPlane& p, const AlongTable& along, int32_t u, bool* end, bool steep,
               WalkHints* hints) {
    int64_t sum = 0;
    HalfEnd ends[2];
    switch (p.bits) {
        case 1:
            WalkBothHalves<1>(p, along, u, hints, &sum, ends);
            break;
        case 4:
            WalkBothHalves<4>(p, along, u, hints, &sum, ends);
            break;
        default:
            WalkBothHalves<8>(p, along, u, hints, &sum, ends);
            break;
    }
    for (HalfEnd how : ends) {
        if ((how == HalfEnd::kThroughY && !steep) || (how == HalfEnd::kThroughX && steep)) {
            *end = true;
        }
    }
    return 4 * double(sum);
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

// Whether source pixel (x, y) is ink one pixel thin: paper over and under it (or the picture's edge).
bool ThinInkNearest(const PixelPlane& src, int32_t x, int32_t y) {
    const auto ink = [&](int32_t row) {
        return uint32_t(row) < uint32_t(src.height) && ((src.Row(row)[x >> 3] >> (x & 7)) & 1) != 0;
    };
    return ink(y) && !ink(y - 1) && !ink(y + 1);
}

// Builds the rotated one-bit page: a new pixel is black when the bilinear mix of its four source pixels
// is at least one half, or when the nearest of them is ink one pixel thin. The mix alone takes away the
// dots of a thin line thresholded from a light print, and a stave whose lines lose them is lost; ink
// thicker than that is turned by the mix alone.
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
                    if (value >= 0.5 || ThinInkNearest(src, x + (right && fx >= 0.5 ? 1 : 0),
                                                       y + (down && fy >= 0.5 ? 1 : 0))) {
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

// Where the lines of an angle's score lie: measured about the picture's centre in the angle's frame.
struct AngleFrame {
    double c = 1, s = 0;
    int32_t t0 = 0, u0 = 0;
    bool steep = false;
};

AngleFrame FrameOfAngle(const PixelPlane& p, double a) {
    const double w2 = double(uint32_t(p.width) / 2);
    const double h2 = double(uint32_t(p.height) / 2);
    const double theta = a * (-M_PI) / 180.0;
    AngleFrame f;
    f.t0 = Trunc(std::cos(theta) * w2 - std::sin(theta) * h2);
    f.u0 = Trunc(std::cos(theta) * h2 + std::sin(theta) * w2);
    const double phi = a * M_PI / 180.0;
    f.c = std::cos(phi);
    f.s = std::sin(phi);
    f.steep = a > 45 || a < -45;
    return f;
}

constexpr int64_t kNoEnd = INT64_MAX;

// One direction (-1 or +1) of a score: its line pairs are numbered i = 0, 1, ... from the first, and the
// direction ends before the first pair whose walk uses a line up, or past the reach. Every parts-th pair
// from pair part on is walked until one of them ends the direction; answers the number of that pair, or
// kNoEnd. Without a list, the pairs' squares are added to *score in turn (parts 1: the whole direction, as
// one walk adds it); with one, they are kept there in order. With more parts, the parts together walk
// every pair before the direction's end, so their squares, taken in pair order up to the smallest end any
// part found, are the whole direction's.
int64_t WalkDirection(const PixelPlane& p, const AlongTable& along, const AngleFrame& f, int32_t direction,
                      int part, int parts, std::vector<double>* squares, double* score,
                      const RowsWithInk* ink) {
    const int32_t l = std::min(4, std::max(1, p.resolution / 100));
    // A line that lies wholly outside the picture adds nothing; past this distance every line does, so
    // the search stops there even at angles whose lines never raise the end.
    const int64_t reach = int64_t(p.width) + p.height + 2 * kAlongStep;
    const int64_t first = direction < 0 ? int64_t(f.u0) - 4 : int64_t(f.u0);
    WalkHints hints;
    hints.ink = ink;
    bool end = false;
    for (int64_t i = part;; i += parts) {
        const int64_t u = first + direction * i * l;
        if (std::abs(u - f.u0) > reach) {
            return kNoEnd;
        }
        const double a = LineSum(p, along, int32_t(u), &end, f.steep, &hints);
        const double b = LineSum(p, along, int32_t(u) + 1, &end, f.steep, &hints);
        if (end) {
            return i;
        }
        if (squares != nullptr) {
            squares->push_back((a - b) * (a - b));
        } else {
            *score += (a - b) * (a - b);
        }
    }
}

// The whole score of one angle on this thread: both directions, every square added in turn.
double WalkAngle(const PixelPlane& p, const AlongTable& along, const AngleFrame& f,
                 const RowsWithInk* ink = nullptr) {
    double score = 0;
    for (int32_t direction : {-1, 1}) {
        WalkDirection(p, along, f, direction, 0, 1, nullptr, &score, ink);
    }
    return score;
}

// The parts of one direction of an angle, put together: their squares added to *score in pair order, as
// one walk adds them.
void JoinParts(const std::vector<std::vector<double>>& squares, const std::vector<int64_t>& ends, size_t from,
               int parts, double* score) {
    int64_t end = kNoEnd;
    for (int k = 0; k < parts; ++k) {
        end = std::min(end, ends[from + size_t(k)]);
    }
    for (int64_t i = 0; i < end; ++i) {
        const std::vector<double>& part = squares[from + size_t(i % parts)];
        const size_t index = size_t(i / parts);
        if (index >= part.size()) {
            break;  // past the reach: no part walked further
        }
        *score += part[index];
    }
}

// The scores of the angles, the cached ones from the cache (read only here). The others are measured on
// the column threads, each into places of its own: an angle a job while there are at least as many
// angles as threads; else each angle's two directions are cut into interleaved parts, which keep their
// squares, then added in pair order. Either way every score is the very double one walk gives.
std::vector<double> ScoresOfAngles(const PixelPlane& p, const std::vector<double>& angles,
                                   const double* cache, int levels) {
    std::vector<double> scores(angles.size(), 0.0);
    std::vector<size_t> measured;
    for (size_t i = 0; i < angles.size(); ++i) {
        const int slot = SlotOf(angles[i]);
        const double cached = slot >= 0 ? cache[slot] : -1.0;
        if (cached != -1.0) {
            scores[i] = cached;
        } else {
            measured.push_back(i);
        }
    }
    if (measured.empty() || BitsOfLevels(levels) != p.bits || p.rows == nullptr) {
        return scores;  // an unreadable picture scores 0 at every angle
    }
    std::vector<AngleFrame> frames;
    for (size_t i : measured) {
        frames.push_back(FrameOfAngle(p, angles[i]));
    }
    const RowsWithInk ink(p);
    const int threads = ColumnSlices_Threads();
    if (int(measured.size()) >= threads) {
        // Each angle's table is made by the thread that walks the angle. Angles cost unlike amounts, so
        // each thread takes the next angle not yet taken until none is left, rather than a fixed share.
        std::atomic<size_t> next{0};
        ColumnSlices_Run(int32_t(threads), 1, [&](int, int32_t, int32_t) {
            for (size_t k = next++; k < measured.size(); k = next++) {
                const AngleFrame& f = frames[k];
                scores[measured[k]] = WalkAngle(p, AlongTable(f.c, f.s, f.t0, ReachOf(p, f.t0)), f, &ink);
            }
        });
        return scores;
    }
    std::vector<AlongTable> alongs;
    for (const AngleFrame& f : frames) {
        alongs.emplace_back(f.c, f.s, f.t0, ReachOf(p, f.t0));
    }
    const int directions = 2 * int(measured.size());
    const int parts = std::max(1, (threads + directions - 1) / directions);
    const size_t jobs = size_t(directions) * size_t(parts);
    std::vector<std::vector<double>> squares(jobs);
    std::vector<int64_t> ends(jobs, kNoEnd);
    // Job j: angle j / (2 * parts), direction -1 then +1, part j % parts.
    ColumnSlices_Run(int32_t(jobs), 1, [&](int, int32_t begin, int32_t end) {
        for (int32_t j = begin; j < end; ++j) {
            const size_t angle = size_t(j) / size_t(2 * parts);
            const int32_t direction = (size_t(j) / size_t(parts)) % 2 == 0 ? -1 : 1;
            ends[size_t(j)] = WalkDirection(p, alongs[angle], frames[angle], direction, j % parts, parts,
                                            &squares[size_t(j)], nullptr, &ink);
        }
    });
    for (size_t k = 0; k < measured.size(); ++k) {
        const size_t from = k * size_t(2 * parts);
        double score = 0;
        JoinParts(squares, ends, from, parts, &score);
        JoinParts(squares, ends, from + size_t(parts), parts, &score);
        scores[measured[k]] = score;
    }
    return scores;
}

}  // namespace

double Pixels_SkewLineSum(const PixelPlane& p, double c, double s, int32_t u, bool* end, int32_t t0,
                          bool steep, int levels) {
    if (BitsOfLevels(levels) != p.bits || p.rows == nullptr) {
        *end = true;
        return 0;
    }
    WalkHints hints;
    return LineSum(p, AlongTable(c, s, t0, 0), u, end, steep, &hints);
}

double Pixels_SkewScore(const PixelPlane& p, double c, double s, int32_t t0, int32_t u0, bool steep,
                        int levels) {
    if (BitsOfLevels(levels) != p.bits || p.rows == nullptr) {
        return 0;
    }
    AngleFrame f;
    f.c = c;
    f.s = s;
    f.t0 = t0;
    f.u0 = u0;
    f.steep = steep;
    return WalkAngle(p, AlongTable(c, s, t0, ReachOf(p, t0)), f);
}

double Pixels_SkewBestAngle(const PixelPlane& p, double centre, double halfRange, double step, double* cache,
                            int levels) {
    if (centre + halfRange < centre - halfRange) {
        const int zero = SlotOf(0.0);
        cache[zero] = -1.0;
        return 0;
    }
    // The angles' scores depend on nothing but the picture and the cache (read only here); they are taken
    // in the angles' order.
    std::vector<double> angles;
    for (double a = centre - halfRange; a <= centre + halfRange && step > 0; a += step) {
        angles.push_back(a);
    }
    const std::vector<double> scores = ScoresOfAngles(p, angles, cache, levels);
    double best = -1.0;
    double bestAngle = 0.0;
    for (size_t i = 0; i < angles.size(); ++i) {
        const double a = angles[i];
        const double score = scores[i];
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

namespace {

// The coarse search 8 degrees either side of centre, then the three finer ones about its best angle.
double BestAngleAbout(const PixelPlane& p, double centre, double* cache, int levels) {
    double a = Pixels_SkewBestAngle(p, centre, 8.0, 0.4, cache, levels);
    for (int bar : {14, 29, 43, 57}) {
        Prep_Bar(bar);
    }
    a = Pixels_SkewBestAngle(p, a, 0.2, 0.2, cache, levels);
    Prep_Bar(71);
    a = Pixels_SkewBestAngle(p, a, 0.1, 0.1, cache, levels);
    Prep_Bar(86);
    a = Pixels_SkewBestAngle(p, a, 0.05, 0.05, cache, levels);
    Prep_Bar(100);
    return a;
}

double CachedScore(const double* cache, double angle) {
    const int slot = SlotOf(angle);
    return slot >= 0 ? cache[size_t(slot)] : -1.0;
}

// The side test counts long dark runs across the rows and down the columns. On a page skewed by four
// degrees or more the stave lines break into steps shorter than the runs it counts, and a few stems and
// bar lines can then take an upright page for one on its side (or the other way round): turned by a right
// angle, its stave lines would stand upright and no stave could be found. Unless the runs show the page
// plainly upright, the test is made again on the page turned level by its skew as measured upright. A page
// that is level already keeps the first answer. The searches made on the way are kept in found (only a
// search's best angle goes into the cache, so the search that follows would make them again).
struct AnglesFound {
    double level = std::nan("");    // the best angle about 0 degrees, when searched
    double upright = std::nan("");  // about 90
};

bool LiesOnSideOnceLevel(const PixelPlane& p, const SideTest& side, int threshold, double* cache, int levels,
                         AnglesFound* found) {
    if (p.bits != 1 || p.rows == nullptr) {
        return side.onSide;
    }
    Prep_ShowStep("MGS_calcskew");
    Prep_Bar(0);
    const double measured = BestAngleAbout(p, 0.0, cache, levels);
    found->level = measured;
    const double level = Skew_ApplyDeadZone(measured);
    if (level == 0.0) {
        return side.onSide;
    }
    const RotationFrame frame = FrameFor(level, p.width, p.height);
    PixelPlane turned;
    turned.width = frame.newWidth;
    turned.height = frame.newHeight;
    turned.stride = (frame.newWidth + 7) / 8 + 8;
    turned.bits = 1;
    turned.resolution = p.resolution;
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(size_t(turned.stride) * size_t(std::max(turned.height, 1)), 0);
    } catch (const std::bad_alloc&) {
        return side.onSide;  // no memory to check with: the first answer stands
    }
    turned.rows = bytes.data();
    RotateBits(p, turned, frame);
    const bool onSideOnceLevel = Pixels_IsOnSide(turned, 2, threshold, false);
    if (onSideOnceLevel == side.onSide) {
        return onSideOnceLevel;
    }
    // The two tests disagree. The angle about level of a page that lies on its side lines up its stems
    // and beams at best, and turned by it, the page's upright stave lines break into steps as short as an
    // upright page's skewed ones do: a page on its side with a stave or two was taken for upright there,
    // and no stave was found. The lines that matter score highest: a page lies on its side when the best
    // angle about a right angle scores higher than the best about level.
    const double upright = BestAngleAbout(p, 90.0, cache, levels);
    found->upright = upright;
    return CachedScore(cache, upright) > CachedScore(cache, measured);
}

}  // namespace

double Image_MeasureSkew(int levels, int threshold, bool* onSideOut) {
    PixelPlane p;
    Plane_OfArea(&LoadedImage, ShownPageImage.resolution, &p);
    std::vector<double> cache(kSkewCacheSlots, -1.0);
    const SideTest side = Pixels_SideTest(p, levels, threshold, false);
    AnglesFound found;
    const bool onSide = side.plainlyUpright
                            ? side.onSide
                            : LiesOnSideOnceLevel(p, side, threshold, cache.data(), levels, &found);
    Prep_ShowStep("MGS_calcskew");
    Prep_Bar(0);
    const double known = onSide ? found.upright : found.level;
    const double a = std::isnan(known) ? BestAngleAbout(p, onSide ? 90.0 : 0.0, cache.data(), levels) : known;
    if (onSideOut != nullptr) {
        *onSideOut = onSide;
    }
    // A page with nothing to line up (a blank one) scores the same at every angle, and the search keeps
    // the first angle it tried: an angle that scores no better than leaving the page as it is, is not
    // worth turning the page for. Nor is one that scores no higher than an angle the dead zone takes for
    // level. The lines of a score are sampled some rows apart, so that on a page that lies level the edges
    // of its lines can all fall between the sampled rows (a page enlarged to twice its resolution, every
    // row doubled, is one): level scores next to nothing there, the angles a step beside it most of all,
    // and the coarse search, whose steps pass over so narrow a peak, found a turn of several degrees.
    if (Skew_ApplyDeadZone(a) != 0.0) {
        const std::vector<double> level = ScoresOfAngles(p, kLevelAngles, cache.data(), levels);
        if (!(CachedScore(cache.data(), a) > *std::max_element(level.begin(), level.end()))) {
            return 0.0;
        }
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
