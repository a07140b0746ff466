// A fa head is read from a row near its middle outwards, row by row up and down along the span that carries
// it on (a solid run, or an outline's two sides with paper between them), to the rows where it ends: paper
// past its point, and past its level side the stem or paper (a line may lie along that side). One edge of
// the spans stands upright, the other falls as a straight line of between two thirds of a column and two
// and a half columns a row, and the rows narrow from the level side to the point. The rows of the lines and
// ledger lines about the head (the stave's model of them, a gap apart, and runs much longer than the head
// is wide) are passed over.
#include "stages/heads/fa_heads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "stages/heads/head_rows.h"
#include "stages/heads/notehead_cleanup.h"

namespace {

using head_rows::FitEdge;
using head_rows::kNone;
using head_rows::Run;
using head_rows::RunBetween;
using head_rows::RunThrough;
using Fit = head_rows::Fit;

// The span of row y from its first ink from column from to to on to the end of its last ink there: a run,
// or the two strokes of an outline with paper between them; none when there is no ink there.
Run SpanBetween(const NoteheadPage& page, int32_t y, int32_t from, int32_t to, int32_t reach) {
    Run span = RunBetween(page, y, from, to, reach);
    if (span.left == kNone)
        return span;
    for (int32_t c = span.right + 2; c <= to; ++c) {
        if (page.Ink(c, y)) {
            span.right = RunThrough(page, y, c, reach).right;
            c = span.right + 1;
        }
    }
    return span;
}

// One row of the walk: a line crosses it, or it holds the head's span.
struct Row {
    int32_t y = 0;
    bool line = false;
    Run run;
};

}  // namespace

bool EvaluateFaHead(const NoteheadPage& page, const NoteheadBand& band, bool line, NoteheadSlot* slots) {
    head_rows::Band b;
    if (slots == nullptr || !head_rows::ReadBand(page, band, &b))
        return false;
    const int32_t W = b.W, x = b.x, ht = b.ht, yc = b.yc;
    const int32_t longest = 2 * W;
    auto lineRow = [&](int32_t y, int32_t c) { return head_rows::LineRow(page, y, c, W); };
    // The stave's lines and ledger lines about the head, a gap apart: through its middle on a line, half a
    // gap over and under it in a space. A ledger line is too short to read as a line row.
    const int32_t gap = std::max<int32_t>(band.y1 - band.y0, 1);
    auto modelLine = [&](int32_t y) {
        // Twice the distance from the line of the model next to y.
        const int32_t d2 = ((2 * (y - yc) + (line ? 0 : gap)) % (2 * gap) + 2 * gap) % (2 * gap);
        return std::min(d2, 2 * gap - d2) <= 2 * (ht + 1);
    };
    // Within a line's reach, as a scan's wandering lines are.
    auto byModelLine = [&](int32_t y) {
        for (int32_t d = -2; d <= 2; ++d) {
            if (modelLine(y + d))
                return true;
        }
        return false;
    };
    auto clear = [&](int32_t y) { return !modelLine(y) && head_rows::ClearOfLines(page, y, x, W); };
    const int32_t start = head_rows::NearestClearRow(yc, 2 * ht + 3, clear);
    if (start == kNone)
        return false;
    // The head's first run: the first ink from the column on within half a gap. The scan rates a band only
    // where its column is mostly ink, which a fa's column is only near its upright side: the run may start
    // well left of the column.
    Run first = RunBetween(page, start, x, x + W / 2, longest);
    const int32_t stemWidth = std::max(2 * ht + 2, W / 4);
    if (first.left == kNone || first.Width() > 2 * W)
        return false;
    // A stroke no wider than a stem is one side of an outline: the upright one, whose column the scan rates,
    // with the falling one left or right of it within the head's width.
    if (first.Width() <= stemWidth) {
        // The nearer of the strokes either side (a bar line may stand a gap from the upright side).
        const int32_t across = 19 * W / 10;
        Run toLeft = {}, toRight = {};
        for (int32_t c = first.left - 2; c >= first.right - across && toLeft.left == kNone; --c) {
            if (page.Ink(c, start))
                toLeft = RunThrough(page, start, c, longest);
        }
        for (int32_t c = first.right + 2; c <= first.left + across && toRight.left == kNone; ++c) {
            if (page.Ink(c, start))
                toRight = RunThrough(page, start, c, longest);
        }
        const bool left = toLeft.left != kNone, right = toRight.left != kNone;
        if (!left && !right)
            return false;
        if (left && (!right || first.left - toLeft.right <= toRight.left - first.right))
            first.left = toLeft.left;
        else
            first.right = toRight.right;
        if (first.Width() > 2 * W)
            return false;
    }

    // The walk, up (step −1) and down (step +1): each row's run is the first ink from a little left of
    // the last run's start to its end.
    const int32_t reach = 3 * W / 2 + 2 * ht + 3;
    std::vector<Row> up, down;
    bool paperUp = false, paperDown = false;
    for (const int step : {-1, 1}) {
        std::vector<Row>& rows = step < 0 ? up : down;
        bool& paper = step < 0 ? paperUp : paperDown;
        Run last = first;
        int32_t passed = 0;  // the line rows passed over since the last row of the head
        bool lastHollow = page.RowInk(start, first.left, first.right) < first.Width();
        for (int32_t k = 1; k <= reach; ++k) {
            const int32_t y = start + step * k;
            Row r;
            r.y = y;
            if (modelLine(y) || lineRow(y, (last.left + last.right) / 2)) {
                r.line = true;
                rows.push_back(r);
                ++passed;
                continue;
            }
            // An outline's falling side moves on by up to three columns a row under the line rows passed: it
            // widens towards its level side, left going up, right going down. A filled head's run is followed
            // through its ink.
            const int32_t widen = lastHollow ? 3 * passed : 0;
            const Run s = SpanBetween(page, y, last.left - 3 - (step < 0 ? widen : 0),
                                      last.right + 1 + (step > 0 ? widen : 0), longest);
            if (s.left == kNone) {
                paper = true;
                break;
            }
            // A run much wider than a head is a line's ragged edge joined to it; one past both ends of the
            // last run is a ledger line's edge (a fa's rows grow on their falling side alone).
            if (s.Width() > longest || (s.left < last.left - 2 && s.right > last.right + 2)) {
                r.line = true;
                rows.push_back(r);
                ++passed;
                continue;
            }
            r.run = s;
            last = s;
            lastHollow = page.RowInk(y, s.left, s.right) < s.Width();
            passed = 0;
            rows.push_back(r);
        }
    }
    // The stem: at the end of the walk, runs no wider than a stem for more than half a gap. They are cut
    // off, with the line rows between them and the head; what stays narrow at the other end is the point.
    bool stemUp = false, stemDown = false;
    // Answers the line rows taken off the end after the head.
    auto cutStem = [&](std::vector<Row>& rows, bool* stem) {
        size_t narrow = 0;  // the rows of the run of narrow rows at the end
        size_t k = rows.size();
        while (k > 0 && (rows[k - 1].line || rows[k - 1].run.Width() <= stemWidth)) {
            if (!rows[k - 1].line)
                ++narrow;
            --k;
        }
        // Line rows at the end belong to the line the head meets.
        int32_t lines = 0;
        if (static_cast<int32_t>(narrow) * 2 > W) {
            *stem = true;
            while (k + static_cast<size_t>(lines) < rows.size() && rows[k + static_cast<size_t>(lines)].line)
                ++lines;
            rows.resize(k);
        }
        while (!rows.empty() && rows.back().line) {
            rows.pop_back();
            ++lines;
        }
        return lines;
    };
    const int32_t linesUp = cutStem(up, &stemUp);
    const int32_t linesDown = cutStem(down, &stemDown);
    // A stem up and a point under, a point over and a stem down, or (a semibreve's outline) paper at both
    // ends; a walk that ran out of room is something longer.
    if ((stemUp && stemDown) || (!stemUp && !paperUp) || (!stemDown && !paperDown))
        return false;
    const bool stemmed = stemUp || stemDown;

    std::vector<Row> rows(up.rbegin(), up.rend());
    rows.push_back(Row{start, false, first});
    rows.insert(rows.end(), down.begin(), down.end());
    const int32_t top = rows.front().y, bottom = rows.back().y;
    // A semibreve's outline stands as a fa with its stem down does, its upright side on the left: unless
    // its right side is the upright one.
    if (!stemmed) {
        std::vector<int32_t> ys, rights;
        for (const Row& r : rows) {
            if (!r.line) {
                ys.push_back(r.y);
                rights.push_back(r.run.right);
            }
        }
        stemUp = std::abs(FitEdge(ys, rights).slope) <= 0.25;
    }
    // A line along the level side or through the point hides the head's end rows: they count to its height.
    const int32_t height = bottom - top + 1 + std::min(linesUp, ht + 1) + std::min(linesDown, ht + 1);
    if (height * 10 < 6 * W || height * 10 > 13 * W)
        return false;
    // The falling edge is read away from the level side, whose corner an engraver's font rounds.
    std::vector<int32_t> ys, uprights, fallYs, falls;
    int32_t left = first.left, right = first.right, widest = 0, widestY = start;
    for (const Row& r : rows) {
        if (r.line)
            continue;
        ys.push_back(r.y);
        uprights.push_back(stemUp ? r.run.right : r.run.left);
        if ((stemUp ? r.y - top : bottom - r.y) > W / 5) {
            fallYs.push_back(r.y);
            falls.push_back(stemUp ? r.run.left : r.run.right);
        }
        left = std::min(left, r.run.left);
        right = std::max(right, r.run.right);
        if (r.run.Width() > widest)
            widest = r.run.Width(), widestY = r.y;
        // Paper beside the run (a speck of a scan's grain is one pixel).
        if ((page.Ink(r.run.left - 2, r.y) && page.Ink(r.run.left - 3, r.y)) ||
            (page.Ink(r.run.right + 2, r.y) && page.Ink(r.run.right + 3, r.y)))
            return false;
    }
    if (static_cast<int32_t>(ys.size()) * 2 < bottom - top + 1)
        return false;
    // The upright edge is the stem's: the right one with the stem up, the left one with it down; the other
    // falls to the right, and the widest row is the level side, at the stem's end.
    const Fit upright = FitEdge(ys, uprights);
    const Fit falling = FitEdge(fallYs, falls);
    const double straight = 1.5 + W / 10.0;
    if (std::abs(upright.slope) > 0.25 || upright.worst > straight || falling.slope < 0.66 ||
        falling.slope > 2.5 || falling.worst > straight)
        return false;
    if (stemUp ? widestY - top > W / 3 + ht : bottom - widestY > W / 3 + ht)
        return false;
    // The sides meet at the point: its end row is narrow.
    if ((stemUp ? rows.back() : rows.front()).run.Width() * 5 > 3 * W)
        return false;
    // Solid, or an outline: on the rows wide enough to hold both sides and paper between them, but those by
    // the ends and those a line or ledger line crosses (it runs on past the upright side), the middle between
    // the sides is ink or paper.
    int32_t inner = 0, hollow = 0;
    for (int32_t y = top + 2; y <= bottom - 2; ++y) {
        const double a = upright.At(y), b = falling.At(y);
        if (std::abs(a - b) <= 2 * stemWidth)
            continue;
        const int32_t side = static_cast<int32_t>(std::lround(a));
        if (lineRow(y, (left + right) / 2) ||
            (stemUp ? page.RowInk(y, side + 3, side + W / 3) : page.RowInk(y, side - W / 3, side - 3)) > 0)
            continue;
        ++inner;
        if (page.Ink(static_cast<int32_t>(std::lround((a + b) / 2)), y))
            continue;
        // Paper between two strokes, the sides, and no other ink between them.
        const int32_t from = static_cast<int32_t>(std::lround(std::min(a, b))) - 2;
        const int32_t to = static_cast<int32_t>(std::lround(std::max(a, b))) + 2;
        const Run one = RunBetween(page, y, from, to, longest);
        if (one.left == kNone)
            return false;
        const Run two = RunBetween(page, y, one.right + 2, to, longest);
        if (two.left == kNone || RunBetween(page, y, two.right + 2, to, longest).left != kNone)
            return false;
        ++hollow;
    }
    // A line through an outline's middle hides most of its paper: a quarter of the rows read will do.
    const bool outline = hollow >= std::max(2, inner / 4);
    if (!outline && (hollow * 5 > inner || !stemmed))
        return false;
    // A line along the level side hides its widest rows: the falling edge runs on under the line to them.
    if (stemUp)
        left = std::min(left, static_cast<int32_t>(std::lround(falling.At(top - std::min(linesUp, ht + 1)))));
    else
        right = std::max(right,
                         static_cast<int32_t>(std::lround(falling.At(bottom + std::min(linesDown, ht + 1)))));
    const int32_t width = right - left + 1;
    if (width * 10 < 10 * W || width * 10 > 19 * W || widest * 10 < 8 * W)
        return false;
    // The head's box holds no ink but its rows' (a speck of a scan's grain aside): a cross head's arms read
    // as a point and a level side with paper between them, but its other arms stand beside them.
    for (const Row& r : rows) {
        if (!r.line && page.RowInk(r.y, left, right) - page.RowInk(r.y, r.run.left, r.run.right) > 1)
            return false;
    }
    // Beside the level side, on the rows a line's reach hides but no line crosses (a line or a ledger line
    // runs on past the upright side too), the head's ink ends at its falling side: a beam that ends on the
    // line runs on from it.
    for (int32_t k = 1; k <= ht + 3; ++k) {
        const int32_t y = stemUp ? top - k : bottom + k;
        if (!byModelLine(y) || lineRow(y, (left + right) / 2) ||
            (stemUp ? page.RowInk(y, right + 3, right + W / 3) : page.RowInk(y, left - W / 3, left - 3)) > 0)
            continue;
        int32_t past = 0;  // the ink run on from the falling side's end
        for (int32_t c = stemUp ? left + 2 : right - 2; page.Ink(c, y) && past <= W / 3;
             c += stemUp ? -1 : 1) {
            if (stemUp ? c < left : c > right)
                ++past;
        }
        if (past > W / 3)
            return false;
    }
    // Centred on the band's middle row.
    if (std::abs((top + bottom) / 2 - yc) * 4 > W + 4 * ht)
        return false;
    // The stem leaves the upright side's end: up from the top right corner or down from the bottom left.
    bool stem = false;
    for (int32_t c = stemUp ? right - 3 * ht - 1 : left - 1; c <= (stemUp ? right + 1 : left + 3 * ht + 1);
         ++c) {
        if (stemUp ? page.Upright(c, top - 2 * W, top - 1) : page.Upright(c, bottom + 1, bottom + 2 * W))
            stem = true;
    }
    if (stemmed && !stem)
        return false;
    // 92 when the edges are as ragged as allowed, 100 when both are true to a pixel.
    const double rag = std::max(upright.worst, falling.worst) - 1.0;
    const int32_t confidence = 100 - std::clamp(static_cast<int32_t>(rag * 8 / (straight - 1.0)), 0, 8);
    NoteheadSlot* slot = &slots[!outline ? kSlotBlack : stemmed ? kSlotMinim : kSlotSemibreve];
    if (!SlotIsBetter(width, confidence, *slot))
        return false;
    slot->left = left;
    slot->right = static_cast<int16_t>(right);
    const int32_t middle = (top + bottom) / 2;
    slot->top = middle - W / 2;
    slot->bottom = middle - W / 2 + W;
    slot->confidence = confidence;
    slot->small = 0;
    slot->style = kHeadFa;
    return true;
}

void Fa_TakeTheirHeads(NoteRecord* notes, int32_t entry, int32_t first, int32_t* count) {
    NotesTakeHeadsInside(notes, entry, first, count,
                         [](const NoteRecord& n) { return n.headStyle == kHeadFa; });
}
