// The curve tracer of the slur, tie and hairpin stage: from one ink pixel it follows the stroke column by
// column to one side, splitting into at most eight branches where the ink forks, and records a point of
// the stroke's middle every fourth column. The visited map keeps later start points off traced ink.
#pragma once

#include <cstdint>
#include <vector>

#include "score/staves/stave_records.h"

constexpr int kTraceBranches = 8;
constexpr int kTracePoints = 500;
// A run this many steps high for this many columns in a row is a stem or a bar line, not a curve.
constexpr int kTallRunSteps = 5;
constexpr int kTallRunColumns = 4;
// Points every this many columns (of s pixels each).
constexpr int kPointColumns = 4;

struct TraceBranch {
    int32_t count = 0;         // points
    int32_t offLineCount = 0;  // points up to the last one that touched no stave line
    int32_t y[kTracePoints] = {};
    uint8_t tall[kTracePoints] = {};
    uint8_t onLine[kTracePoints] = {};
};

// One side of one start point: its branches, all starting at startX.
struct TraceRecord {
    int32_t startX = 0;
    int32_t branchCount = 0;
    TraceBranch branches[kTraceBranches];
};

// One bit a pixel for the rows firstRow .. lastRow of the stave being scanned.
class VisitedMap {
public:
    // False when the map cannot be had (the rows are then all unvisited).
    bool Allocate(int32_t width, int32_t firstRow, int32_t lastRow);
    bool Visited_Test(int32_t x, int32_t row) const;
    void Visited_Set(int32_t x, int32_t row);

private:
    std::vector<uint8_t> bits_;
    int32_t width_ = 0;
    int32_t rowBytes_ = 0;
    int32_t firstRow_ = 0;
    int32_t rows_ = 0;
};

// The one-bit page (bit x & 7 of byte x / 8, 1 ink), the stave whose lines the tracer tells apart from
// curves, and the rows it may use.
struct TraceContext {
    const uint8_t* image = nullptr;
    int32_t rowBytes = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    const StaveRecord* staves = nullptr;
    int32_t stave = 0;
    int32_t firstRow = 0;  // the stave's scanned rows
    int32_t lastRow = 0;
    int32_t bandTop = 0;  // the stave's band
    int32_t bandBottom = 0;
    VisitedMap* visited = nullptr;
    TraceRecord* out = nullptr;
    mutable uint64_t pixelTests = 0;  // the pixels TraceInk tested, the measure of a trace's work
};

// Traces from the ink pixel (x, y) to the left (step < 0) or right into context.out; |step| is s.
void TraceStart(TraceContext& context, int32_t x, int32_t y, int32_t step, int32_t slope);

bool TraceInk(const TraceContext& context, int32_t x, int32_t y);
