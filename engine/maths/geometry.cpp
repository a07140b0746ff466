// Plane geometry in integers. Products of coordinates are taken in 128 bits, so that any int32 input
// gives the exact rounded answer.
#include "engine/maths/geometry.h"

#include <algorithm>
#include <climits>

#include "engine/engine_fatal.h"
#include "engine/maths/integer_maths.h"

namespace {

using Wide = __int128;

// Clamps to the int32 range before the cast, so an oversized result sticks at the nearest limit
// instead of wrapping.
int32_t Saturate(Wide v) {
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

// a / b rounded half away from zero, b > 0.
Wide RoundDivide(Wide a, Wide b) {
    // Division truncates towards zero, so half of b is added to the magnitude and the sign put
    // back afterwards: -7 / 2 becomes -((7 + 1) / 2) = -4.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

}  // namespace

int32_t Geom_Distance(const GeomPoint* a, const GeomPoint* b) {
    EngineCheckPointer(a);
    EngineCheckPointer(b);
    const int64_t d0 = int64_t{a->v[0]} - b->v[0];
    const int64_t d1 = int64_t{a->v[1]} - b->v[1];
    // Imath_Hypot takes int32 differences, but two int32 coordinates can lie almost 2^32 apart,
    // hence this test on the 64-bit values.
    if (d0 >= INT32_MIN && d0 <= INT32_MAX && d1 >= INT32_MIN && d1 <= INT32_MAX) {
        return Imath_Hypot(static_cast<int32_t>(d0), static_cast<int32_t>(d1));
    }
    // Differences beyond the int range: the plain rounded root.
    const long double root =
        __builtin_sqrtl(static_cast<long double>(d0) * d0 + static_cast<long double>(d1) * d1);
    return Saturate(static_cast<Wide>(root + 0.5L));
}

int32_t Geom_ProjParam(const GeomPoint* p, const GeomSegment* s) {
    EngineCheckPointer(p);
    EngineCheckPointer(s);
    const Wide b0 = Wide{s->b.v[0]} - s->a.v[0];
    const Wide b1 = Wide{s->b.v[1]} - s->a.v[1];
    const Wide length2 = b0 * b0 + b1 * b1;
    // A segment of no length has no direction to project on and would divide by zero below.
    if (length2 == 0) {
        return INT32_MAX;
    }
    const Wide dot = (Wide{p->v[0]} - s->a.v[0]) * b0 + (Wide{p->v[1]} - s->a.v[1]) * b1;
    // The result is not held to 0..1,024: it is negative before the first end and larger beyond
    // the second. For s from (0,0) to (10,0) and p = (5,3), dot is 50 and length2 is 100, which
    // gives 512.
    return Saturate(RoundDivide(dot * 1024, length2));
}

int32_t Geom_SignedDistance(const GeomPoint* p, const GeomSegment* s) {
    EngineCheckPointer(p);
    EngineCheckPointer(s);
    const int32_t length = Geom_Distance(&s->a, &s->b);
    // Without a line there is no side, so the answer is the plain distance to the point and never
    // negative. This return also keeps zero out of the division below.
    if (length == 0) {
        return Geom_Distance(p, &s->a);
    }
    // The cross product is the length times the perpendicular distance. For s from (0,0) to
    // (10,0), p = (5,3) gives 30 / 10 = 3 and p = (5,-3) gives -3.
    const Wide cross = (Wide{s->a.v[0]} - s->b.v[0]) * (Wide{s->a.v[1]} - p->v[1]) -
                       (Wide{s->a.v[1]} - s->b.v[1]) * (Wide{s->a.v[0]} - p->v[0]);
    return Saturate(RoundDivide(cross, length));
}

bool Geom_SameDirection(const GeomSegment* s, const GeomSegment* t) {
    EngineCheckPointer(s);
    EngineCheckPointer(t);
    const Wide dot = (Wide{s->b.v[0]} - s->a.v[0]) * (Wide{t->b.v[0]} - t->a.v[0]) +
                     (Wide{s->b.v[1]} - s->a.v[1]) * (Wide{t->b.v[1]} - t->a.v[1]);
    // Strictly positive, so perpendicular segments and those of no length do not count as sharing
    // a direction.
    return dot > 0;
}

// The test is not symmetric: s is measured against the line of t, so exchanging the two can change
// the answer.
bool Geom_SegmentNear(const GeomSegment* s, const GeomSegment* t, int32_t minDistance, int32_t maxDistance) {
    if (!Geom_SameDirection(s, t)) {
        return false;
    }
    const GeomPoint middle = {{static_cast<int32_t>((int64_t{s->a.v[0]} + s->b.v[0]) / 2),
                               static_cast<int32_t>((int64_t{s->a.v[1]} + s->b.v[1]) / 2)}};
    const int32_t first = Geom_ProjParam(&s->a, t);
    const int32_t second = Geom_ProjParam(&s->b, t);
    const int32_t centre = Geom_ProjParam(&middle, t);
    // Either s reaches across the middle of t, or the middle of s falls within t. The shared
    // direction puts s's first end before its second along t, so one order of comparison is
    // enough.
    const bool over = (first <= 512 && second >= 512) || (centre >= 0 && centre <= 1024);
    if (!over) {
        return false;
    }
    const int32_t d1 = Geom_SignedDistance(&s->a, t);
    const int32_t d2 = Geom_SignedDistance(&s->b, t);
    // Both ends must lie in the band, and the distances are signed: a band of positive limits
    // accepts one side of t only.
    return d1 >= minDistance && d1 <= maxDistance && d2 >= minDistance && d2 <= maxDistance;
}

EngineBox Geom_RectUnion(EngineBox a, EngineBox b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}
