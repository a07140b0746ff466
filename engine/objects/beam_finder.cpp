// Beams are found in two merges. The first chains runs of about a beam's thickness column by column into
// strips where neighbouring runs have nearly the same middle and length; a long run (where a stem or a
// second beam touches) is cut into two or three pieces first. The second merge joins strips that lie on
// one straight line, with join costs for the white between them, so that a beam broken by stems and staff
// lines becomes one cluster. Each big enough cluster is fitted with a line, extended along the ink and
// scored for straightness, edges, ends and white.
#include "engine/objects/beam_finder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/engine_array.h"
#include "engine/heap_arena.h"
#include "engine/maths/line_fit.h"
#include "engine/maths/merger.h"
#include "engine/objects/finder_support.h"
#include "engine/objects/pixel_erase.h"
#include "engine/page/line_end_points.h"
#include "engine/page/staff_space_scale.h"
#include "engine/page/vertical_segments.h"
#include "engine/staves/staff_finder.h"

namespace {

// One vertical run, or a cut part of one, as an item of the first merge. Its rows are [first,
// end). Count and length start as the piece's own and, in the head piece of a cluster, grow to the
// cluster's totals; column, first and end stay the piece's own.
struct BeamPiece {
    int32_t column, first, end, count, length;
};
struct BeamRun {
    int32_t column, first, end;
};
// A chain of the first merge, copied out to be an item of the second. The strip owns the heap
// block at runs, which holds ownCount runs in consecutive columns. In a cluster's head strip
// clusterCount and clusterLength grow to the cluster's totals, so a mean thickness divides one by
// the other, not by ownCount.
struct BeamStrip {
    int32_t clusterCount, clusterLength, ownCount;
    BeamRun* runs;
};

struct BeamState {
    EngineArray<BeamRecord> table;
    BeamStrip* strips = nullptr;
    int32_t stripCount = 0;
    int32_t reachX = 0, reachY = 0;
    int32_t limit = 0;           // of the second merge
    int32_t leastThickness = 0;  // 1/1024 pixel
};
BeamState g_beam;

int32_t Sp(int32_t p) {
    return Scale_SpacePercent(p);
}

const BeamPiece& FirstPiece(const MergeNode* n) {
    return *static_cast<const BeamPiece*>(n->item);
}
const BeamPiece& LastPiece(const MergeNode* n) {
    return *static_cast<const BeamPiece*>(n->last->item);
}

GrangeKey PieceKey(const MergeNode* n) {
    const BeamPiece& p = FirstPiece(n);
    return {p.column, std::max(0, (p.first + p.end) / 2)};
}
MergerBox PieceWindow(const MergeNode* n) {
    const BeamPiece& p = LastPiece(n);
    const int32_t y = (p.first + p.end) / 2;
    return {p.column, y - 4, p.column + 2, y + 4};
}
// Joins pieces in directly neighbouring columns whose middles differ by at most one pixel (first +
// end is twice the middle, hence the 2). The distance is four times the squared difference of the
// clusters' mean lengths: means of 10 and 12 give d = 32 and (4 * 1024 + 128) / 256 = 16.
int32_t PieceDistance(const MergeNode* a, const MergeNode* b) {
    const BeamPiece& last = LastPiece(a);
    const BeamPiece& next = FirstPiece(b);
    if (next.column != last.column + 1 || std::abs((next.first + next.end) - (last.first + last.end)) > 2) {
        return INT32_MAX;
    }
    const BeamPiece& ta = FirstPiece(a);
    const BeamPiece& tb = next;
    const int64_t d = std::llabs(int64_t{16} * ta.length / ta.count - int64_t{16} * tb.length / tb.count);
    return static_cast<int32_t>(std::min<int64_t>((4 * d * d + 128) / 256, INT32_MAX - 1));
}
void PieceMerge(MergeNode* a, MergeNode* b) {
    BeamPiece& ta = *static_cast<BeamPiece*>(a->item);
    const BeamPiece& tb = FirstPiece(b);
    ta.count += tb.count;
    ta.length += tb.length;
}

void AddPiece(int32_t column, int32_t first, int32_t end) {
    BeamPiece* p = static_cast<BeamPiece*>(Merger_NewItem(sizeof(BeamPiece)));
    *p = {column, first, end, 1, end - first};
}

// Turns one finished chain into a strip. Every piece started with count 1 and merging adds the
// counts, so the head's count has to equal the chain length; a mismatch means broken totals and
// stops the engine.
void MakeStrip(MergeNode* head) {
    const BeamPiece& totals = FirstPiece(head);
    const int length = Merger_ChainLength(head);
    if (length != totals.count) {
        EngineStop(kEngineTagFatal);
    }
    BeamStrip& s = g_beam.strips[g_beam.stripCount++];
    s = {totals.count, totals.length, totals.count, nullptr};
    if (!Heap_AllocZeroOf(s.runs, int64_t{length} * int64_t{sizeof(BeamRun)})) {
        EngineStop(kEngineTagNoMemory);
    }
    int i = 0;
    for (const MergeNode* n = head; n != nullptr; n = n->next) {
        const BeamPiece& p = *static_cast<const BeamPiece*>(n->item);
        s.runs[i++] = {p.column, p.first, p.end};
    }
}

const BeamStrip& FirstStrip(const MergeNode* n) {
    return *static_cast<const BeamStrip*>(n->item);
}
const BeamStrip& LastStrip(const MergeNode* n) {
    return *static_cast<const BeamStrip*>(n->last->item);
}
const BeamRun& FirstRun(const BeamStrip& s) {
    return s.runs[0];
}
const BeamRun& LastRun(const BeamStrip& s) {
    return s.runs[s.ownCount - 1];
}
int32_t Centre(const BeamRun& r) {
    return (r.first + r.end) / 2;
}

GrangeKey StripKey(const MergeNode* n) {
    const BeamRun& r = FirstRun(FirstStrip(n));
    return {r.column, std::max(0, Centre(r))};
}
// The search area starts at the cluster's first column, not its last, because the strips of two
// clusters may interleave. It reaches reachX columns past the end and reachY rows above and below
// the end runs.
MergerBox StripWindow(const MergeNode* n) {
    const BeamRun& a = FirstRun(FirstStrip(n));
    const BeamRun& b = LastRun(LastStrip(n));
    return {a.column, std::min(a.first, b.first) - g_beam.reachY, b.column + g_beam.reachX,
            std::max(a.end, b.end) + g_beam.reachY};
}
// Orders strips by their first column. StripDistance walks two chains side by side and depends on
// this order within each of them.
int StripOrder(const void* a, const void* b) {
    const int32_t ca = FirstRun(*static_cast<const BeamStrip*>(a)).column;
    const int32_t cb = FirstRun(*static_cast<const BeamStrip*>(b)).column;
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}
void StripMerge(MergeNode* a, MergeNode* b) {
    BeamStrip& ta = *static_cast<BeamStrip*>(a->item);
    const BeamStrip& tb = FirstStrip(b);
    ta.clusterCount += tb.clusterCount;
    ta.clusterLength += tb.clusterLength;
}

// A strip of one column is most often a piece of a stem's run where a beam meets the stem: the run is cut
// where its halves or thirds fall, not on the beam's edges, so the piece's middle can lie well off the
// beam's and tilt the line between a cluster's ends. The collinearity of two clusters is measured from the
// end runs of their strips of more than one column, when they have such strips.
bool IsWide(const BeamStrip& s) {
    return s.ownCount > 1;
}
const BeamRun& ClusterFirstRun(const MergeNode* n) {
    for (const MergeNode* m = n; m != nullptr; m = m->next) {
        if (IsWide(FirstStrip(m))) {
            return FirstRun(FirstStrip(m));
        }
    }
    return FirstRun(FirstStrip(n));
}
const BeamRun& ClusterLastRun(const MergeNode* n) {
    const BeamStrip* wide = nullptr;
    for (const MergeNode* m = n; m != nullptr; m = m->next) {
        if (IsWide(FirstStrip(m))) {
            wide = &FirstStrip(m);
        }
    }
    return LastRun(wide != nullptr ? *wide : LastStrip(n));
}

// The cost of passing from strip p to the following strip q, where ta and tb are the head strips
// carrying the two clusters' totals. If q does not start to the right of p's last column, the
// result is one more than the merge limit.
int64_t JoinCost(const BeamStrip& p, const BeamStrip& q, const BeamStrip& ta, const BeamStrip& tb) {
    const int64_t over = int64_t{g_beam.limit} + 1;
    const BeamRun& pr = LastRun(p);
    const BeamRun& qr = FirstRun(q);
    const int64_t dx = qr.column - pr.column, dy = Centre(qr) - Centre(pr);
    if (dx <= 0) {
        return over;
    }
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int64_t steep = ady > adx ? 48 * (ady - adx) : 0;
    const int64_t s = Sp(100);
    const int64_t n = s + ta.clusterCount + tb.clusterCount;
    // Half the height of the band checked for white, in 1/1024 pixel: 3/8 of the clusters' mean
    // thickness, drawn towards half the least beam thickness by a weight of one space of columns.
    // With a space of 20, a least thickness of 4096 and 60 columns totalling 480 rows, it is
    // 1802240 / 640 = 2816, or 2.75 pixels.
    const int64_t h = Finder_DivRound(
        3072 * int64_t{ta.clusterLength + tb.clusterLength} + 4 * int64_t{g_beam.leastThickness} * s, 8 * n);
    const int64_t q3200 = Scale_Space() / 3200;
    // Samples the gap at about a sixth of a space: 20480 / 3200 = 6 gives a step of 3 columns. The
    // floor of 1 keeps the loop moving when the space is small.
    const int64_t step = std::max<int64_t>(1, (q3200 + 1) / 2);
    int64_t total = 0, white = 0;
    for (int64_t c = pr.column + 1; c < qr.column; c += step) {
        const int64_t y = int64_t{Centre(pr)} * 1024 + (c - pr.column) * dy * 1024 / dx;
        const int32_t r0 = static_cast<int32_t>((y - h + 512) / 1024),
                      r1 = static_cast<int32_t>((y + h + 512) / 1024);
        if (r1 > r0) {
            total += r1 - r0;
            white += (r1 - r0) - Onebpp_ColumnCount(static_cast<int32_t>(c), r0, r1);
        }
    }
    // White weighs far more than distance. A level step of 5 columns costs 5 if the band is all
    // black, 255 if half of it is white and 505 if all of it is; with a space of 20 pixels the
    // merge limit is about 300.
    int64_t cost = adx + ady + steep;
    if (white > 0 && total > 0) {
        cost += Finder_DivRound(100 * dx * white, total);
    }
    return cost;
}

int32_t StripDistance(const MergeNode* a, const MergeNode* b) {
    const BeamStrip& ta = FirstStrip(a);
    const BeamStrip& tb = FirstStrip(b);
    // A pair is measured in one direction, with a starting first; two clusters that start in the
    // same column cannot be joined directly.
    if (!(FirstRun(ta).column < FirstRun(tb).column)) {
        return INT32_MAX;
    }
    const int64_t over = int64_t{g_beam.limit} + 1;
    const int64_t m = std::llabs(int64_t{16} * ta.clusterLength / ta.clusterCount -
                                 int64_t{16} * tb.clusterLength / tb.clusterCount);
    // Both sides are in sixteenths of a pixel. With a space of 20 pixels, mean thicknesses more
    // than 5 pixels apart are refused; below that the cost grows with the square, so a difference
    // of 2 pixels gives m = 32 and 4096 / 320, about 13.
    if (m > 16 * int64_t{Sp(20) + 1}) {
        return INT32_MAX;
    }
    int64_t distance = Finder_DivRound(4 * m * m, 16 * int64_t{Sp(100)});
    // Collinearity of the two clusters' first and last runs.
    const BeamRun& r0 = ClusterFirstRun(a);
    const BeamRun& r1 = ClusterLastRun(a);
    const BeamRun& r2 = ClusterFirstRun(b);
    const BeamRun& r3 = ClusterLastRun(b);
    // The runs may come from strips inside the clusters, so r3 can lie at or before r0 even though
    // a starts first. Such a pair has no line to measure along and would divide by zero below.
    const int64_t span = r3.column - r0.column;
    if (span <= 0) {
        distance += over;
    } else {
        // How far a run's centre lies off the straight line from r0 to r3, in pixels. For a space
        // of 20, deviations of 1 and 2 cost (100 * 5 + 10) / 20 = 25.
        const auto deviation = [&](const BeamRun& r) {
            return Centre(r0) - Centre(r) +
                   Finder_DivRound(int64_t{r.column - r0.column} * (Centre(r3) - Centre(r0)), span);
        };
        const int64_t e1 = deviation(r1), e2 = deviation(r2);
        if (std::llabs(e1) >= 101 || std::llabs(e2) >= 101) {
            distance += over;
        } else {
            distance += (100 * (e1 * e1 + e2 * e2) + Sp(100) / 2) / Sp(100);
        }
    }
    // Join costs at every passage between the clusters in column order.
    const MergeNode* x = a;
    const MergeNode* y = b;
    const BeamStrip* previous = nullptr;
    int previousSide = -1;
    // Walks both chains as one sequence by first column, taking b's strip on a tie. A join cost is
    // added where the sequence changes cluster; steps within one cluster were paid for when that
    // cluster was formed. Interleaved clusters therefore pay for each crossing, and strips that
    // overlap in columns push the distance over the limit.
    while (x != nullptr || y != nullptr) {
        const BeamStrip* next;
        int side;
        if (y != nullptr && (x == nullptr || FirstRun(*static_cast<const BeamStrip*>(y->item)).column <=
                                                 FirstRun(*static_cast<const BeamStrip*>(x->item)).column)) {
            next = static_cast<const BeamStrip*>(y->item);
            side = 1;
            y = y->next;
        } else {
            next = static_cast<const BeamStrip*>(x->item);
            side = 0;
            x = x->next;
        }
        if (previous != nullptr && side != previousSide) {
            distance += JoinCost(*previous, *next, ta, tb);
        }
        if (distance >= INT32_MAX) {
            return INT32_MAX - 1;
        }
        previous = next;
        previousSide = side;
    }
    return static_cast<int32_t>(std::min<int64_t>(distance, INT32_MAX - 1));
}

// Counts ink pixel by pixel in rows [y0, y1). Rows off the page add nothing, so callers that
// subtract the result from a band's height see them as white.
int32_t ExactColumnCount(int32_t x, int32_t y0, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = std::max(y0, 0); y < std::min(y1, Finder_PageHeight()); ++y) {
        n += Finder_Ink(y, x);
    }
    return n;
}

// Counts the columns in [sc, ec) where the line from (sr, sc) to (er, ec) lies on an ink edge:
// white just above and black just below for a top edge, the reverse for a bottom edge. Columns
// whose sample rows leave the page are not counted.
int32_t CountEdgeColumns(int32_t sr, int32_t sc, int32_t er, int32_t ec, bool topMode) {
    const int32_t width = Finder_PageWidth(), height = Finder_PageHeight();
    if (ec == sc) {
        return 0;
    }
    const double offset = 0.05 * Scale_Space() / 1024.0;
    int32_t count = 0;
    for (int32_t x = std::max(sc, 0); x < ec && x < width; ++x) {
        const double yc = sr + static_cast<double>(x - sc) * (er - sr) / (ec - sc);
        const int32_t ya = static_cast<int32_t>(std::lround(yc - offset));
        const int32_t yb = static_cast<int32_t>(std::lround(yc)) + 1;
        if (ya < 0 || ya >= height || yb < 0 || yb >= height) {
            continue;
        }
        const bool a = Finder_Ink(ya, x) != 0, b = Finder_Ink(yb, x) != 0;
        count += (topMode ? (!a && b) : (a && !b)) ? 1 : 0;
    }
    return count;
}

// Adds up the penalties for a fitted beam, lower being better: slope and scatter, missing edges,
// blurred ends and white inside. Thickness t is in 1/1024 pixel, rows and columns are in pixels,
// and n is the number of runs behind the fit.
int64_t Score(int32_t left, int32_t right, int32_t leftRow, int32_t rightRow, int32_t t, const LineFit& fit,
              int32_t n) {
    const int32_t S = Scale_Space(), T = Findstav_PageThickness();
    // Fit.
    const double w = std::exp(-0.05 * n);
    const double unit = 0.05 * S / 1024.0;
    // Mean squared deviation in units of a twentieth of a space, which makes it independent of the
    // scan's size. The weight w blends it with 1, since few runs fit a line too easily: at n = 10
    // the measured value counts for about 39 percent, at n = 60 for about 95.
    const double r = (fit.residual / n) / (unit * unit);
    int64_t score = std::llround(250 * std::fabs(fit.slope)) + std::llround(75 * ((1 - w) * r + w));
    // Edges.
    const int32_t h = (t / 2 + 512) / 1024;
    // Each end of an edge line may shift by up to m rows, independently of the other, and top and
    // bottom are searched separately, so small errors in slope or thickness cost nothing. With T =
    // 2048 and S = 20480, m is 6108 / 1024 = 5, which means 121 lines for each edge.
    const int32_t m = (T + (10 * S + 50) / 100 + 2012) / 1024;
    int32_t top = 0, bottom = 0;
    for (int32_t a = -m; a <= m; ++a) {
        for (int32_t b = -m; b <= m; ++b) {
            top = std::max(top, CountEdgeColumns(leftRow - h + a, left, rightRow - h + b, right, true));
            bottom =
                std::max(bottom, CountEdgeColumns(leftRow + h + a, left, rightRow + h + b, right, false));
        }
    }
    // The number of edge columns expected, top and bottom together. Beyond three spaces just half
    // of the excess is asked for, so a long beam may have parts of its edges hidden: at a space of
    // 20, a width of 100 expects 130 rather than 200.
    int64_t L = 2 * int64_t{right - left};
    if (L > Sp(300)) {
        L = (Sp(300) + L) / 2;
    }
    const int64_t miss = L - top - bottom;
    if (miss > 0 && L > 0) {
        // The penalty is quadratic in the missing share: half missing adds 512, all missing adds
        // 2048, which is already more than MakeBeam accepts unless the length scaling below
        // reduces it.
        const int64_t q = 1024 * miss / L;
        score += 2 * (q * q / 1024);
    }
    // Ends.
    const int32_t r8 = Sp(8);
    // The choice keeps a above r8 and at least 1. Both search loops below therefore run, and
    // INT32_MIN never reaches the subtraction from tp.
    const int32_t a = r8 < Sp(15) ? Sp(15) : r8 + 1;
    const int32_t b = std::max(Sp(30), a);
    const int32_t tp = (t + 512) / 1024;
    // The sharpest rise in ink near each end, comparing a column with the one r8 further out. A
    // clean end should rise by the beam's thickness tp; a rise of half that adds 256, no rise adds
    // 1024.
    int32_t vLeft = INT32_MIN, vRight = INT32_MIN;
    for (int32_t x = left - a; x <= left + a - 1; ++x) {
        const int32_t y0 = leftRow - h - b, y1 = leftRow + h + b;
        vLeft = std::max(vLeft, ExactColumnCount(x, y0, y1) - ExactColumnCount(x - r8, y0, y1));
    }
    for (int32_t x = right - a; x <= right + a - 1; ++x) {
        const int32_t y0 = rightRow - h - b, y1 = rightRow + h + b;
        vRight = std::max(vRight, ExactColumnCount(x, y0, y1) - ExactColumnCount(x + r8, y0, y1));
    }
    for (const int32_t v : {vLeft, vRight}) {
        if (tp > 0 && v < tp) {
            const int64_t q = 1024 * int64_t{tp - v} / tp;
            score += q * q / 1024;
        }
    }
    // White along the centre line.
    const int32_t ww = std::max<int32_t>(1, (3 * t / 8 + 512) / 1024);
    // Measures white in a band of 2 * ww - 1 rows around the line, narrower than the beam so that
    // ragged edges do not count. For t = 6144, ww is 2 and the band 3 rows. The squared share is
    // severe: 5 percent white adds 500, 10 percent adds 2000.
    int64_t white = 0, total = 0;
    for (int32_t x = left; x < right; ++x) {
        const int32_t y = leftRow + static_cast<int32_t>(Finder_DivRound(
                                        int64_t{x - left} * (rightRow - leftRow), right - left));
        white += (2 * ww - 1) - ExactColumnCount(x, y - ww + 1, y + ww);
        total += 2 * ww - 1;
    }
    if (total > 0) {
        const double f = static_cast<double>(white) / static_cast<double>(total);
        score += static_cast<int64_t>(200000 * f * f);
    }
    // Past four spaces the whole score shrinks in proportion to the length, so a beam of eight
    // spaces is charged half.
    if (right - left > Sp(400)) {
        score = score * Sp(400) / (right - left);
    }
    return score;
}

void Append(const BeamRecord& record) {
    g_beam.table.AppendSlot() = record;
}

// Fits, extends and scores one cluster of the second merge, and appends up to two records for it.
// Clusters of half a space of columns or fewer are dropped, as are those whose runs fill less than
// about half of the columns they span.
void MakeBeam(MergeNode* head) {
    const BeamStrip& totals = FirstStrip(head);
    const int32_t n = totals.clusterCount;
    const BeamRun& firstRun = FirstRun(totals);
    const BeamRun& lastRun = LastRun(LastStrip(head));
    if (n <= Sp(50) || (lastRun.column - firstRun.column) / 2 > n) {
        return;
    }
    std::vector<int32_t> xs, ys;
    int64_t lengths = 0;
    for (const MergeNode* node = head; node != nullptr; node = node->next) {
        const BeamStrip& s = *static_cast<const BeamStrip*>(node->item);
        for (int i = 0; i < s.ownCount; ++i) {
            xs.push_back(s.runs[i].column);
            // The sum of both ends is twice the centre, which keeps half pixels in integers: a run
            // [10, 15) gives 25 for 12.5. The fit is scaled back afterwards, slope and intercept
            // by 2 and the squared residual by 4.
            ys.push_back(s.runs[i].first + s.runs[i].end);
            lengths += s.runs[i].end - s.runs[i].first;
        }
    }
    LineFit fit = Lsq_FitLine(xs.data(), ys.data(), static_cast<int>(xs.size()));
    fit.slope /= 2;
    fit.intercept /= 2;
    fit.residual /= 4;
    const auto row = [&](double x) { return fit.slope * x + fit.intercept; };
    const int32_t t = static_cast<int32_t>(Finder_DivRound(1024 * lengths, n));
    const int32_t t6 = (t / 6 + 512) / 1024, t3 = (t / 3 + 512) / 1024;
    const int32_t width = Finder_PageWidth(), height = Finder_PageHeight();
    // Whether the beam continues in column x: at least four of five samples, on the fitted line
    // and a sixth and a third of the thickness to either side, must be black. A sample row off the
    // page ends the extension.
    const auto passes = [&](int32_t x) {
        const int32_t y = static_cast<int32_t>(std::lround(row(x)));
        int black = 0;
        for (const int32_t r : {y - t3, y - t6, y, y + t6, y + t3}) {
            if (r < 0 || r >= height) {
                return false;
            }
            black += Finder_Ink(r, x);
        }
        return black >= 4;
    };
    int32_t left = firstRun.column;
    for (int32_t x = firstRun.column - 1; x >= 0 && passes(x); --x) {
        left = x;
    }
    // The walk right stops at the page's edge: a beam that reaches it is dropped below.
    int32_t right = lastRun.column + 1;
    while (right < width && passes(right)) {
        ++right;
    }
    // Both rows are read from the fitted line one column outside the ink, at left - 1 and at
    // right, which is itself exclusive.
    const int32_t leftRow = static_cast<int32_t>(std::lround(row(left - 1)));
    const int32_t rightRow = static_cast<int32_t>(std::lround(row(right)));
    if (leftRow < 0 || leftRow >= height || rightRow < 0 || rightRow >= height || left < 0 || left >= width ||
        right < 0 || right >= width) {
        return;
    }
    const int64_t cost = Score(left, right, leftRow, rightRow, t, fit, n);
    const int32_t length = right - left + 1;
    const int32_t c = static_cast<int32_t>(std::min<int64_t>(cost, INT32_MAX));
    // The two tests overlap on purpose of length: with a space of 20 pixels, a beam of 25 to 60
    // columns costing under 1200 is stored twice, first as short and then as long. At a cost of
    // 1300 just the long record is made.
    if (cost < 1200 && length <= Sp(300)) {
        Append({left, right, leftRow, rightRow, t, c, 1});
    }
    if (cost < 1400 && length >= Sp(125)) {
        Append({left, right, leftRow, rightRow, t, c, 0});
    }
}

int32_t g_slots = 0;
// Reserves two records for a cluster. The threshold has to match the first test in MakeBeam,
// because the table is allocated from this count and Append does not grow it.
void CountSlots(MergeNode* head) {
    if (FirstStrip(head).clusterCount > Sp(50)) {
        g_slots += 2;
    }
}

// The run blocks belong to the strips and go before the array that points to them. Resetting
// stripCount lets Findbeam_Free call this again after Findbeam_Find has already done so.
void FreeStrips() {
    for (int32_t i = 0; i < g_beam.stripCount; ++i) {
        Heap_FreeOf(g_beam.strips[i].runs);
    }
    Heap_FreeOf(g_beam.strips);
    g_beam.stripCount = 0;
}

}  // namespace

// The run lengths, in pixels, that can be a single beam's. The least is the larger of line
// thickness plus an eighth of a space and 30 percent of a space; the most is 80 percent of a space
// plus 2. For S = 20480 and T = 2048 that is 6 to 18.
BeamRunLimits Findbeam_RunLimits() {
    const int32_t S = Scale_Space(), T = Findstav_PageThickness();
    const int32_t r = static_cast<int32_t>(Finder_DivRound(int64_t{S} * 80, 102400));
    const int32_t least = std::max(T + S / 8, (30 * S + 50) / 100);
    return {static_cast<int32_t>(Finder_DivRound(least, 1024)), r == 0 ? 3 : r + 2};
}

// The number of pieces a run is cut into, 0 meaning it is ignored. With limits of 6 and 18, a run
// of 10 rows gives 1, of 30 gives 2, of 50 gives 3 and of 60 gives 0. A run of 19 to 36 rows with
// both ends on staff lines is ignored too.
int Findbeam_PiecesOfRun(int32_t first, int32_t end, bool lineRun, bool startOnLine, bool endOnLine) {
    const BeamRunLimits l = Findbeam_RunLimits();
    const int32_t len = end - first;
    if (l.minLen <= len && len <= l.maxLen && !lineRun) {
        return 1;
    }
    if (l.maxLen < len && len <= 2 * l.maxLen && !(startOnLine && endOnLine)) {
        return 2;
    }
    if (2 * l.maxLen < len && len <= 3 * l.maxLen) {
        return 3;
    }
    return 0;
}

void Findbeam_Find() {
    Findbeam_Free();
    const int32_t S = Scale_Space(), T = Findstav_PageThickness();
    // Without the page's staff space (set once the staves are found) every run length would count as a
    // beam's and the fit's unit would be zero, giving costs that mean nothing: such a page has no beams.
    if (S <= 0) {
        return;
    }
    g_beam.leastThickness = std::max(T + S / 8, (30 * S + 50) / 100);
    g_beam.reachX = Sp(400);
    g_beam.reachY = Sp(200);
    g_beam.limit = Sp(1500);
    Merger_Begin();
    const VertSeg* runs = Vertsegs_Table();
    for (int32_t i = 0; i < Vertsegs_Count(); ++i) {
        const VertSeg& v = runs[i];
        switch (Findbeam_PiecesOfRun(v.top, v.end, v.onLine != 0, v.topOnLine != 0, v.endOnLine != 0)) {
            case 1:
                AddPiece(v.column, v.top, v.end);
                break;
            case 2: {
                // The row at the cut goes to neither piece: a run [0, 31) becomes [0, 15) and [16,
                // 31). Pieces of one run share a column, so PieceDistance never joins them to each
                // other directly.
                const int32_t mid = (v.top + v.end) / 2;
                AddPiece(v.column, v.top, mid);
                AddPiece(v.column, mid + 1, v.end);
                break;
            }
            case 3: {
                // Thirds, again leaving out a row at each cut: [0, 50) becomes [0, 16), [17, 33)
                // and [34, 50).
                const int32_t a = (v.end + 2 * v.top) / 3, b = (v.top + 2 * v.end) / 3;
                AddPiece(v.column, v.top, a);
                AddPiece(v.column, a + 1, b);
                AddPiece(v.column, b + 1, v.end);
                break;
            }
            default:
                break;
        }
    }
    // The limit is in PieceDistance's units, four times a squared difference in pixels. With Sp(5)
    // = 1 it is 16, the cost of mean lengths 2 pixels apart.
    const int32_t firstLimit = 4 * (Sp(5) + 1) * (Sp(5) + 1);
    Merger_Cluster(PieceDistance, PieceMerge, PieceKey, PieceWindow, nullptr, 8, 8, firstLimit);
    const int32_t clusters = Merger_Count();
    if (!Heap_AllocZeroOf(g_beam.strips, int64_t{std::max(clusters, 1)} * int64_t{sizeof(BeamStrip)})) {
        EngineStop(kEngineTagNoMemory);
    }
    // The strips take copies of the runs here, before the merger is emptied and started again for
    // the second merge.
    Merger_ForEach(MakeStrip);
    Merger_FreeAll();
    Merger_Begin();
    for (int32_t i = 0; i < g_beam.stripCount; ++i) {
        // The merger is given pointers into the strips array, so the array must neither move nor
        // be freed until the second Merger_FreeAll below.
        Merger_AddItem(&g_beam.strips[i]);
    }
    Merger_Cluster(StripDistance, StripMerge, StripKey, StripWindow, StripOrder, 8, 8, g_beam.limit);
    g_slots = 0;
    Merger_ForEach(CountSlots);
    const int32_t slots = std::max(1, g_slots);
    if (!Heap_AllocZeroOf(g_beam.table.records, int64_t{slots} * int64_t{sizeof(BeamRecord)})) {
        EngineStop(kEngineTagNoMemory);
    }
    g_beam.table.capacity = slots;
    g_beam.table.count = 0;
    Merger_ForEach(MakeBeam);
    for (int32_t i = 0; i < g_beam.table.count; ++i) {
        const BeamRecord& b = g_beam.table.records[i];
        // The point's number is the index in the beam table, so Findbeam_Delete can later remove
        // both ends by that index.
        Lnheadpt_Add(0, i, b.leftRow, b.left);
        Lnheadpt_Add(1, i, b.rightRow, b.right);
    }
    Merger_FreeAll();
    FreeStrips();
}

int32_t Findbeam_Count() {
    return g_beam.table.count;
}
ObjectPoint Findbeam_Left(int beam) {
    const BeamRecord& b = g_beam.table.At(beam);
    return {b.leftRow, b.left};
}
ObjectPoint Findbeam_Right(int beam) {
    const BeamRecord& b = g_beam.table.At(beam);
    return {b.rightRow, b.right};
}
int32_t Findbeam_Thickness(int beam) {
    return g_beam.table.At(beam).thickness;
}
uint8_t Findbeam_IsShort(int beam) {
    return g_beam.table.At(beam).isShort;
}
int32_t Findbeam_Cost(int beam) {
    return g_beam.table.At(beam).cost;
}
// Appends a beam without scoring it and registers its end points. The table grows by 16 records
// when full and is allocated if there is none yet, so this also works before Findbeam_Find.
int Findbeam_Add(const BeamRecord& record) {
    EngineArray<BeamRecord>& t = g_beam.table;
    if (t.count >= t.capacity) {
        const int32_t capacity = t.capacity + 16;
        const bool ok = t.records == nullptr
                            ? Heap_AllocZeroOf(t.records, int64_t{capacity} * int64_t{sizeof(BeamRecord)})
                            : Heap_ResizeOf(t.records, t.capacity, capacity);
        if (!ok) {
            EngineStop(kEngineTagNoMemory);
        }
        t.capacity = capacity;
    }
    const int index = t.count;
    Append(record);
    Lnheadpt_Add(0, index, record.leftRow, record.left);
    Lnheadpt_Add(1, index, record.rightRow, record.right);
    return index;
}
// Takes the beam's two points out of the registry. The record stays in the table, so other beams
// keep their indexes and Findbeam_Count does not change.
void Findbeam_Delete(int beam) {
    g_beam.table.At(beam);
    Lnheadpt_Remove(0, beam);
    Lnheadpt_Remove(1, beam);
}
void Findbeam_Erase(int beam) {
    const BeamRecord b = g_beam.table.At(beam);
    const int32_t h = (b.thickness / 2 + 512) / 1024;
    // Two triangles sharing the diagonal from bottom left to top right cover the beam with 4 extra
    // rows above and below and 2 extra columns at each end. A thickness of 6144 gives h = 3, so
    // the left side spans leftRow - 7 to leftRow + 7.
    const EraseTriangle t[2] = {
        {{b.leftRow - 4 - h, b.leftRow + 4 + h, b.rightRow - 4 - h}, {b.left - 2, b.left - 2, b.right + 2}},
        {{b.rightRow + 4 + h, b.leftRow + 4 + h, b.rightRow - 4 - h}, {b.right + 2, b.left - 2, b.right + 2}},
    };
    Pixerase_Triangles(2, t);
}

void Findbeam_Free() {
    FreeStrips();
    Heap_FreeOf(g_beam.table.records);
    g_beam = BeamState{};
}
