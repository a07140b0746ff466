// A breve is read from its bars inwards: the left bar at the band's column, a stroke (or two thin ones)
// that holds ink on the head's every row, then the right one about a head's width on; between them a head
// whose middle is paper with ink on either side, closed over and under. Both bars run as far up and down
// as each other: a longa's tail runs one of them on, and the strokes of a natural or a sharp stand apart
// in height and closer together.
#include "stages/heads/breve_heads.h"

#include <algorithm>
#include <cstdlib>

#include "stages/heads/notehead_cleanup.h"

namespace {

// The rows a bar must hold ink on: the head's, less the lines about a space.
struct CoreRows {
    int32_t top = 0;
    int32_t bottom = 0;
};

// Whether column c holds ink on the core rows, one row missed at the most.
bool Upright(const NoteheadPage& page, int32_t c, const CoreRows& core) {
    int32_t missed = 0;
    for (int32_t y = core.top; y <= core.bottom && missed <= 1; ++y) {
        missed += page.Ink(c, y) ? 0 : 1;
    }
    return missed <= 1;
}

// The ink run of column c through row y: its first and last rows.
void RunThrough(const NoteheadPage& page, int32_t c, int32_t y, int32_t* top, int32_t* bottom) {
    int32_t a = y, b = y;
    while (a > 0 && page.Ink(c, a - 1))
        --a;
    while (b + 1 < page.height && page.Ink(c, b + 1))
        ++b;
    *top = a;
    *bottom = b;
}

// One stroke of a bar read from its column from outwards (step +1 rightwards, −1 leftwards): the upright
// columns there, at most a third of a gap wide. Answers its far column (from − step when from is not
// upright or the stroke is wider). With merged, a wider stroke is a bar blurred into the head's rim, as on
// a photographed page, when its outer column runs on past the head's rows at both ends (the bar's own
// tips): the bar is its outer third of a gap.
int32_t StrokeEnd(const NoteheadPage& page, int32_t from, int step, int32_t W, const CoreRows& core,
                  bool merged = false, int32_t headTop = 0, int32_t headBottom = 0) {
    int32_t end = from - step;
    while (std::abs(end - from) + 1 <= W / 3 + 1 && Upright(page, end + step, core))
        end += step;
    if (std::abs(end - from) + 1 > W / 3 + 1) {
        if (!merged)
            return from - step;
        int32_t top = 0, bottom = 0;
        RunThrough(page, from, (core.top + core.bottom) / 2, &top, &bottom);
        return top < headTop && bottom > headBottom ? end - step : from - step;
    }
    return end;
}

// The bar whose outer column is from, read inwards (step +1 for the left bar, −1 for the right one): a
// stroke, or two thin ones with at most a sixth of a gap between them that run as far up and down as each
// other. Answers its inner column, from − step when there is none.
int32_t BarEnd(const NoteheadPage& page, int32_t from, int step, int32_t W, int32_t yc, int32_t slack,
               const CoreRows& core, int32_t headTop, int32_t headBottom) {
    const int32_t end = StrokeEnd(page, from, step, W, core, true, headTop, headBottom);
    if (end == from - step)
        return end;
    int32_t next = end + step;
    while (std::abs(next - end) <= W / 6 && !Upright(page, next, core))
        next += step;
    if (std::abs(next - end) > W / 6)
        return end;
    const int32_t second = StrokeEnd(page, next, step, W, core);
    if (second == next - step)
        return end;
    int32_t t1 = 0, b1 = 0, t2 = 0, b2 = 0;
    RunThrough(page, (from + end) / 2, yc, &t1, &b1);
    RunThrough(page, (next + second) / 2, yc, &t2, &b2);
    return std::abs(t1 - t2) <= slack && std::abs(b1 - b2) <= slack ? second : end;
}

// Row y between the bars (the columns after left and before right) is a head's middle: its two rims, each
// against its bar or at most a sixth of a gap from it and an eighth of the room between the bars wide at
// the least, with paper between them about the column cx, from a quarter of a gap wide to three fifths of
// that room, and no other paper. A sign between two brackets, or the strokes of two signs, leave paper
// next to a bar or more runs of it; a filled head beside a bar line leaves one thin rim.
bool HollowRow(const NoteheadPage& page, int32_t y, int32_t left, int32_t right, int32_t cx, int32_t W) {
    const int32_t loose = W / 6;
    const int32_t room = right - left - 1;
    int32_t c = left + 1;
    auto run = [&](bool ink) {
        const int32_t from = c;
        while (c < right && (page.Ink(c, y) != 0) == ink)
            ++c;
        return c - from;
    };
    if (run(false) > loose)
        return false;
    const int32_t leftRim = run(true);
    const int32_t hollowLeft = c;
    const int32_t hollow = run(false);
    const int32_t hollowRight = c - 1;
    const int32_t rightRim = run(true);
    if (hollow * 4 < W || hollow * 5 > room * 3 || hollowLeft > cx + W / 4 || hollowRight < cx - W / 4 ||
        std::min(leftRim, rightRim) * 8 < room)
        return false;
    return run(false) <= loose && c >= right;
}

// Whether column c meets ink from row y on, stepping by step (−1 up, +1 down), within reach rows.
bool ClosedFrom(const NoteheadPage& page, int32_t c, int32_t y, int step, int32_t reach) {
    for (int32_t d = 0; d <= reach; ++d) {
        if (page.Ink(c, y + step * d))
            return true;
    }
    return false;
}

// Whether a beam runs off the end row of a bar, seen in the column c just outside it: within two rows of
// the end, ink a quarter of a gap high at the least besides the rows of the lines drawn across the bars
// (from left to right), which pass beside a breve's bars too. A breve's bars end in paper.
bool BeamOffBarEnd(const NoteheadPage& page, int32_t c, int32_t end, int32_t W, int32_t left, int32_t right) {
    auto lineRow = [&](int32_t y) { return page.RowInk(y, left, right) * 10 >= 9 * (right - left + 1); };
    for (int32_t y = end - 2; y <= end + 2; ++y) {
        if (!page.Ink(c, y) || lineRow(y))
            continue;
        int32_t top = 0, bottom = 0;
        RunThrough(page, c, y, &top, &bottom);
        int32_t rows = 0;
        for (int32_t r = top; r <= bottom; ++r)
            rows += lineRow(r) ? 0 : 1;
        if (rows * 4 >= W)
            return true;
    }
    return false;
}

}  // namespace

bool EvaluateBreveHead(const NoteheadPage& page, const NoteheadBand& band, bool line, NoteheadSlot* slot) {
    if (slot == nullptr || band.small || band.special || band.W < 8)
        return false;
    const int32_t W = band.W;
    const int32_t V = std::max(band.V, 1);
    const int32_t ht = (std::max(band.t, 1) + 1) / 2;
    const int32_t yc = (band.y0 + band.y1 + 1) / 2;
    const int32_t hh = W / 2;
    if (yc - 4 * W < 0 || yc + 4 * W >= page.height || band.x < V + 2 || band.x + 4 * W >= page.width)
        return false;
    const CoreRows core{yc - hh + ht + 1, yc + hh - ht - 1};
    if (core.bottom - core.top < 3)
        return false;

    const int32_t slack = 2 * ht + 2;
    // The left bar begins at the column, give or take the sampling step.
    int32_t left = -1;
    for (int32_t c = band.x - V; c <= band.x + V && left < 0; ++c) {
        if (Upright(page, c, core) && !Upright(page, c - 1, core))
            left = c;
    }
    if (left < 0)
        return false;
    // A bar's tips reach past these rows; the side of a filled head against the lines over and under it
    // does not.
    const int32_t headTop = yc - hh - ht, headBottom = yc + hh + ht;
    const int32_t leftEnd = BarEnd(page, left, 1, W, yc, slack, core, headTop, headBottom);
    if (leftEnd < left)
        return false;
    int32_t topL = 0, bottomL = 0;
    RunThrough(page, (left + StrokeEnd(page, left, 1, W, core, true, headTop, headBottom)) / 2, yc, &topL,
               &bottomL);
    // The right bar, looked for from three gaps past the left bar back towards it: the first upright stroke
    // met that runs as far up and down as the left bar and leaves a head's room between them (the head's
    // rims are upright on its middle rows too, but shorter; a stem or a bar line beyond is longer).
    int32_t right = -1, rightStart = -1, topR = 0, bottomR = 0;
    for (int32_t c = left + 3 * W; c > leftEnd + W && right < 0; --c) {
        if (!Upright(page, c, core) || Upright(page, c + 1, core))
            continue;
        RunThrough(page, c, yc, &topR, &bottomR);
        // Bars longer than two gaps (a chord's) are held to a closer match: the stems of two flats of a key
        // signature stand so, one a little higher than the other.
        const int32_t closer = std::max(bottomL, bottomR) - std::min(topL, topR) > 2 * W ? ht + 2 : slack;
        if (std::abs(topL - topR) > closer || std::abs(bottomL - bottomR) > closer)
            continue;
        const int32_t start = BarEnd(page, c, -1, W, yc, slack, core, headTop, headBottom);
        const int32_t inner = start - leftEnd - 1;
        if (start > c || inner * 5 < W * 6 || inner * 5 > W * 13)
            continue;
        right = c;
        rightStart = start;
    }
    if (right < 0)
        return false;

    // The bars are three and a half gaps long at the most (the heads of a chord share them).
    const int32_t length = std::max(bottomL, bottomR) - std::min(topL, topR) + 1;
    if (length * 2 > 7 * W)
        return false;

    // An open head between them, closed over and under its middle: on a line, over and under the line as
    // the page draws it through the breve (the stave's model of it may stand a few rows off on a turned
    // page).
    const int32_t cx = (leftEnd + rightStart) / 2;
    int32_t rows[2] = {yc, yc};
    if (line) {
        auto lineRow = [&](int32_t y) { return page.RowInk(y, left, right) * 10 >= 9 * (right - left + 1); };
        int32_t lineTop = INT32_MAX, lineBottom = INT32_MIN;
        for (int32_t y = yc - 2 * ht - 2; y <= yc + 2 * ht + 2; ++y) {
            if (lineRow(y)) {
                lineTop = std::min(lineTop, y);
                lineBottom = std::max(lineBottom, y);
            }
        }
        if (lineTop > lineBottom)
            return false;
        rows[0] = lineTop - 2;
        rows[1] = lineBottom + 2;
    }
    for (const int32_t y : rows) {
        if (!HollowRow(page, y, leftEnd, rightStart, cx, W))
            return false;
    }
    if (!ClosedFrom(page, cx, rows[0], -1, hh + ht + 1) || !ClosedFrom(page, cx, rows[1], 1, hh + ht + 1))
        return false;
    // The hollow is a quarter of a gap high at the least (on a line, each half of it an eighth): where the
    // strokes of a cross head meet, between its arms and a ledger line, there is hardly any paper.
    auto paperFrom = [&](int32_t y, int step) {
        int32_t n = 0;
        while (n <= W && !page.Ink(cx, y + step * n))
            ++n;
        return n;
    };
    const int32_t hollowHeight = line ? 2 * std::min(paperFrom(rows[0], -1), paperFrom(rows[1], 1))
                                      : paperFrom(yc, -1) + paperFrom(yc, 1) - 1;
    if (hollowHeight * 4 < W)
        return false;

    // Paper just outside the bars, but for a line through the head's rows (a ledger line may be drawn
    // thicker than the stave's).
    const int32_t lineRows = line ? 2 * ht + 2 : 0;
    for (const int32_t c : {left - 2, right + 2}) {
        if ((page.ColumnInk(c, core.top, core.bottom) - lineRows) * 3 > core.bottom - core.top + 1)
            return false;
    }
    // Nor does a beam run off either end of a bar: the stem of a head with its beam, beside the stroke of
    // the next note's natural, stands like a breve's bars about a head's room, the head's rim and the
    // natural's other stroke for the breve's rims.
    for (const int32_t end : {topL, bottomL}) {
        if (BeamOffBarEnd(page, left - 2, end, W, left, right))
            return false;
    }
    for (const int32_t end : {topR, bottomR}) {
        if (BeamOffBarEnd(page, right + 2, end, W, left, right))
            return false;
    }

    constexpr int32_t kConfidence = 100;
    const int32_t width = right - left + 1;
    if (!SlotIsBetter(width, kConfidence, *slot))
        return false;
    slot->left = left;
    slot->right = static_cast<int16_t>(right);
    slot->top = yc - hh;
    slot->bottom = yc + hh;
    slot->confidence = kConfidence;
    slot->small = 0;
    return true;
}

void Breves_TakeTheirHeads(NoteRecord* notes, int32_t entry, int32_t first, int32_t* count) {
    constexpr int32_t kBreve = 8;
    NotesTakeHeadsInside(notes, entry, first, count, [](const NoteRecord& n) { return n.value == kBreve; });
}
