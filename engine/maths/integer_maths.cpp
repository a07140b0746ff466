// Integer maths of the engine. The tables hold rounded samples of exp, ln, atan and sin; the routines read
// one pair of entries and interpolate. Intermediate products are taken in 64 bits, so that arguments
// near the ends of the int range give the exact answer instead of an overflow.
#include "engine/maths/integer_maths.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/engine_fatal.h"

namespace {

constexpr int32_t kPi1024 = 3217;           // pi in 1/1024 radian
constexpr int32_t kSqrtLimit = 2147395600;  // 46,340 squared
constexpr uint32_t kExpLimit = 15263167;    // e^(-a / 2^20) falls below half a unit beyond this
// A quarter of the 2^20 units in a turn.
constexpr int32_t kQuarterTurn = 262144;

// Each table includes both ends of its range, so that a routine reading entries i and i + 1 still
// finds the second one at the last step.
struct Tables {
    bool built = false;
    int32_t exponential[513];
    int32_t logarithm[257];
    int32_t arctangent[1025];
    int32_t arctangentDegrees[1025];
    int32_t quarterSine[1025];
    int32_t radianSine[1610];
};
Tables g_tables;

int32_t RoundHalfAway(double v) {
    return static_cast<int32_t>(v >= 0 ? v + 0.5 : v - 0.5);
}

// Builds the tables on the first read if Imath_InitTables has not run by then.
const Tables& T() {
    if (!g_tables.built) {
        Imath_InitTables();
    }
    return g_tables;
}

uint32_t FloorSqrt(uint64_t a) {
    // A double holds 53 bits, so the estimate for a large value can miss by a little; the two
    // loops move it to the exact floor.
    uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(a)));
    while (root * root > a) {
        --root;
    }
    while ((root + 1) * (root + 1) <= a) {
        ++root;
    }
    return static_cast<uint32_t>(root);
}

// Rounded square root of a 64-bit value: n for n^2 <= a <= n^2 + n, else n + 1.
int64_t RoundSqrt(uint64_t a) {
    const uint64_t n = FloorSqrt(a);
    // n^2 + n is the last integer below (n + 1/2)^2. For 6, n = 2 and the answer stays 2; for 7 it
    // becomes 3.
    return static_cast<int64_t>(a > n * n + n ? n + 1 : n);
}

// Reduces the direction to a ratio between 0 and 1, looks its angle up and adds the quadrant back.
// In the table's units halfTurn acts as a right angle and fullTurns as the whole circle.
int32_t Atan2With(int32_t y, int32_t x, const int32_t* table, int32_t halfTurn, int32_t fullTurns,
                  bool halve) {
    const bool s = y < 0;
    // A direction below the axis is turned by half a circle, so only the upper half needs
    // handling; d remembers the turn.
    const int64_t xx = s ? -int64_t{x} : int64_t{x};
    const int64_t ay = std::llabs(int64_t{y});
    int64_t p, q;
    int d;
    if (xx >= 0) {
        p = ay;
        q = xx;
        d = s ? 4 : 0;
    } else {
        p = -xx;
        q = ay;
        d = s ? 6 : 2;
    }
    const int64_t hi = p > q ? p : q;
    const int64_t lo = p > q ? q : p;
    if (hi == 0) {
        return 0;  // the zero vector has no angle
    }
    // The smaller side over the larger never exceeds 1, so the rounded index stays within
    // 0..1,024.
    const int64_t i = (lo * 1024 + hi / 2) / hi;
    const int32_t h = table[i];
    // Past 45 degrees the ratio was taken the other way up, so the table angle is subtracted from
    // the right angle.
    const int64_t t = p <= q ? h : halfTurn - h;
    int64_t w = int64_t{d / 2} * halfTurn;
    // Brings the lower half to negative angles: in 1/100 degree, (y, x) = (-1, -1) gives 18,000 -
    // 36,000 + 4,500 = -13,500.
    if (d >= 4) {
        w -= fullTurns;
    }
    return static_cast<int32_t>(halve ? (w + t) / 2 : w + t);
}

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

}  // namespace

int Imath_InitTables() {
    Tables& t = g_tables;
    for (int k = 0; k <= 256; ++k) {
        // ln(1 + k/256) times 2^22.
        t.logarithm[k] = RoundHalfAway(std::log((k + 256) / 256.0) * 4194304.0);
    }
    for (int k = 0; k <= 512; ++k) {
        // 2^(-k/512) times 2^22, falling from 1 to one half.
        t.exponential[k] = RoundHalfAway(std::pow(2.0, -k / 512.0) * 4194304.0);
    }
    for (int k = 0; k <= 1024; ++k) {
        // In 1/2048 radian, twice as fine as the angle Imath_Atan2 returns.
        t.arctangent[k] = RoundHalfAway(std::atan(k / 1024.0) * 2048.0);
    }
    for (int k = 0; k <= 1024; ++k) {
        t.arctangentDegrees[k] = RoundHalfAway(std::atan(k / 1024.0) * 5729.578);
    }
    for (int k = 0; k <= 1024; ++k) {
        t.quarterSine[k] = RoundHalfAway(std::sin(k * M_PI / 2048.0) * 1048576.0);
    }
    // Entry 1,609 lies just past a quarter turn (about 1,608.5 steps), giving the last
    // interpolation its second entry.
    for (int k = 0; k <= 1609; ++k) {
        t.radianSine[k] = RoundHalfAway(std::sin(k / 1024.0) * 1.0000000596046448 * 2097152.0);
    }
    // Set last, once every table is filled, because T() goes by this flag.
    t.built = true;
    return 0;
}

int32_t Imath_Clamp(int32_t lo, int32_t* v, int32_t hi) {
    EngineCheckPointer(v);
    // Crossed limits stop the engine before *v is touched.
    if (hi < lo) {
        EngineStop(kEngineTagBadArgument);
    }
    if (*v < lo) {
        *v = lo;
    } else if (*v > hi) {
        *v = hi;
    }
    return *v;
}

int32_t Imath_DivRound(int32_t a, int32_t b) {
    if (b == 0) {
        EngineStop(kEngineTagBadArgument);
    }
    // Magnitudes are divided and the sign restored, so halves round away from zero: -7 / 2 gives
    // -4. INT32_MIN / -1 does not fit and saturates to INT32_MAX.
    const int64_t na = std::llabs(int64_t{a});
    const int64_t nb = std::llabs(int64_t{b});
    const int64_t q = (na + nb / 2) / nb;
    return Saturate((a < 0) != (b < 0) ? -q : q);
}

void Imath_RaiseTo(int32_t a, int32_t* v) {
    EngineCheckPointer(v);
    if (*v < a) {
        *v = a;
    }
}

void Imath_LowerTo(int32_t* v, int32_t a) {
    EngineCheckPointer(v);
    if (*v > a) {
        *v = a;
    }
}

int32_t Imath_Sqrt(int32_t a) {
    if (a <= 0) {
        return 0;
    }
    // Larger arguments all answer 46,340, which is therefore the greatest result.
    if (a > kSqrtLimit) {
        return 46340;
    }
    return static_cast<int32_t>(RoundSqrt(static_cast<uint64_t>(a)));
}

int32_t Imath_Hypot(int32_t dx, int32_t dy) {
    const uint64_t ax = static_cast<uint64_t>(std::llabs(int64_t{dx}));
    const uint64_t ay = static_cast<uint64_t>(std::llabs(int64_t{dy}));
    // Each square is at most 2^62, so the sum fits in 64 unsigned bits.
    const uint64_t sum = ax * ax + ay * ay;
    if (sum < (uint64_t{1} << 31)) {
        return Imath_Sqrt(static_cast<int32_t>(sum));
    }
    // Two differences of INT32_MIN give a root of about 3,037,000,500, which saturates.
    return Saturate(RoundSqrt(sum));
}

int32_t Imath_Atan2(int32_t y, int32_t x) {
    // The table counts in 1/2048 radian, where kPi1024 is a right angle; the final halving returns
    // to 1/1024 radian.
    return Atan2With(y, x, T().arctangent, kPi1024, 4 * kPi1024, true);
}

int32_t Imath_Atan2Deg(int32_t y, int32_t x) {
    return Atan2With(y, x, T().arctangentDegrees, 9000, 36000, false);
}

// Answers ln(x / 2^20) in Q20, so x = 2^20 gives 0. Shifting x until its top bit is set, with n
// counting the shifts, leaves a mantissa in [1, 2) for the table.
int32_t Imath_Log(uint32_t x) {
    if (x == 0) {
        return INT32_MIN;  // ln 0 has no value; the most negative one stands for it
    }
    int n = 0;
    if (x < 65536u) {
        x <<= 16;
        n += 16;
    }
    if (x < (1u << 24)) {
        x <<= 8;
        n += 8;
    }
    if (x < (1u << 28)) {
        x <<= 4;
        n += 4;
    }
    if (x < (1u << 30)) {
        x <<= 2;
        n += 2;
    }
    if ((x & 0x80000000u) == 0) {
        x <<= 1;
        n += 1;
    }
    // With the top bit set, x >> 23 lies in 256..511, so i is 0..255; the next nine bits are the
    // weight f.
    const int i = static_cast<int>(x >> 23) - 256;
    const int64_t f = (x >> 14) & 511;
    const int32_t* table = T().logarithm;
    const int64_t v = ((512 - f) * table[i] + f * table[i + 1] + 256) / 512;
    // 2,907,270 is ln 2 times 2^22. The last constant is eleven times that, since 2^20 needs
    // eleven shifts, plus 2 to round the shift from Q22 to Q20.
    return static_cast<int32_t>((v - int64_t{2907270} * n + 31979972) >> 2);
}

// Gives e^(-a / 2^20) in Q20 by way of powers of two: a is multiplied by log2(e), 1,512,775 in
// Q20, and split into whole halvings and a fraction. Exp(0) is 1,048,576.
uint32_t Imath_Exp(uint32_t a) {
    if (a > kExpLimit) {
        return 0;
    }
    const uint64_t big = a > 1512775u ? a : 1512775u;
    const uint64_t small = a > 1512775u ? 1512775u : a;
    // Multiplies byte by byte over the smaller factor, which fits in 24 bits; t is the product
    // divided by 2^16, and the next step takes off four more bits.
    const uint64_t t = ((big * (small & 255) + 32768) >> 16) + ((big * ((small >> 8) & 255) + 128) >> 8) +
                       big * ((small >> 16) & 255);
    const uint64_t u = (t + 8) >> 4;
    // o counts the whole halvings and r is the rest. For a = 2^20, u is 1,512,775, so o = 1 and r
    // = 464,199.
    const uint64_t o = u >> 20;
    const uint64_t r = u - (o << 20);
    const uint64_t k = r >> 11;
    const uint64_t f = (r >> 2) & 511;
    const int32_t* table = T().exponential;
    const uint64_t v = (512 - f) * static_cast<uint64_t>(table[k]) + f * static_cast<uint64_t>(table[k + 1]);
    // Eleven bits bring the weighted Q22 sum down to Q20, and o halves it further. The sum is at
    // most 2^31, so a shift of 32 or more would leave nothing.
    const uint64_t shift = 11 + o;
    return shift >= 32 ? 0 : static_cast<uint32_t>(v >> shift);
}

int32_t Imath_Interpolate(const int32_t* xs, const int32_t* ys, int n, int32_t x) {
    EngineCheckPointer(xs);
    EngineCheckPointer(ys);
    if (n < 1) {
        EngineStop(kEngineTagBadArgument);
    }
    // Outside the table the end values hold, with no extrapolation. These two tests also settle
    // every call with n = 1.
    if (x <= xs[0]) {
        return ys[0];
    }
    if (x >= xs[n - 1]) {
        return ys[n - 1];
    }
    int lo = 0, hi = n - 1;
    // Keeps xs[lo] < x < xs[hi] for an ascending table until the two are neighbours.
    while (hi > lo + 1) {
        const int mid = (lo + hi) / 2;
        if (xs[mid] == x) {
            return ys[mid];
        }
        if (xs[mid] <= x) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const int64_t span = int64_t{xs[hi]} - xs[lo];
    if (span <= 0) {
        EngineStop(kEngineTagBadArgument);  // the table is not ascending
    }
    // The quotient truncates towards zero: between (0, 0) and (10, 5), x = 3 gives 15 / 10 = 1.
    const int64_t v = ((int64_t{xs[hi]} - x) * ys[lo] + (int64_t{x} - xs[lo]) * ys[hi]) / span;
    return Saturate(v);
}

int32_t Imath_SinTurn(int32_t turnAngle) {
    // The low 20 bits are one turn, so masking wraps negative angles and repeated turns alike.
    const uint32_t a = static_cast<uint32_t>(turnAngle) & 0xFFFFFu;
    const uint32_t quadrant = a >> 18;
    uint32_t r = a & 0x3FFFFu;
    // The second and fourth quadrants run back down the same quarter wave. Three quarters of a
    // turn, 786,432, has r = 0, which becomes 262,144 and reads entry 1,024, giving -1,048,576.
    if (quadrant & 1) {
        r = kQuarterTurn - r;
    }
    const int32_t v = T().quarterSine[(r + 128) >> 8];
    return quadrant >= 2 ? -v : v;
}

int32_t Imath_CosTurn(int32_t turnAngle) {
    // Added as unsigned, since the signed sum could overflow; wrapping at 2^32 drops whole turns
    // only.
    return Imath_SinTurn(static_cast<int32_t>(static_cast<uint32_t>(turnAngle) + kQuarterTurn));
}

int32_t Imath_SinRad(int32_t angleQ20) {
    constexpr double kScale = 1048576.0;
    const int64_t twoPi = std::llround(2 * M_PI * kScale);
    const int64_t pi = std::llround(M_PI * kScale);
    int64_t x = angleQ20 % twoPi;
    // The remainder takes the sign of the angle, so negative ones are lifted into [0, 2 pi).
    if (x < 0) {
        x += twoPi;
    }
    bool negative = false;
    if (x >= pi) {
        x -= pi;
        negative = true;
    }
    // The sine is symmetric about a quarter turn, which lets the table stop there.
    if (x > pi / 2) {
        x = pi - x;
    }
    const int64_t i = x >> 10;
    const int64_t f = x & 1023;
    const int32_t* table = T().radianSine;
    // Table scale 2^21 times weights adding up to 2^10, shifted by 11, leaves Q20; the 1,024
    // rounds.
    const int64_t v = ((1024 - f) * table[i] + f * table[i + 1] + 1024) >> 11;
    return static_cast<int32_t>(negative ? -v : v);
}

int32_t Imath_CosRad(int32_t angleQ20) {
    // 4,941,298 is 3 pi / 2 in Q20, and sin(x - 3 pi / 2) equals cos x. The subtraction is done in
    // 64 bits to avoid overflow.
    return Imath_SinRad(Saturate(int64_t{angleQ20} - 4941298));
}

// Here end is the last index looked at, not one past it. The strict comparison keeps the earliest
// of equal values: {3, 7, 7, 2} gives 1.
int Imath_ArgMaxFirst(const int32_t* values, int first, int end) {
    EngineCheckPointer(values);
    int best = first;
    for (int i = first + 1; i <= end; ++i) {
        if (values[i] > values[best]) {
            best = i;
        }
    }
    return best;
}

int Imath_ArgMaxLast(const int32_t* values, int first, int end) {
    EngineCheckPointer(values);
    int best = first;
    for (int i = first + 1; i <= end; ++i) {
        // Equality also moves the choice, so {3, 7, 7, 2} gives 2.
        if (values[i] >= values[best]) {
            best = i;
        }
    }
    return best;
}

int Imath_ArgMaxMiddleBytes(const uint8_t* values, int first, int end, uint8_t* value) {
    EngineCheckPointer(values);
    EngineCheckPointer(value);
    int best = first;
    for (int i = first + 1; i <= end; ++i) {
        if (values[i] > values[best]) {
            best = i;
        }
    }
    int last = best;
    while (last < end && values[last + 1] == values[best]) {
        ++last;
    }
    *value = values[best];
    // An even run has two middles and the lower one is taken.
    return (best + last) / 2;
}

int32_t Imath_PeakSubsample(const int32_t* values, int first, int end) {
    EngineCheckPointer(values);
    const int m = Imath_ArgMaxFirst(values, first, end);
    int last = m;
    while (last < end && values[last + 1] == values[m]) {
        ++last;
    }
    const int b = (m + last) / 2;
    // A peak on the border lacks a neighbour for the parabola, so the whole index is returned.
    if (b <= first || b >= end) {
        return Saturate(int64_t{b} * 1024);
    }
    int64_t l = values[b - 1], c = values[b], r = values[b + 1];
    if (std::llabs(c) >= 2097151) {
        l /= 1024;
        c /= 1024;
        r /= 1024;
    }
    if (l == c && c == r) {
        return Saturate(int64_t{b} * 1024);
    }
    const int64_t g = 2 * c - l - r;
    if (g == 0) {
        return Saturate(int64_t{b} * 1024);
    }
    // The vertex lies (r - l) / (2g) from b, rounded here to the nearest 1/1024. For {4, 8, 6}, g
    // = 6 and delta = 2,054 / 12 = 171, so the peak is 1,195.
    const int64_t delta = ((r - l) * 1024 + (r - l >= 0 ? g : -g)) / (2 * g);
    return Saturate(int64_t{b} * 1024 + delta);
}

// Compacts the array in place, dropping records for which test is true and keeping the order of
// the rest. The caller must use the returned count, as the bytes beyond it are not cleared.
int Imath_RemoveIf(void* records, int count, int recordSize, ImathRecordTest test) {
    EngineCheckCallback(test);
    // Tested before the pointer, so an empty array may come with null records.
    if (count <= 0) {
        return 0;
    }
    EngineCheckPointer(records);
    if (recordSize <= 0) {
        EngineStop(kEngineTagBadArgument);
    }
    auto* bytes = static_cast<uint8_t*>(records);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t* record = bytes + int64_t{i} * recordSize;
        if (!test(record)) {
            if (kept != i) {
                std::memmove(bytes + int64_t{kept} * recordSize, record, static_cast<size_t>(recordSize));
            }
            ++kept;
        }
    }
    return kept;
}

// Keeps a value that is the largest within window entries on both sides and writes 0 elsewhere.
// dst must not overlap src, whose earlier entries are read again.
int Imath_LocalMaxima(int32_t* dst, const int32_t* src, int count, int window) {
    if (dst == nullptr || src == nullptr || count < 1 || window < 1) {
        EngineStop(kEngineTagBadArgument);
    }
    for (int i = 0; i < count; ++i) {
        bool survives = true;
        for (int k = 1; k <= window && survives; ++k) {
            if (i - k >= 0 && src[i - k] > src[i]) {
                survives = false;
            }
            // Equality counts against the earlier entry only, so one of two equal neighbours
            // survives: {5, 5, 1} with window 1 gives {0, 5, 0}.
            if (i + k < count && src[i + k] >= src[i]) {
                survives = false;
            }
        }
        dst[i] = survives ? src[i] : 0;
    }
    return count;
}

int32_t Imath_Gcd(int32_t a, int32_t b) {
    if (a < 0 || b < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    // If a is smaller than b, the first round merely swaps them. With one operand zero the other
    // is the answer, and two zeros give 0.
    while (b != 0) {
        const int32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

int32_t Imath_Lcm(int32_t a, int32_t b) {
    // Signs are dropped in 64 bits because the magnitude of INT32_MIN does not fit in an int32.
    const int64_t na = std::llabs(int64_t{a});
    const int64_t nb = std::llabs(int64_t{b});
    if (na == 0 || nb == 0) {
        return 0;
    }
    int64_t x = na, y = nb;
    while (y != 0) {
        const int64_t r = x % y;
        x = y;
        y = r;
    }
    // Dividing before multiplying keeps the product within 64 bits; 4 and 6 give 6 * (4 / 2) = 12.
    const int64_t lcm = nb * (na / x);
    if (lcm > INT32_MAX) {
        EngineStop(kEngineTagBadArgument);
    }
    return static_cast<int32_t>(lcm);
}
