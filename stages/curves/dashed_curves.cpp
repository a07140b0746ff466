// Dashed curves: the dashes of a stave are measured as the scan meets them and joined after it, the gaps
// between them bridged by straight pieces, so that the joined stroke is fitted like a traced one.
#include "stages/curves/dashed_curves.h"

#include <algorithm>
#include <cstdlib>

#include "assembly/stave_group_lookups.h"
#include "stages/curves/curve_fitting.h"

namespace {

// Two dashes in a row are not enough to store; JoinDashes drops any chain shorter than this.
constexpr int32_t kLeastDashes = 3;
// The same room as a joined left and right trace, 1000 points; StoreChain cuts a longer chain off
// there.
constexpr int32_t kMostJoinPoints = 2 * kTracePoints;

// The stroke's y at x along the chain's dashes and the straight bridges between them.
int32_t ChainY(const std::vector<const DashPiece*>& chain, int32_t x) {
    // The dashes must run left to right without sharing a column, so the first one ending at or
    // after x decides. With one dash ending at x 40, y 100 and the next starting at x 50, y 110, x
    // 45 lies on the bridge and gives 100 + 10 * 5 / 10 = 105.
    for (size_t i = 0; i < chain.size(); ++i) {
        const DashPiece& d = *chain[i];
        if (x <= d.right) {
            if (x >= d.left && d.right > d.left) {
                return d.yLeft + (d.yRight - d.yLeft) * (x - d.left) / (d.right - d.left);
            }
            // Takes a dash one column wide, where the slope above would divide by zero, and an x
            // before the first dash.
            if (i == 0 || x >= d.left) {
                return d.yLeft;
            }
            const DashPiece& p = *chain[i - 1];
            // The divisor is positive because JoinDashes only links a dash that starts right of
            // the last one's end.
            return p.yRight + (d.yLeft - p.yRight) * (x - p.right) / (d.left - p.right);
        }
    }
    return chain.back()->yRight;
}

// Samples the chain at the tracer's own spacing, so that FitTrace, the collision test and
// StoreCurve treat it like a traced stroke.
void StoreChain(const std::vector<const DashPiece*>& chain, const CurveStaveScan& c) {
    const int32_t s = c.s, spacing = kPointColumns * s;
    const int32_t x0 = chain.front()->left;
    // Rounding down keeps the last sample on or before the last dash's end: with s 2 and a chain
    // reaching 100 pixels, 100 / 8 + 1 = 13 samples, the last at 96.
    const int32_t n = std::min(kMostJoinPoints, (chain.back()->right - x0) / spacing + 1);
    const StaveRecord& stave = c.staves[c.stave];
    const int32_t near = std::max(1, (stave.valueB + 1) / 2);
    std::vector<int32_t> y(size_t(n), 0);
    std::vector<uint8_t> tall(size_t(n), 0), onLine(size_t(n), 0);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t x = x0 + k * spacing;
        y[size_t(k)] = ChainY(chain, x);
        for (int32_t line = 0; line < stave.lines; ++line) {
            if (std::abs(y[size_t(k)] - (stave.topY + Stave_LineYRounded(c.staves, c.stave, line, x))) <=
                near) {
                onLine[size_t(k)] = 1;
                break;
            }
        }
    }
    FitResult fit;
    // A dashed straight line is an ottava's or a pedal's, not half of a hairpin: only curves are kept.
    if (FitTrace(FitPoints{y.data(), tall.data(), onLine.data(), n}, s, c.tolerance, &fit, c.bandTop,
                 c.bandBottom) != 2) {
        return;
    }
    // The fit may keep only part of the samples, so the index into y and the pixel offset of the
    // start must be moved together.
    const int32_t* fitted = y.data() + fit.first;
    const int32_t start = x0 + fit.startOffset;
    if (CurveCollides(fitted, fit.count, spacing, start, c)) {
        return;
    }
    StoreCurve(start, fitted[0], spacing * (fit.count - 1), fitted[fit.count - 1], fit, c);
}

}  // namespace

// Flood fills the figure from (x, y) with its own stack, diagonal neighbours included, and
// measures it by column. out is written only when the answer is true.
bool MeasureDash(const TraceContext& image, int32_t x, int32_t y, int32_t gap, int32_t s, DashPiece* out) {
    if (gap < 4 || s < 1 || !TraceInk(image, x, y)) {
        return false;
    }
    // The figure is filled inside a box a gap to each side and half a gap up and down; ink on the box's
    // edge means the figure goes on beyond it.
    const int32_t bx0 = x - gap, bx1 = x + gap, by0 = y - gap / 2, by1 = y + gap / 2;
    const int32_t w = bx1 - bx0 + 1, h = by1 - by0 + 1;
    std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
    std::vector<int32_t> columnInk(size_t(w), 0), columnSum(size_t(w), 0);
    std::vector<std::pair<int32_t, int32_t>> stack{{x, y}};
    seen[size_t(y - by0) * size_t(w) + size_t(x - bx0)] = 1;
    DashPiece d{x, x, y, y, y, y};
    while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        // This test must come before the neighbours are visited: it also keeps nx and ny inside
        // the seen array, since a pixel off the edge has its whole neighbourhood in the box.
        if (px == bx0 || px == bx1 || py == by0 || py == by1) {
            return false;
        }
        columnInk[size_t(px - bx0)] += 1;
        columnSum[size_t(px - bx0)] += py;
        d.left = std::min(d.left, px);
        d.right = std::max(d.right, px);
        d.top = std::min(d.top, py);
        d.bottom = std::max(d.bottom, py);
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t nx = px + dx, ny = py + dy;
                uint8_t& mark = seen[size_t(ny - by0) * size_t(w) + size_t(nx - bx0)];
                if (mark == 0 && TraceInk(image, nx, ny)) {
                    // Marked when pushed, not when popped, so that no pixel is counted twice in
                    // the column sums.
                    mark = 1;
                    stack.emplace_back(nx, ny);
                }
            }
        }
    }
    const int32_t length = d.right - d.left + 1, height = d.bottom - d.top + 1;
    const int32_t thickness = *std::max_element(columnInk.begin(), columnInk.end());
    // With a gap of 20 and s 1, a dash is 3 to 20 columns long and at most max(2, 5) + 1 = 6
    // thick; one 6 long may be at most 4 thick.
    if (length < 3 * s || length > gap || height > length || 2 * length < 3 * thickness ||
        thickness > std::max(2 * s, gap / 4) + 1) {
        return false;
    }
    // The mean row of the ink in the end column; the column holds ink by the way left and right
    // were found, so the divisor is not zero.
    d.yLeft = columnSum[size_t(d.left - bx0)] / columnInk[size_t(d.left - bx0)];
    d.yRight = columnSum[size_t(d.right - bx0)] / columnInk[size_t(d.right - bx0)];
    *out = d;
    return true;
}

// Builds chains greedily: each dash takes the unused follower with the smallest gap, the smaller
// rise deciding a tie. The sort must come first, as the chain keeps pointers into pieces.
void JoinDashes(std::vector<DashPiece>& pieces, const CurveStaveScan& c) {
    std::sort(pieces.begin(), pieces.end(), [](const DashPiece& a, const DashPiece& b) {
        return a.left != b.left ? a.left < b.left : a.top < b.top;
    });
    const int32_t widest = c.tolerance * 3 / 4;
    std::vector<bool> used(pieces.size(), false);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (used[i]) {
            continue;
        }
        std::vector<const DashPiece*> chain{&pieces[i]};
        used[i] = true;
        for (size_t cur = i;;) {
            const DashPiece& a = pieces[cur];
            size_t next = pieces.size();
            int32_t bestGap = 0, bestRise = 0;
            for (size_t j = cur + 1; j < pieces.size(); ++j) {
                const DashPiece& b = pieces[j];
                const int32_t between = b.left - a.right;
                if (used[j] || between <= 0) {
                    continue;
                }
                if (between > widest) {
                    break;  // sorted by left: every later piece starts further away still
                }
                const int32_t rise = std::abs(b.yLeft - a.yRight);
                // The extra s lets rounding of the end heights pass: across 10 columns with s 2, a
                // rise of 12 is still taken.
                if (rise > between + c.s) {
                    continue;
                }
                if (next == pieces.size() || between < bestGap || (between == bestGap && rise < bestRise)) {
                    next = j;
                    bestGap = between;
                    bestRise = rise;
                }
            }
            if (next == pieces.size()) {
                break;
            }
            used[next] = true;
            chain.push_back(&pieces[next]);
            cur = next;
        }
        // The dashes of a chain that is too short stay used, so they start or join no later chain.
        if (int32_t(chain.size()) >= kLeastDashes) {
            StoreChain(chain, c);
        }
    }
}
