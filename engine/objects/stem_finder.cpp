// Finding stems. Thin black runs of each row are stacked into pieces of equal columns; the merger joins
// pieces that continue each other into straight lines, then lines across short gaps into candidates. A
// candidate is followed row by row along a smoothed path and scored by probes across it; its ends are
// stretched over black pixels and fitted to a notehead at one end and a beam at the other. Last, a stroke
// taken whole through two voices' heads on one note, beside one head's own stem, is cut back to the other.
#include "engine/objects/stem_finder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/graph/junctions.h"
#include "engine/heads/head_finder.h"
#include "engine/heap_arena.h"
#include "engine/maths/merger.h"
#include "engine/maths/smoothing.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/finder_support.h"
#include "engine/objects/white_columns.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"

namespace {

constexpr int kHeadLeftPoint = 4;
constexpr int kBeamStartPoint = 0;
constexpr int32_t kLineThreshold = 3072;
constexpr int32_t kMinimumWeight = 5;
constexpr int32_t kConfidentBeam = 255;
constexpr int32_t kJoinedCost = 1023;
// How near two stems' ends on one column lie to be the same end of one stroke (percent of a space).
constexpr int32_t kSameEnd = 25;
// How far a stroke must run on past the end of a stem inside it to be another head's stem (percent).
constexpr int32_t kRunsOnPast = 200;
// How far past the heads at a stem's one end a beam at its other end lies at least (percent of a space).
constexpr int32_t kBeamPastHeadPercent = 100;

struct Run {
    int32_t row;
    int32_t first;
    int32_t end;
};

struct StemPiece {
    int32_t x;      // deskewed centre, 1/1024 pixel
    int32_t width;  // 1/1024 pixel
    int32_t firstRow;
    int32_t endRow;
    int32_t rows;
};

struct StemLine {
    int32_t x;
    int32_t width;
    int32_t firstRow;
    int32_t endRow;
    int32_t blackRows;
    int32_t weight;
};

struct FinderState {
    int32_t skew = 0;
    int32_t tolerance = 0;  // x tolerance of the first clustering, pixels
    int32_t threshold = 0;  // merge threshold of the first clustering
    int32_t yReach = 0;     // rows below a line's end searched by the second clustering
    int32_t xReach = 0;     // columns either side searched by the second clustering
    std::vector<StemLine> lines;
    std::vector<int32_t> path;  // deskewed x of the stem being tested, one a row
    // The second clustering counts white rows down a column for every pair it weighs; on a noisy page
    // reading them pixel by pixel took minutes.
    WhiteColumns whiteColumns;
    std::vector<StemRecord> accepted;  // in the order found, entered in the table once all are tested
};
FinderState g_find;

int32_t Sp(int32_t hundredths) {
    return Scale_SpacePercent(hundredths);
}

int32_t Round1024(int64_t v) {
    return static_cast<int32_t>((v + 512) >> 10);
}

// Pixel column of a deskewed x at a row.
int32_t ColumnOf(int64_t x, int32_t row, int32_t skew) {
    return static_cast<int32_t>((x - int64_t{skew} * row) >> 10);
}

bool AllWhiteAcross(int32_t row, int32_t column) {
    return Finder_Ink(row, column - 1) == 0 && Finder_Ink(row, column) == 0 &&
           Finder_Ink(row, column + 1) == 0;
}

// The thin runs of every row, sorted by first column, end column and row.
std::vector<Run> CollectRuns(int32_t widest) {
    const EnginePageImage& page = Onebpp_Page();
    std::vector<Run> runs;
    for (int32_t y = 0; y < page.height; ++y) {
        const uint32_t* row = page.rows + int64_t{y} * page.wordsPerRow;
        int32_t x = 0;
        while (x < page.width) {
            // Skip white, a word at a time where it can.
            if ((x & 31) == 0 && row[x >> 5] == 0) {
                x += 32;
                continue;
            }
            if (((row[x >> 5] >> (x & 31)) & 1u) == 0) {
                ++x;
                continue;
            }
            int32_t end = x;
            while (end < page.width && ((row[end >> 5] >> (end & 31)) & 1u) != 0) {
                ++end;
            }
            if (end - x <= widest && end < page.width) {
                runs.push_back(Run{y, x, end});
            }
            x = end;
        }
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        if (a.end != b.end) {
            return a.end < b.end;
        }
        return a.row < b.row;
    });
    return runs;
}

// First clustering: pieces that continue each other row for row, of like width and column.
const StemPiece& PieceOf(const MergeNode* node) {
    return *static_cast<const StemPiece*>(node->item);
}

int32_t PieceDistance(const MergeNode* a, const MergeNode* b) {
    const StemPiece& last = PieceOf(a->last != nullptr ? a->last : a);
    const StemPiece& ha = PieceOf(a);
    const StemPiece& hb = PieceOf(b);
    if (hb.firstRow != last.endRow) {
        return INT32_MAX;
    }
    const int64_t d = std::llabs(int64_t{ha.width} - hb.width) + 2 * std::llabs(int64_t{ha.x} - hb.x);
    return static_cast<int32_t>(std::min<int64_t>(d, INT32_MAX - 1));
}

void PieceMerge(MergeNode* survivor, MergeNode* absorbed) {
    StemPiece& s = *static_cast<StemPiece*>(survivor->item);
    const StemPiece& a = PieceOf(absorbed);
    const int32_t n = s.rows + a.rows;
    s.x += static_cast<int32_t>(Finder_DivRound(int64_t{a.x - s.x} * a.rows, n));
    s.width += static_cast<int32_t>(Finder_DivRound(int64_t{a.width - s.width} * a.rows, n));
    s.rows = n;
}

GrangeKey PieceKey(const MergeNode* node) {
    const StemPiece& p = PieceOf(node);
    return GrangeKey{std::max(0, Round1024(p.x)), p.firstRow};
}

MergerBox PieceBox(const MergeNode* node) {
    const StemPiece& last = PieceOf(node->last != nullptr ? node->last : node);
    const int32_t m = Round1024(last.x);
    return MergerBox{m - g_find.tolerance, last.endRow, m + g_find.tolerance, last.endRow + 1};
}

void MakeLine(MergeNode* head) {
    const StemPiece& h = PieceOf(head);
    const StemPiece& last = PieceOf(head->last != nullptr ? head->last : head);
    g_find.lines.push_back(StemLine{h.x, h.width, h.firstRow, last.endRow, h.rows, h.rows});
}

// Second clustering: lines that follow each other down a column across short gaps.
const StemLine& LineOf(const MergeNode* node) {
    return *static_cast<const StemLine*>(node->item);
}

// White rows across the column at the line's end, from its end row up to the next line's first row.
int32_t WhiteRowsBetween(const StemLine& p, int32_t firstOfNext) {
    const int32_t g = firstOfNext - p.endRow;
    const int32_t x = ColumnOf(p.x, p.endRow, g_find.skew);
    if (x < 1 || x + 1 >= Finder_PageWidth()) {
        return g;
    }
    return g_find.whiteColumns.Count(x, p.endRow, firstOfNext);
}

int32_t LineDistance(const MergeNode* a, const MergeNode* b) {
    const StemLine& ha = LineOf(a);
    const StemLine& hb = LineOf(b);
    if (ha.firstRow > hb.firstRow) {
        return INT32_MAX;
    }
    const double S = Scale_Space();
    const double v0 = (0.02 * S + 500) * (0.02 * S + 500);
    const double spread = (0.01 * S + 250) * (0.01 * S + 250);
    const double vh = v0 + (1.0 / ha.weight + 1.0 / hb.weight) * spread;
    const double base = (std::abs(ha.width - hb.width) / 2) / std::sqrt(vh) + 0.5 * std::log(vh / v0);
    const double wa = ha.weight, wb = hb.weight;
    // The two chains walked together in first-row order, the first chain's line first where two start on
    // the same row; each passage from one chain to the other is a gap that the joined stem would have to
    // bridge. The merger keeps every chain in first-row order, so the walk is a zip of the two.
    const MergeNode* na = a;
    const MergeNode* nb = b;
    const StemLine* previous = nullptr;
    int previousChain = -1;
    double largestGap = 0, largestX = 0;
    while (na != nullptr || nb != nullptr) {
        const bool fromA = nb == nullptr || (na != nullptr && LineOf(nb).firstRow >= LineOf(na).firstRow);
        const StemLine& q = fromA ? LineOf(na) : LineOf(nb);
        const int chain = fromA ? 0 : 1;
        if (fromA) {
            na = na->next;
        } else {
            nb = nb->next;
        }
        if (previous == nullptr || chain == previousChain) {
            previous = &q;
            previousChain = chain;
            continue;
        }
        const StemLine& p = *previous;
        previous = &q;
        previousChain = chain;
        if (p.endRow > q.firstRow) {
            return INT32_MAX;
        }
        const double dm = 10.0 * ((q.firstRow + q.endRow) / 2 - (p.firstRow + p.endRow) / 2);
        const double v = v0 + (1.0 / p.blackRows + 1.0 / q.blackRows) * spread + dm * dm;
        const double xTerm = std::abs(double(p.x) - q.x) / std::sqrt(v) + 0.5 * std::log(v / v0);
        const double g = q.firstRow - p.endRow;
        const double u = WhiteRowsBetween(p, q.firstRow);
        const double gapTerm = 3 * g / std::min(0.004 * S, 2.5 * std::max(wa, wb)) +
                               3 * u / std::min(0.0005 * S, std::min(wa, wb));
        largestGap = std::max(largestGap, gapTerm);
        largestX = std::max(largestX, xTerm);
    }
    const double value = std::max(largestGap, base + largestX);
    if (!(value * 1024 < INT32_MAX - 1)) {
        return INT32_MAX - 1;
    }
    return static_cast<int32_t>(1024 * value);
}

void LineMerge(MergeNode* survivor, MergeNode* absorbed) {
    StemLine& s = *static_cast<StemLine*>(survivor->item);
    const StemLine& a = LineOf(absorbed);
    const int32_t weight = s.weight + a.weight;
    s.width = static_cast<int32_t>(
        Finder_DivRound(int64_t{s.width} * s.weight + int64_t{a.width} * a.weight, weight));
    s.weight = weight;
}

GrangeKey LineKey(const MergeNode* node) {
    const StemLine& l = LineOf(node);
    return GrangeKey{std::max(0, Round1024(l.x)), l.firstRow};
}

MergerBox LineBox(const MergeNode* node) {
    const StemLine& head = LineOf(node);
    const StemLine& last = LineOf(node->last != nullptr ? node->last : node);
    const int32_t m = Round1024((int64_t{head.x} + last.x) / 2);
    return MergerBox{m - g_find.xReach, head.firstRow, m + g_find.xReach, last.endRow + g_find.yReach};
}

int LineOrder(const void* a, const void* b) {
    return static_cast<const StemLine*>(a)->firstRow - static_cast<const StemLine*>(b)->firstRow;
}

// The stem being accepted.
struct Candidate {
    int32_t top, bottom;
    int32_t windowFirst, windowEnd;
    int32_t width;
};

int32_t PathColumn(const Candidate& c, int32_t row, int32_t slope) {
    const int32_t r = std::clamp(row, c.windowFirst, c.windowEnd - 1);
    return ColumnOf(g_find.path[r], row, slope);
}

// The probes across the path at one row: a stem of the width expects white outside and black inside.
double RowScore(const Candidate& c, int32_t row) {
    const int32_t width = Finder_PageWidth();
    const int64_t e = int64_t{g_find.path[row]} - int64_t{g_find.skew} * row;
    const int64_t W = c.width;
    const int64_t wo = (Scale_Space() / 3 + W) / 2;
    const int64_t wi = W / 2;
    struct Probe {
        int64_t offset;
        int32_t white;
        int32_t black;
    };
    const Probe probes[5] = {
        {(5 * wo + wi) / 6, 20, 3912},
        {3 * (wo + wi) / 6, 20, 3912},
        {(11 * wi + wo) / 12 + 256, 301, 1347},
        {7 * wi / 8 - 256, 1347, 301},
        {wi / 4, 3912, 20},
    };
    int64_t stem = -967, solid = 1540;
    for (const Probe& p : probes) {
        for (int side = -1; side <= 1; side += 2) {
            const int64_t z = e + side * p.offset;
            const int64_t column = z >> 10;
            const bool black =
                column >= 0 && column < width && Finder_Ink(row, static_cast<int32_t>(column)) != 0;
            stem += black ? p.black : p.white;
            solid += black ? 20 : 3912;
        }
    }
    const double m = static_cast<double>(std::min(stem, solid));
    return 1.0 / (1.167 * std::exp((m - 2302) / 1000) + 0.833);
}

double LocalSpacing(int32_t row, int32_t column) {
    if (Findstav_Count() == 0) {
        return std::max(1.0, Scale_Space() / 1024.0);
    }
    return std::max(1.0, Findstav_Spacing(Findstav_Nearest(row, column)) / 1024.0);
}

struct Ends {
    int32_t top, topX, bottom, bottomX;
};

Ends Stretch(const Candidate& c, int32_t slope) {
    const int32_t height = Finder_PageHeight(), width = Finder_PageWidth();
    Ends e{c.top, PathColumn(c, c.top, slope), c.bottom, PathColumn(c, c.bottom, slope)};
    for (int32_t r = c.top - 1; r > c.windowFirst && e.top > 0; --r) {
        const int32_t x = PathColumn(c, r, slope);
        if (x < 1 || x + 1 >= width || AllWhiteAcross(r, x)) {
            break;
        }
        e.top = r;
        e.topX = x;
    }
    for (int32_t r = c.bottom + 1; r <= c.windowEnd - 2; ++r) {
        const int32_t x = PathColumn(c, r, slope);
        if (x < 1 || x + 1 >= width || AllWhiteAcross(r, x)) {
            break;
        }
        e.bottom = r;
        e.bottomX = x;
    }
    e.top = std::clamp(e.top, 0, height - 1);
    e.bottom = std::clamp(e.bottom, 0, height - 1);
    e.topX = std::clamp(e.topX, 0, width - 1);
    e.bottomX = std::clamp(e.bottomX, 0, width - 1);
    return e;
}

// The page skew, and where the staves drift steadily outward or inward down the page, a slope one step
// toward the drift on the stem's side of the page; the longer stretch wins.
Ends ExtendEnds(const Candidate& c) {
    const int32_t skew = g_find.skew;
    Ends best = Stretch(c, skew);
    if (Scale_PerspectiveDirection() != 0) {
        const int32_t column =
            Round1024((int64_t{g_find.path[std::clamp(c.top, c.windowFirst, c.windowEnd - 1)]} +
                       g_find.path[std::clamp(c.bottom, c.windowFirst, c.windowEnd - 1)]) /
                          2 -
                      int64_t{skew} * ((c.top + c.bottom) / 2));
        const int32_t middle = (Scale_PerspectiveLeft() + Scale_PerspectiveRight()) / 2;
        const Ends other = Stretch(c, column < middle ? skew - 1 : skew + 1);
        if (other.bottom - other.top > best.bottom - best.top) {
            best = other;
        }
    }
    return best;
}

int32_t ColumnOnLine(const Ends& e, int32_t row) {
    return Joints_StemColumn(JointStem{e.top, e.topX, e.bottom, e.bottomX}, row);
}

// The stroke e with its top (or bottom) end moved to row, on the line through its ends as they stood.
Ends WithEndAt(const Ends& e, bool top, int32_t row) {
    Ends moved = e;
    (top ? moved.top : moved.bottom) = row;
    (top ? moved.topX : moved.bottomX) = ColumnOnLine(e, row);
    return moved;
}

// A stem whose one head stands along it, not at an end, where the stem runs on past the head for less than
// two spaces and reaches at least two and a half on the stem's side: the run past the head is other ink
// that touches the head on the stem's column (in a unison of two voices, the flag of the other voice's
// stem, on the head's other side), and the stem ends at the head. True when the end was moved.
bool EndAtLoneHead(Ends& e, JointResult joint, int32_t row) {
    if (Joints_SecondLabel(joint) != kLabelMiddle) {
        return false;
    }
    const bool down = Joints_FirstLabel(joint) == kLabelLeft;  // the stem passes the head's left part
    const int32_t past = down ? row - e.top : e.bottom - row;
    const int32_t reach = down ? e.bottom - row : row - e.top;
    if (past <= 0 || past >= Sp(200) || reach < Sp(250)) {
        return false;
    }
    e = WithEndAt(e, down, row);
    return true;
}

void FitToHeadAndBeam(Ends& e) {
    const int32_t height = Finder_PageHeight();
    const JointStem stem{e.top, e.topX, e.bottom, e.bottomX};
    const int32_t minX = std::min(e.topX, e.bottomX), maxX = std::max(e.topX, e.bottomX);
    bool headAtTop = false, headAtBottom = false;
    int* found = nullptr;
    int n = Lnheadpt_Query(kHeadLeftPoint, minX - Sp(300), e.top - Sp(100), maxX + Sp(100),
                           e.bottom + Sp(100), &found);
    int joined = 0;
    int32_t lowestHead = INT32_MIN, highestHead = INT32_MAX;
    JointResult only = kJointNone;
    int32_t onlyRow = 0;
    for (int i = 0; i < n; ++i) {
        const JointResult r = Joints_NoteheadStemAt(found[i], stem);
        if (Joints_FirstLabel(r) != 0 && Joints_Cost(r) <= kJoinedCost) {
            const int32_t row = Findhead_Row(found[i]);
            headAtTop = headAtTop || Joints_SecondLabel(r) == kLabelHeadAtTop;
            headAtBottom = headAtBottom || Joints_SecondLabel(r) == kLabelHeadAtBottom;
            lowestHead = std::max(lowestHead, row);
            highestHead = std::min(highestHead, row);
            ++joined;
            only = r;
            onlyRow = row;
        }
    }
    Heap_FreeOf(found);
    if (!headAtTop && !headAtBottom && joined == 1 && EndAtLoneHead(e, only, onlyRow)) {
        headAtTop = Joints_FirstLabel(only) == kLabelLeft;
        headAtBottom = !headAtTop;
    }
    if (headAtTop == headAtBottom) {
        return;
    }
    const JointStem fitted{e.top, e.topX, e.bottom, e.bottomX};
    // Beams are found by their start, and a beam that starts more than twenty spaces to the left can still
    // run on past the stem: when such a beam is the stem's outermost one, leaving it out would cut the stem
    // back to the next beam in. The junction test below keeps only the beams that meet the stem.
    n = Lnheadpt_Query(kBeamStartPoint, 0, e.top - Sp(500), maxX + Sp(100), e.bottom + Sp(500), &found);
    const int32_t middle = (e.topX + e.bottomX) / 2;
    int32_t candidate = headAtTop ? INT32_MIN : INT32_MAX;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const int beam = found[i];
        const JointResult r = Joints_BeamStemAt(beam, fitted);
        const ObjectPoint a = Findbeam_Left(beam), b = Findbeam_Right(beam);
        if (Joints_FirstLabel(r) == 0 || Joints_Cost(r) > kJoinedCost || b.column - a.column <= Sp(250) ||
            Findbeam_Cost(beam) > kConfidentBeam) {
            continue;
        }
        const int32_t row =
            b.column == a.column
                ? a.row
                : a.row + static_cast<int32_t>(Finder_DivRound(int64_t{b.row - a.row} * (middle - a.column),
                                                               b.column - a.column));
        // A stem's beam lies past all its heads, at its free end. A beam that comes to the stem from the
        // side away from its heads (from the left to a stem down, its heads on its right) and ends there
        // before the last of them is another group's, ending against a chord's stem.
        const bool fromAway = Joints_FirstLabel(r) == (headAtTop ? kLabelRight : kLabelLeft);
        if (fromAway && (headAtTop ? row < lowestHead + Sp(kBeamPastHeadPercent)
                                   : row > highestHead - Sp(kBeamPastHeadPercent))) {
            continue;
        }
        const int32_t half = (Findbeam_Thickness(beam) / 2 + 512) >> 10;
        if (headAtTop && row > candidate) {
            candidate = row + half;
            any = true;
        } else if (headAtBottom && row < candidate) {
            candidate = row - half;
            any = true;
        }
    }
    Heap_FreeOf(found);
    if (!any) {
        return;
    }
    e = WithEndAt(e, !headAtTop, std::clamp(candidate, 0, height - 1));
    e.top = std::clamp(e.top, 0, height - 1);
    e.bottom = std::clamp(e.bottom, 0, height - 1);
    const int32_t width = Finder_PageWidth();
    e.topX = std::clamp(e.topX, 0, width - 1);
    e.bottomX = std::clamp(e.bottomX, 0, width - 1);
}

void AcceptStem(MergeNode* head) {
    const StemLine& h = LineOf(head);
    const StemLine& last = LineOf(head->last != nullptr ? head->last : head);
    if (h.weight < kMinimumWeight) {
        return;
    }
    const int32_t height = Finder_PageHeight();
    Candidate c{h.firstRow, last.endRow, std::max(0, h.firstRow - Sp(500)),
                std::min(height, last.endRow + Sp(500)), h.width};
    if (c.windowEnd <= c.windowFirst || c.bottom <= c.top) {
        return;
    }
    // The path: the lines' offsets from their weighted mean, smoothed over the window.
    int64_t sum = 0;
    for (const MergeNode* n = head; n != nullptr; n = n->next) {
        sum += int64_t{LineOf(n).blackRows} * LineOf(n).x;
    }
    const int32_t mean = static_cast<int32_t>(Finder_DivRound(sum, h.weight));
    int32_t* window = g_find.path.data() + c.windowFirst;
    const int32_t rows = c.windowEnd - c.windowFirst;
    std::fill(window, window + rows, 0);
    for (const MergeNode* n = head; n != nullptr; n = n->next) {
        const StemLine& l = LineOf(n);
        for (int32_t r = std::max(l.firstRow, c.windowFirst); r < std::min(l.endRow, c.windowEnd); ++r) {
            g_find.path[r] = l.x - mean;
        }
    }
    Smooth_Gauss(window, rows, static_cast<double>(Sp(50)));
    for (int32_t r = 0; r < rows; ++r) {
        window[r] += mean;
    }
    // The profile.
    double score = 0;
    for (int32_t r = c.top; r < c.bottom; ++r) {
        score += RowScore(c, r);
    }
    const double L = c.bottom - c.top;
    const double s = LocalSpacing((c.top + c.bottom) / 2, PathColumn(c, c.top, g_find.skew));
    const double miss = 1 - score / L;
    const int32_t c1 =
        static_cast<int32_t>(1024 * miss * miss + 739 * std::log(1 + std::exp(-4 * (score / s - 0.75))));
    if (c1 > kStemMaxCost) {
        return;
    }
    Ends e = ExtendEnds(c);
    FitToHeadAndBeam(e);
    const double length = e.bottom - e.top;
    const int32_t c2 = static_cast<int32_t>(1477 * std::log(1 + std::exp(-2 * (length / s - 1.5))));
    const int32_t cost = std::max(c1, c2);
    if (cost > kStemMaxCost) {
        return;
    }
    // The longest white stretch along the path.
    const int32_t width = Finder_PageWidth();
    int32_t longest = 0, current = 0;
    for (int32_t r = e.top; r < e.bottom; ++r) {
        const int32_t x = PathColumn(c, r, g_find.skew);
        const bool white = r < 0 || r >= height || x < 1 || x + 1 >= width || AllWhiteAcross(r, x);
        current = white ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    const int32_t gap = static_cast<int32_t>(std::lround(100.0 * longest / s));
    g_find.accepted.push_back(StemRecord{e.top, e.topX, e.bottom, e.bottomX, c.width, cost, gap});
}

JointStem JointOf(const StemRecord& s) {
    return JointStem{s.topRow, s.topX, s.bottomRow, s.bottomX};
}

// A head near the row that the stem joins on that side of the head with that label, or -1.
int JoinedHead(const StemRecord& s, int32_t row, int side, int stemLabel) {
    const int32_t minX = std::min(s.topX, s.bottomX), maxX = std::max(s.topX, s.bottomX);
    int* found = nullptr;
    const int n = Lnheadpt_Query(kHeadLeftPoint, minX - Sp(300), row - Sp(50), maxX + Sp(100),
                                 row + Sp(50) + 1, &found);
    int joined = -1;
    for (int i = 0; i < n && joined < 0; ++i) {
        const JointResult r = Joints_NoteheadStemAt(found[i], JointOf(s));
        if (Joints_FirstLabel(r) == side && Joints_SecondLabel(r) == stemLabel &&
            Joints_Cost(r) <= kJoinedCost) {
            joined = found[i];
        }
    }
    Heap_FreeOf(found);
    return joined;
}

bool OnOneNote(int a, int b) {
    const HeadPlace p = Findhead_Place(a), q = Findhead_Place(b);
    return p.stave == q.stave && p.position == q.position;
}

// A unison of two voices whose heads are set side by side, the left stemmed up and the right stemmed down,
// inks one stroke from the up-stem's top to the down-stem's bottom. Where the finder took that stroke whole
// and, inside it, one head's own stem ending at its head, the stroke's part past that head is the other
// head's stem: the whole is cut back to the other head, where it ends, and the two meet end to end. A chord's
// stem holds no two heads on one note, and stays whole.
void ShareUnisonStroke(StemRecord& whole, const StemRecord& inner) {
    for (const bool down : {true, false}) {
        // Down: the inner stem is the right head's down-stem, sharing the stroke's bottom.
        const int32_t sharedGap =
            down ? std::abs(whole.bottomRow - inner.bottomRow) : std::abs(whole.topRow - inner.topRow);
        const int32_t past = down ? inner.topRow - whole.topRow : whole.bottomRow - inner.bottomRow;
        if (sharedGap > Sp(kSameEnd) || past < Sp(kRunsOnPast)) {
            continue;
        }
        const int own = down ? JoinedHead(inner, inner.topRow, kLabelLeft, kLabelHeadAtTop)
                             : JoinedHead(inner, inner.bottomRow, kLabelRight, kLabelHeadAtBottom);
        if (own < 0) {
            continue;
        }
        const int32_t row = Findhead_Row(own);
        const int other = JoinedHead(whole, row, down ? kLabelRight : kLabelLeft, kLabelMiddle);
        if (other < 0 || other == own || !OnOneNote(own, other)) {
            continue;
        }
        const int32_t otherRow = Findhead_Row(other);
        if (otherRow <= whole.topRow || otherRow >= whole.bottomRow) {
            continue;
        }
        const Ends cut =
            WithEndAt(Ends{whole.topRow, whole.topX, whole.bottomRow, whole.bottomX}, !down, otherRow);
        whole.topRow = cut.top;
        whole.topX = cut.topX;
        whole.bottomRow = cut.bottom;
        whole.bottomX = cut.bottomX;
        return;
    }
}

void ShareUnisonStrokes(std::vector<StemRecord>& stems) {
    for (StemRecord& whole : stems) {
        const int32_t column = (whole.topX + whole.bottomX) / 2;
        for (const StemRecord& inner : stems) {
            if (&inner != &whole && std::abs((inner.topX + inner.bottomX) / 2 - column) <= Sp(kSameEnd)) {
                ShareUnisonStroke(whole, inner);
            }
        }
    }
}

}  // namespace

void Findstem_Find() {
    const EnginePageImage& page = Onebpp_Page();
    if (page.rows == nullptr || page.width <= 0 || page.height <= 0) {
        return;
    }
    // A page the engine gave up part way leaves nothing for the next one.
    g_find.accepted.clear();
    g_find.skew = Scale_Slope();
    const int32_t widest = Sp(33) + 1;
    const std::vector<Run> runs = CollectRuns(widest);

    // Pieces: runs of the same columns on consecutive rows.
    Merger_Begin();
    for (size_t i = 0; i < runs.size();) {
        size_t j = i + 1;
        while (j < runs.size() && runs[j].first == runs[i].first && runs[j].end == runs[i].end &&
               runs[j].row == runs[j - 1].row + 1) {
            ++j;
        }
        auto* piece = static_cast<StemPiece*>(Merger_NewItem(sizeof(StemPiece)));
        const Run& a = runs[i];
        const int32_t endRow = runs[j - 1].row + 1;
        piece->x = static_cast<int32_t>(
            (int64_t{g_find.skew} * (a.row + endRow) + 1024 * (int64_t{a.first} + a.end)) / 2);
        piece->width = 1024 * (a.end - a.first);
        piece->firstRow = a.row;
        piece->endRow = endRow;
        piece->rows = endRow - a.row;
        i = j;
    }
    const int32_t narrow = Sp(33);
    const int32_t lineWidth = ((3 * Findstav_PageThickness() / 2) + 512) >> 10;
    g_find.tolerance = lineWidth < narrow ? narrow : lineWidth + 1;
    g_find.threshold = 1600 + Sp(5000);
    g_find.lines.clear();
    if (!runs.empty()) {
        Merger_Cluster(PieceDistance, PieceMerge, PieceKey, PieceBox, nullptr, 8, 8, g_find.threshold);
        Merger_ForEach(MakeLine);
    }
    Merger_FreeAll();

    // Lines into candidates, then the test of every candidate.
    g_find.yReach = Sp(400);
    g_find.xReach = Sp(100);
    g_find.path.assign(static_cast<size_t>(page.height), 0);
    if (!g_find.lines.empty()) {
        g_find.whiteColumns.Build(Onebpp_Page());
        Merger_Begin();
        for (StemLine& l : g_find.lines) {
            Merger_AddItem(&l);
        }
        Merger_Cluster(LineDistance, LineMerge, LineKey, LineBox, LineOrder, 8, 8, kLineThreshold);
        Merger_ForEach(AcceptStem);
        Merger_FreeAll();
    }
    ShareUnisonStrokes(g_find.accepted);
    for (const StemRecord& record : g_find.accepted) {
        Findstem_Add(record);
    }
    g_find.accepted = std::vector<StemRecord>();
    g_find.lines = std::vector<StemLine>();
    g_find.path = std::vector<int32_t>();
    g_find.whiteColumns = WhiteColumns();
}

void Findstem_Free() {
    Findstem_FreeTable();
    g_find = FinderState{};
}
