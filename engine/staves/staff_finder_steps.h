// What the staff finder's steps share among themselves: the page values beside the table, stave records
// being made and deleted, ink tests on the engine page image, the line cost of a column, line drawing
// helpers, the straightening, scoring and the search for the stave and line that hold a point.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "engine/page/one_bit_page_image.h"
#include "engine/page/vertical_segments.h"
#include "engine/staves/staff_finder.h"

struct StaffFinderPage {
    int32_t spread = 0;            // page thickness spread, at least 512 once measured
    int32_t runSlope = 0;          // 1/1024 pixel per column, from the staff-line fragments
    int32_t fiveLineEstimate = 0;  // page spacing estimate once the five- and six-line staves are found
    // Index of the vertical runs by column: runs of column x are [columnStart[x], columnStart[x + 1]).
    int32_t* columnStart = nullptr;
    int32_t indexedWidth = -1;
    const VertSeg* indexedTable = nullptr;
    int32_t indexedCount = -1;
};
StaffFinderPage& Findstav_PageValues();

// A stave record of the table, index tested.
EngineStave& Findstav_Stave(int stave);
// Appends a cleared stave with two page-width arrays for each of its lines (lines -1, runs 0), the arrays
// of the lines beyond its count null; null when the table holds its 389 staves.
EngineStave* Findstav_AppendStave(int lines);
// The same with the arrays taken but not yet filled, for a caller that fills many staves' columns on the
// column threads: every column of [0, Findstav_StaveArrayWidth()) must be cleared before anything reads it.
EngineStave* Findstav_AppendStaveUncleared(int lines);
// Columns [x0, x1) of a stave's arrays as a new stave has them: lines -1, runs 0.
void Findstav_ClearStaveColumns(EngineStave& stave, int x0, int x1);
// The length of a stave's arrays: the image width, at least 1.
int32_t Findstav_StaveArrayWidth();
void Findstav_FreeStave(EngineStave& stave);
// Deletes a stave: later records move forward and the freed last slot is cleared.
void Findstav_DeleteStave(int stave);

// The engine page image's size (0 when there is none).
int32_t Findstav_ImageWidth();
int32_t Findstav_ImageHeight();
// Ink tests; rows and columns outside the image count as white.
bool Findstav_Ink(int y, int x);
// Any ink in rows [y0, y1] (inclusive) of column x.
bool Findstav_ColumnInk(int x, int y0, int y1);
// Any ink in rows [y0, y1) of columns [x0, x1).
bool Findstav_BoxInk(int y0, int x0, int y1, int x1);

// The cost of n line windows at column x: three rows from each window's first row; more than six lines
// is a fatal stop.
int Findstav_LineCost(int x, const int32_t* windowRows, int n);
// Line cost by line count (rows) and number of lines with no ink in their window (columns).
inline constexpr int kFindstavLineCosts[kStaveMaxLines][kStaveMaxLines + 1] = {
    {15, 200, 0, 0, 0, 0, 0},     {15, 58, 225, 0, 0, 0, 0},     {15, 38, 99, 250, 0, 0, 0},
    {15, 31, 64, 133, 275, 0, 0}, {15, 27, 50, 91, 165, 300, 0}, {15, 25, 42, 70, 117, 195, 325},
};
// The same on the page given, n from 1 to kStaveMaxLines unchecked: for loops over many columns, which
// take the page once and test n once.
inline int Findstav_LineCostOn(const EnginePageImage& p, int x, const int32_t* windowRows, int n) {
    if (p.rows == nullptr || x < 0 || x >= p.width) {
        return kFindstavLineCosts[n - 1][n];
    }
    // The column ink test of each window, with the column's bit looked up once.
    const uint32_t* column = p.rows + x / 32;
    const uint32_t bit = 1u << (x % 32);
    const int64_t step = p.wordsPerRow;
    int missing = 0;
    for (int k = 0; k < n; ++k) {
        const int first = windowRows[k];
        bool ink = false;
        if (first >= 0 && first <= p.height - 3) {
            // A window inside the page: its three rows in one test.
            const uint32_t* word = column + first * step;
            ink = ((word[0] | word[step] | word[2 * step]) & bit) != 0;
        } else {
            const int y0 = first > 0 ? first : 0;
            const int y1 = first + 2 < p.height - 1 ? first + 2 : p.height - 1;
            for (int y = y0; y <= y1 && !ink; ++y) {
                ink = (column[int64_t{y} * step] & bit) != 0;
            }
        }
        missing += ink ? 0 : 1;
    }
    return kFindstavLineCosts[n - 1][missing];
}
// The line cost of a stave's lines at x, each window starting at (y - 1024) >> 10.
int Findstav_StaveLineCost(const EngineStave& stave, int x);

// Fills the -1 columns between known values of [from, to) by integer linear interpolation.
void Findstav_Interpolate(int32_t* line, int from, int to);
// Clamps a line y to the image rows.
int32_t Findstav_ClampY(int64_t y);
// The same for loops that clamp many: the last row's y, taken once, and the clamp to it.
int64_t Findstav_LastRowY();
inline int32_t Findstav_ClampYTo(int64_t y, int64_t lastRowY) {
    return static_cast<int32_t>(std::clamp<int64_t>(y, 0, lastRowY));
}
// Extends a stave's lines from the columns known before to the stave's current [left, right) along its
// slope: left of knownLeft from y(knownLeft), right of knownRight - 1 from y(knownRight - 1).
void Findstav_ExtendLines(EngineStave& stave, int knownLeft, int knownRight);

// The cross-sections of n runs that one column's runs (in order down the column) hold at the spacings
// given, each as its n runs, in the order the family search takes them. The search tries only the spacings
// that some run lies near; everySpacing tries each in turn, which must give the same.
std::vector<std::vector<StaveRun>> Findstav_ColumnSections(int x, int n, const std::vector<int>& spacings,
                                                           const std::vector<StaveRun>& runs,
                                                           bool everySpacing);

// A set of n equally spaced runs of one column, the runs in order down the column.
struct CrossSection {
    int32_t lines;
    uint8_t removed;
    int32_t column;
    StaveRun runs[kStaveMaxLines];
};

// The cost of following a chain that ends at last with a section one column on, INT32_MAX when the two
// never chain: below kSectionChainLimit they may.
int32_t Findstav_SectionJoinCost(const CrossSection& last, const CrossSection& next);
inline constexpr int32_t kSectionChainLimit = 3276;
// The chaining of a family's cross-sections (in column order) into next: next[i] is the section that
// follows section i in its chain, -1 for none. A chain ending at a section looks for the next one in the
// next column, its top run starting from 8 rows above the last's to less than 8 below; the cheapest
// joins below the limit come first, a section joined at most once on either side. The merger's queue does it
// for any sections; the column form chains each pair of neighbouring columns on its own, on the column
// threads, and answers false (next then undefined) when two free joins of one cost share a section, which
// only the queue's order decides.
void Findstav_ChainSectionsByMerger(std::span<CrossSection> sections, std::vector<int32_t>& next);
bool Findstav_ChainSectionsByColumns(std::span<const CrossSection> sections, std::vector<int32_t>& next);

// The chains of vertical runs that the line estimate measures, as links: for every run of the vertical
// segment table the run of the next column that follows it in its chain, -1 for none. A run and one of the
// next column are joined when their tops and ends differ by less than 4 in all, the closest pairs first
// (of equal ones, the upper run of the left column first, then the upper of the right), and no run is
// joined twice on either side. The columns are paired on several threads; the links never depend on
// their number.
std::vector<int32_t> Findstav_RunLinks();

// The spacing step of stave building and refinement for the staves of n lines.
void Findstav_ComputeSpacings(int lines);
// The same for one stave: a stave of several lines measures its own, a one-line stave takes the one given.
void Findstav_ComputeSpacing(EngineStave& stave, int32_t oneLineSpacing);
// The spacing of one-line staves: the mean of the staves of more lines, with a weight of one at 20 pixels.
int32_t Findstav_OneLineSpacing();
// Straightening with a fitted centre line; flag 0 extends the ends first, flag 1 does not.
void Findstav_Straighten(EngineStave& stave, int flag, double factor);
// A stave whose lines bend more than the refinement follows (a page curled towards the binding), so that
// its lines miss their own ink in many columns: each line takes, column by column, the thin run nearest
// to it within a quarter of the spacing, and is redrawn through those and straightened with little
// smoothing, a few times over.
void Findstav_FollowBends(EngineStave& stave);
// Straightens every stave of n lines as Findstav_Straighten does, the staves shared among the column
// threads (each writes only itself).
void Findstav_StraightenFamily(int n, int flag, double factor);
// Calls work(index, stave) for every stave of the list on the column threads, the staves handed out one
// at a time; for work that reads the page and writes only its own stave.
void Findstav_ForEachStave(const std::vector<EngineStave*>& staves,
                           const std::function<void(int, EngineStave&)>& work);

// Sort, score and clean the table.
void Findstav_SortAndClean();
void Findstav_ScoreStave(EngineStave& stave);
// Whether a stave of one line bows away from the straight line between its ends as a slur does.
bool Findstav_BowsLikeACurve(const EngineStave& stave);
// The stave and line that hold a point (y in 1/1024 pixel) at column x; the table must not be empty.
struct StaveLineHit {
    int32_t stave;
    int32_t line;
};
StaveLineHit Findstav_LineHolding(int x, int64_t y);
// The same for many points of one column at a time: the staves' bands and lines at the column are taken
// once (the vertical runs come column by column).
class ColumnLines {
public:
    void At(int x);
    StaveLineHit Holding(int64_t y) const;
    int64_t LineY(const StaveLineHit& hit) const { return lines_[hit.stave * kStaveMaxLines + hit.line]; }

private:
    int x_ = -1;
    int32_t count_ = -1;
    std::vector<int64_t> low_, high_, lines_;
    // Per stave: its line count, and for each line how far down the line's half of the stave reaches
    // (the line plus half the spacing).
    std::vector<int32_t> lineCounts_;
    std::vector<int64_t> reaches_;
};
// The run test of refinement with a tolerance in 1/1024 pixel.
bool Findstav_RunFitsLine(const EngineStave& stave, int32_t lineY, int32_t first, int32_t end, int32_t tol);
// The vertical runs of column x: [*begin, *end) in the vertical segment table.
void Findstav_ColumnRuns(int x, int32_t* begin, int32_t* end);
// Column ranges [first, second) of a few items (the staves of a step) cut among the column threads as one
// run of columns, so that one long item is shared among several threads: work(slice, item, x0, x1) for
// every piece. The run is handed out in lengths to whichever thread asks next, so a slice's pieces come in
// item order but need not follow one another; the slices are fewer than kColumnThreadsMost.
void Findstav_ShareColumns(const std::vector<std::pair<int, int>>& ranges,
                           const std::function<void(int slice, int item, int x0, int x1)>& work);
// Sets the three marks of every vertical run from the table.
void Findstav_MarkVerticalRuns();
// The brace test of two consecutive staves of one group: 1 when a brace joins them.
int Findstav_BraceTest(int upper, int lower);
// std::lround without the library call: half away from zero. Below 2^52 the integer part and the
// fraction of v are exact, so the answer is the library's; beyond that the library answers.
inline int64_t Findstav_RoundHalfAway(double v) {
    if (!(v > -4503599627370496.0 && v < 4503599627370496.0)) {
        return std::lround(v);
    }
    const int64_t whole = static_cast<int64_t>(v);
    const double fraction = v - static_cast<double>(whole);
    return fraction >= 0.5 ? whole + 1 : (fraction <= -0.5 ? whole - 1 : whole);
}

// Rounded to pixels.
inline int32_t Findstav_Px(int64_t v) {
    return static_cast<int32_t>((v + 512) >> 10);
}

// Staves of at least kShortStaveLeastLines lines may be as short as kShortStaveSpacings spacings when they
// stand alone (a page or part of one short bar); others need the longer lengths of the search and filters.
inline constexpr int kShortStaveLeastLines = 4;
inline constexpr int kShortStaveSpacings = 16;
// The least length of a finished stave, in its spacings rounded to pixels.
inline int64_t Findstav_LeastLength(const EngineStave& stave) {
    return (stave.lineCount >= kShortStaveLeastLines ? kShortStaveSpacings : 25) *
           int64_t{Findstav_Px(stave.spacing)};
}
