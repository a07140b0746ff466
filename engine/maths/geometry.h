// Integer plane geometry on points, segments and boxes. A point is two int32 coordinates and a segment two
// points; both coordinates are treated alike, so the routines serve (x, y) and (row, column) points.
#pragma once

#include <cstdint>

struct GeomPoint {
    int32_t v[2];
};
struct GeomSegment {
    GeomPoint a;
    GeomPoint b;
};
struct EngineBox {
    int32_t left, top, right, bottom;
};

// The distance rounded to the nearest integer.
int32_t Geom_Distance(const GeomPoint* a, const GeomPoint* b);
// Where p projects onto the line of s, in 1/1024 of s (0 at its first end, 1,024 at its second);
// 2,147,483,647 for a segment of no length.
int32_t Geom_ProjParam(const GeomPoint* p, const GeomSegment* s);
// The perpendicular distance of p from the line of s, signed by the side.
int32_t Geom_SignedDistance(const GeomPoint* p, const GeomSegment* s);
bool Geom_SameDirection(const GeomSegment* s, const GeomSegment* t);
bool Geom_SegmentNear(const GeomSegment* s, const GeomSegment* t, int32_t minDistance, int32_t maxDistance);
EngineBox Geom_RectUnion(EngineBox a, EngineBox b);
