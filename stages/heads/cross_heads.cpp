// A cross head is read from its middle outwards: the run where its strokes cross, then on each row the two
// strokes about that column, which must lie as far left of it as right, draw apart the further the row is
// from the middle, and be as far apart above the middle as below it, with paper outside them. The stem
// that leaves one of its ends tells it from the crossings of other strokes; the width tells it from a
// double sharp.
#include "stages/heads/cross_heads.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "assembly/stem_candidates.h"

namespace {

constexpr int32_t kAccepted = 80;  // the share of rows that must read as a cross's, in per cent

// The strokes of one row about the crossing column: apart (two runs, paper between them) or still joined
// (one run through the column).
struct Strokes {
    bool apart = false;
    int32_t leftOuter = 0;
    int32_t leftInner = 0;
    int32_t rightInner = 0;
    int32_t rightOuter = 0;
};

// The strokes of row about cx, each within reach of it; false when a stroke runs on past reach or there
// is none on a side.
bool ReadStrokes(const NoteheadPage& page, int32_t row, int32_t cx, int32_t reach, Strokes* s) {
    const int32_t lo = cx - reach, hi = cx + reach;
    if (page.Ink(cx, row)) {
        int32_t l = cx, r = cx;
        while (l > lo && page.Ink(l - 1, row))
            --l;
        while (r < hi && page.Ink(r + 1, row))
            ++r;
        *s = {false, l, cx, cx, r};
        return l > lo && r < hi;
    }
    int32_t li = cx, ri = cx;
    while (li > lo && !page.Ink(li, row))
        --li;
    while (ri < hi && !page.Ink(ri, row))
        ++ri;
    if (li <= lo || ri >= hi)
        return false;
    int32_t l = li, r = ri;
    while (l > lo && page.Ink(l - 1, row))
        --l;
    while (r < hi && page.Ink(r + 1, row))
        ++r;
    *s = {true, l, li, ri, r};
    return l > lo && r < hi;
}

// The crossing column on row: the middle of the paper between the first run right of x (paper at x) and
// a run of about its width just after it, when the strokes have already parted there, at least a third
// of a gap from x; else the middle of the first run, which must start a quarter gap from x at least. False
// also when the first run is wider than three quarters of a gap.
bool CrossingOnRow(const NoteheadPage& page, int32_t row, int32_t x, int32_t W, int32_t* cx) {
    if (page.Ink(x, row))
        return false;
    int32_t a = x + 1;
    while (a <= x + W && !page.Ink(a, row))
        ++a;
    if (a > x + W)
        return false;
    int32_t b = a;
    while (b < a + W && page.Ink(b + 1, row))
        ++b;
    const int32_t width = b - a + 1;
    if (width * 4 > 3 * W)
        return false;
    int32_t c = b + 1;
    while (c <= b + W / 3 && !page.Ink(c, row))
        ++c;
    if (c <= b + W / 3) {
        int32_t d = c;
        while (d < c + W && page.Ink(d + 1, row))
            ++d;
        if (std::abs((d - c + 1) - width) <= std::max(2, width / 2) && (b + c) / 2 - x >= W / 3) {
            *cx = (b + c) / 2;
            return true;
        }
    }
    if (a - x < W / 4)
        return false;
    *cx = (a + b) / 2;
    return true;
}

}  // namespace

bool EvaluateCrossHead(const NoteheadPage& page, const NoteheadBand& band, bool line, int32_t headWidth,
                       NoteheadSlot* slot) {
    if (slot == nullptr || band.small || band.special || band.W < 8 || headWidth <= 0)
        return false;
    const int32_t W = band.W;
    const int32_t x = band.x;
    const int32_t V = std::max(band.V, 1);
    const int32_t ht = (std::max(band.t, 1) + 1) / 2;
    const int32_t yc = (band.y0 + band.y1 + 1) / 2;
    const int32_t half = (band.y1 - band.y0) / 2;
    // The strokes end at the lines about a space, or about the middle of the spaces about a line.
    const int32_t e = line ? half : half - ht;
    if (e < 4 || yc - e - 2 * W < 0 || yc + e + 2 * W >= page.height || x < 2 || x + 2 * W >= page.width)
        return false;
    // The line through a line position's middle, as thick as the page draws it there: the rows about the
    // middle that hold ink over three quarters of the two gaps from the column on.
    auto lineRow = [&](int32_t row) { return page.RowInk(row, x, x + 2 * W - 1) * 4 >= 3 * 2 * W; };
    int32_t lineTop = yc, lineBottom = yc;
    if (line) {
        while (lineTop > yc - 2 * ht - 2 && lineRow(lineTop - 1))
            --lineTop;
        while (lineBottom < yc + 2 * ht + 2 && lineRow(lineBottom + 1))
            ++lineBottom;
        lineTop = std::min(lineTop, yc - ht);
        lineBottom = std::max(lineBottom, yc + ht);
    }
    auto onLine = [&](int32_t row) { return line && row >= lineTop - 1 && row <= lineBottom + 1; };

    // The crossing, read on the middle row, or just above and below the line through it.
    int32_t cx = 0;
    if (line) {
        int32_t above = 0, below = 0;
        if (!CrossingOnRow(page, lineTop - 2, x, W, &above) ||
            !CrossingOnRow(page, lineBottom + 2, x, W, &below) || std::abs(above - below) > V + 1)
            return false;
        cx = (above + below) / 2;
    } else if (!CrossingOnRow(page, yc, x, W, &cx)) {
        return false;
    }

    // Row by row; gaps[d] holds the paper between the strokes d rows above (0) and below (1) the middle.
    const int32_t tol = V + 1;
    std::vector<int32_t> gaps[2] = {std::vector<int32_t>(e, -1), std::vector<int32_t>(e, -1)};
    // The strokes' outer edges on the rows read well, as their distances left and right of the crossing.
    std::vector<int32_t> outLeft[2] = {std::vector<int32_t>(e, -1), std::vector<int32_t>(e, -1)};
    std::vector<int32_t> outRight[2] = {std::vector<int32_t>(e, -1), std::vector<int32_t>(e, -1)};
    int32_t rows = 0, good = 0;
    int32_t left = cx, right = cx;
    for (int32_t d = -(e - 1); d <= e - 1; ++d) {
        const int32_t row = yc + d;
        if (onLine(row))
            continue;
        ++rows;
        Strokes s;
        if (!ReadStrokes(page, row, cx, W, &s))
            continue;
        const int32_t reachLeft = cx - s.leftOuter, reachRight = s.rightOuter - cx;
        if (std::abs(reachLeft - reachRight) > 2 * tol + W / 5)
            continue;
        if (s.apart) {
            if (std::abs(s.leftInner + s.rightInner - 2 * cx) > 2 * tol)
                continue;
            if ((s.leftInner - s.leftOuter + 1) * 5 > 3 * W || (s.rightOuter - s.rightInner + 1) * 5 > 3 * W)
                continue;
            gaps[d < 0 ? 0 : 1][std::abs(d)] = s.rightInner - s.leftInner - 1;
        } else if (s.rightOuter - s.leftOuter + 1 > W || 3 * std::abs(d) > 2 * e) {
            continue;
        } else {
            gaps[d < 0 ? 0 : 1][std::abs(d)] = 0;
        }
        // Paper just outside the strokes, or a stem that passes the whole head (a chord's, from a head
        // beyond this one), but for the rows near the ends, where the head's own stem leaves.
        auto clear = [&](int32_t c) { return !page.Ink(c, row) || page.Upright(c, yc - e, yc + e); };
        if (std::abs(d) * 10 < 7 * e && (!clear(s.leftOuter - 2) || !clear(s.rightOuter + 2)))
            continue;
        ++good;
        outLeft[d < 0 ? 0 : 1][std::abs(d)] = cx - s.leftOuter;
        outRight[d < 0 ? 0 : 1][std::abs(d)] = s.rightOuter - cx;
        left = std::min(left, s.leftOuter);
        right = std::max(right, s.rightOuter);
    }
    if (rows < e || good * 100 < kAccepted * rows)
        return false;
    // The strokes draw apart away from the middle, alike above and below it, and near the ends stand at
    // least a quarter of a gap apart.
    int32_t widest = -1, unlike = 0, pairs = 0;
    for (int side = 0; side < 2; ++side) {
        int32_t last = -1;
        for (int32_t d = 0; d < e; ++d) {
            const int32_t g = gaps[side][d];
            if (g < 0)
                continue;
            if (g + tol < last)
                return false;
            last = std::max(last, g);
            if (d * 10 >= 8 * e)
                widest = std::max(widest, g);
        }
    }
    for (int32_t d = 1; d < e; ++d) {
        if (gaps[0][d] >= 0 && gaps[1][d] >= 0) {
            ++pairs;
            unlike += std::abs(gaps[0][d] - gaps[1][d]) > 2 * tol ? 1 : 0;
        }
    }
    if (widest * 4 < W || pairs * 2 < e || unlike * 5 > pairs)
        return false;
    // Both strokes lean: the arms run out from the crossing, the outer edge of each moving out by a fifth of
    // a gap over the reach at the least. One arm may not: the one the head's stem leaves, which takes the
    // stem's edge for its own on the rows near its end where they join (a slur beside a stem draws away
    // from it on one side only, and both arms of the stem's side stand still).
    int32_t still = 0;
    for (const std::vector<int32_t>* out : {outLeft, outRight}) {
        for (int side = 0; side < 2; ++side) {
            double n = 0, sd = 0, so = 0, sdd = 0, sdo = 0;
            int32_t nearest = e, furthest = -1;
            for (int32_t d = 0; d < e; ++d) {
                if (out[side][d] < 0)
                    continue;
                n += 1, sd += d, so += out[side][d], sdd += double(d) * d, sdo += double(d) * out[side][d];
                nearest = std::min(nearest, d), furthest = std::max(furthest, d);
            }
            const double spread = n * sdd - sd * sd;
            if (n < 2 || (furthest - nearest) * 3 < e || spread <= 0)
                return false;
            const double slope = (n * sdo - sd * so) / spread;
            still += slope * e * 5 < W ? 1 : 0;
        }
    }
    if (still > 1)
        return false;
    const int32_t width = right - left + 1;
    if (left < x - V || left > x + V || width * 4 < headWidth * 3 || width * 2 > headWidth * 3)
        return false;
    // A stem up from the top right end, or down from the bottom left one.
    const int32_t top = yc - e, bottom = yc + e;
    if (!page.StemAtAnEnd(left, right, top, bottom, ht, W))
        return false;
    // 92 at the least share, as the confidence filter asks of a crotchet's head; 100 when every row reads.
    const int32_t confidence = 92 + (good * 100 / rows - kAccepted) * 2 / 5;
    if (!SlotIsBetter(width, confidence, *slot))
        return false;
    slot->left = left;
    slot->right = static_cast<int16_t>(right);
    slot->top = top;
    slot->bottom = bottom;
    slot->confidence = confidence;
    slot->small = 0;
    return true;
}

bool EvaluateCircledCrossHead(const NoteheadPage& page, const NoteheadBand& band, bool line,
                              NoteheadSlot* slot) {
    if (slot == nullptr || band.small || band.special || band.W < 8 || line)
        return false;
    const int32_t W = band.W;
    const int32_t x = band.x;
    const int32_t V = std::max(band.V, 1);
    const int32_t yc = (band.y0 + band.y1 + 1) / 2;
    if (yc - W < 0 || yc + W >= page.height || x < 2 || x + 3 * W >= page.width)
        return false;
    // The middle row: the ring's left side at the column, paper, the crossing, paper as wide again, the
    // ring's right side (with the stem, when it leaves there).
    auto runFrom = [&](int32_t from, int32_t limit, int32_t* a, int32_t* b) {
        int32_t c = from;
        while (c <= limit && !page.Ink(c, yc))
            ++c;
        if (c > limit)
            return false;
        *a = c;
        while (c + 1 <= limit + W && page.Ink(c + 1, yc))
            ++c;
        *b = c;
        return true;
    };
    int32_t ringLeft = 0, ringLeftEnd = 0, crossA = 0, crossB = 0, ringRight = 0, ringRightEnd = 0;
    if (!runFrom(x, x + V, &ringLeft, &ringLeftEnd) || (ringLeftEnd - ringLeft + 1) * 4 > W + 4 ||
        !runFrom(ringLeftEnd + 2, ringLeftEnd + W, &crossA, &crossB) || (crossB - crossA + 1) * 2 > W ||
        !runFrom(crossB + 2, crossB + W, &ringRight, &ringRightEnd) ||
        (ringRightEnd - ringRight + 1) * 4 > W + 4)
        return false;
    const int32_t paperLeft = crossA - ringLeftEnd - 1, paperRight = ringRight - crossB - 1;
    const int32_t cx = (crossA + crossB) / 2;
    const int32_t width = ringRightEnd - ringLeft + 1;
    if (std::abs(paperLeft - paperRight) > 3 || std::abs(ringLeft + ringRight - 2 * cx) > 4 ||
        width * 10 < 11 * W || width * 10 > 19 * W || page.Ink(ringLeft - 2, yc))
        return false;
    // The crossing's own middle row: the middle of its column's ink about the band's middle.
    int32_t crossTop = yc, crossBottom = yc;
    while (crossTop > yc - W / 2 && page.Ink(cx, crossTop - 1))
        --crossTop;
    while (crossBottom < yc + W / 2 && page.Ink(cx, crossBottom + 1))
        ++crossBottom;
    if ((crossBottom - crossTop + 1) * 2 > W)
        return false;
    const int32_t ym = (crossTop + crossBottom) / 2;
    // Over and under the middle the strokes part, alike on both sides and further apart on each row out,
    // with paper between each stroke and the ring on the rows near the middle.
    const int32_t reach = (width - 2) / 2;
    int32_t rows = 0, good = 0;
    for (const int step : {-1, 1}) {
        int32_t last = -1;
        for (int32_t d = 2 + (crossBottom - crossTop) / 2; d <= W / 3 + 1; ++d) {
            const int32_t y = ym + step * d;
            if (page.RowInk(y, x - W / 2, x + 2 * W) * 10 >= 9 * (5 * W / 2 + 1))
                continue;  // a line through the head
            ++rows;
            if (page.Ink(cx, y))
                continue;
            int32_t l = cx, r = cx;
            while (l > cx - reach && !page.Ink(l, y))
                --l;
            while (r < cx + reach && !page.Ink(r, y))
                ++r;
            const int32_t apart = r - l;
            if (l <= cx - reach || r >= cx + reach || std::abs((cx - l) - (r - cx)) > 3 || apart <= last)
                continue;
            int32_t lo = l, ro = r;
            while (lo > cx - reach && page.Ink(lo - 1, y))
                --lo;
            while (ro < cx + reach && page.Ink(ro + 1, y))
                ++ro;
            if (page.Ink(lo - 1, y) || page.Ink(ro + 1, y) || (l - lo + 1) * 2 > W || (ro - r + 1) * 2 > W)
                continue;
            last = apart;
            ++good;
        }
    }
    if (rows < W / 4 || good * 4 < rows * 3)
        return false;
    // Closed over and under: the ring's top and bottom about two thirds of a gap from the middle, past the
    // lines about the space.
    auto closed = [&](int step) {
        for (int32_t d = W / 2; d <= 4 * W / 5; ++d) {
            const int32_t y = ym + step * d;
            const bool lineRow = page.RowInk(y, cx - 3 * W / 2, cx + 3 * W / 2) * 10 >= 9 * (3 * W + 1);
            if (page.Ink(cx, y) && !lineRow)
                return true;
        }
        return false;
    };
    if (!closed(-1) || !closed(1))
        return false;
    // Sure once the ring closes about the strokes: the cross evaluator may rate the strokes inside alone.
    constexpr int32_t confidence = 100;
    if (!SlotIsBetter(width, confidence, *slot))
        return false;
    slot->left = ringLeft;
    slot->right = static_cast<int16_t>(ringRightEnd);
    slot->top = ym - W / 2;
    slot->bottom = ym - W / 2 + W;
    slot->confidence = confidence;
    slot->small = 0;
    return true;
}

void CrossHeads_MeasureStems(const uint8_t* image, int32_t imageWords, NoteRecord* notes, int32_t* noteCount,
                             int32_t group, const StaveRecord* staves, int32_t staveCount, float halfSpace,
                             int32_t first) {
    if (image == nullptr || notes == nullptr || noteCount == nullptr)
        return;
    const int32_t unit = std::max(ScaleUnit(), 1);
    const int32_t gap = static_cast<int32_t>(2 * halfSpace);
    const int32_t count = std::min(*noteCount, kMaxNotes);
    for (int32_t i = std::max(first, 0); i < count; ++i) {
        NoteRecord& n = notes[i];
        if (n.doubt > kDoubtValid || (n.headStyle != 1 && n.headStyle != kHeadSlash))
            continue;
        // Corner 1 (right, up), its walk's first step on the gap over the head's top; corner 2 (left, down),
        // on the gap under its bottom. The windows stand where the measurement puts them.
        struct Corner {
            int k;
            int32_t windowLeft, startY;
            int32_t side;
            bool down;
        };
        // A slash's box holds a normal head's rows, and the slash runs on half a gap under them: its down
        // stem is measured from under the box, and again from under the slash (on a scan the walk can lose
        // the stem inside the slash's lower end).
        const bool slash = n.headStyle == kHeadSlash;
        const Corner corners[3] = {{1, n.right - 4 * unit, n.top - gap, 1, false},
                                   {2, n.left - 4 * unit, n.bottom + 1, 0, true},
                                   {2, n.left - 4 * unit, n.bottom + 1 + gap / 2, 0, true}};
        for (const Corner& c : corners) {
            if (&c == &corners[2] && !slash)
                continue;
            int16_t length = 0, shape = 0;
            MeasureStem(image, imageWords, c.windowLeft, c.startY, 8 * unit, gap, &length, &shape, notes,
                        noteCount, staves, staveCount, group, i, false, c.side, c.down);
            // A column this far out from the head's edge belongs to something else.
            if ((shape & 0xff) < 2 * unit)
                length = 0;
            if (length > n.stemLength[c.k]) {
                n.stemLength[c.k] = length;
                n.stemShape[c.k] = shape;
            }
        }
    }
}
