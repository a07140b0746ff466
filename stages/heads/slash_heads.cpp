// A slash is read from its middle outwards: the stroke that starts at the band's column on the middle row
// (on a line, just over and under it), then row by row up and down the run that carries it on, which must
// lean as a slash leans (its left edge a little further right on each row up), keep its thickness and end
// about a gap over and under the middle, with paper beside it. An outline is the same with a second
// stroke of its own thickness beside the first, paper between them, that leans alike; it closes at its
// ends. Lines, ledger lines and beams through the head cross it as runs much longer than it is wide: their
// rows are passed over.
#include "stages/heads/slash_heads.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "stages/heads/head_rows.h"
#include "stages/heads/notehead_cleanup.h"

namespace {

constexpr int32_t kAccepted = 80;  // the share of rows that must read as a slash's, in per cent
using head_rows::kNone;
using head_rows::Run;
using head_rows::RunThrough;

// The run of row y through its first ink from column from to from + by; none when there is no ink there.
Run RunFrom(const NoteheadPage& page, int32_t y, int32_t from, int32_t by, int32_t reach) {
    return head_rows::RunBetween(page, y, from, from + by, reach);
}

// What one row of the head reads: the left stroke, and for an outline its right stroke; a row a line
// crosses reads as neither.
struct RowRead {
    bool line = false;
    Run stroke;
    Run second;
};

using head_rows::FitEdge;
using Fit = head_rows::Fit;

}  // namespace

bool EvaluateSlashHead(const NoteheadPage& page, const NoteheadBand& band, bool line, NoteheadSlot* slots) {
    head_rows::Band b;
    if (slots == nullptr || !head_rows::ReadBand(page, band, &b))
        return false;
    const int32_t W = b.W, x = b.x, ht = b.ht, yc = b.yc;
    // A run this long is a line, a ledger line or a beam through the head, not its stroke.
    const int32_t longest = 2 * W;
    // The row the stroke is read from first: the middle, or the row nearest it clear of lines. The stroke's
    // first ink there is the first right of the band's column, within half a gap of it, and starts at most
    // a third of a gap left of it: the column is where the scan first rates the band, which may be where
    // the stroke, leaning, meets the band's lower rows, or on it.
    auto lineRow = [&](int32_t y, int32_t c) { return head_rows::LineRow(page, y, c, W); };
    // The start is the row nearest the middle, over it first, that neither a line crosses nor touches (a
    // line's edge is rough on a scan).
    auto clear = [&](int32_t y) { return head_rows::ClearOfLines(page, y, x, W); };
    const int32_t start = head_rows::NearestClearRow(yc, 2 * ht + 3, clear);
    if (start == kNone)
        return false;
    int32_t from = x;
    while (from <= x + W / 2 && !page.Ink(from, start))
        ++from;
    if (from > x + W / 2)
        return false;
    const Run first = RunThrough(page, start, from, longest);
    if (first.left < x - W / 3)
        return false;
    // A filled slash's stroke is about half a gap thick, an outline's about a third.
    const int32_t thick = first.Width();
    if (thick * 6 < W || thick * 4 > 3 * W)
        return false;
    const bool outline = thick * 50 < 21 * W;
    // An outline's second stroke is about as thick, after paper of a sixth of a gap to a gap and a half
    // (a semibreve's outline is the wider).
    Run second;
    if (outline) {
        second = RunFrom(page, start, first.right + 1 + W / 6, 3 * W / 2 - W / 6, longest);
        if (second.left == kNone || second.left <= first.right + W / 6 ||
            std::abs(second.Width() - thick) > std::max(2, thick / 2))
            return false;
    }

    // Row by row from the first row up (step −1) and down (step +1), each run found where the last one
    // was: a slash's left edge moves right by a little over half a column a row going up.
    const int32_t reachRows = 3 * W / 2 + 2 * ht + 3;
    const int32_t wide = outline ? second.right - first.left + 1 + W / 3 : 2 * thick;
    std::vector<RowRead> up, down;
    for (const int step : {-1, 1}) {
        std::vector<RowRead>& rows = step < 0 ? up : down;
        Run last = first, lastSecond = second;
        int32_t passed = 0;  // the line rows passed over since the last stroke row
        for (int32_t k = 1; k <= reachRows; ++k) {
            const int32_t y = start + step * k;
            RowRead r;
            // The stroke's new run starts within a column or two of the last one's left edge, and a column
            // further for each line row passed over.
            auto window = [&](const Run& was) { return was.left - (step < 0 ? 1 : 2 + passed); };
            if (lineRow(y, window(last))) {
                r.line = true;
                rows.push_back(r);
                ++passed;
                continue;
            }
            Run s = RunFrom(page, y, window(last), 3 + passed, longest);
            if (s.left == kNone) {
                break;
            }
            // A run much wider than the head's row, or one that starts left of where the stroke can, is a
            // line's ragged edge (a scan's lines wander by a row or two) joined to the stroke.
            if (s.Width() > longest || s.Width() > wide || s.left < window(last)) {
                r.line = true;
                rows.push_back(r);
                ++passed;
                continue;
            }
            r.stroke = s;
            if (outline) {
                r.second = RunFrom(page, y, window(lastSecond), 3 + passed, longest);
                if (r.second.left != kNone && r.second.left > s.right)
                    lastSecond = r.second;
                else
                    r.second = {};
            }
            last = s;
            passed = 0;
            rows.push_back(r);
        }
    }
    // The ends: the furthest rows whose stroke is still as thick as the slash's (a stem is thinner).
    auto endOf = [&](const std::vector<RowRead>& rows) {
        int32_t end = 0;
        for (size_t k = 0; k < rows.size(); ++k) {
            const RowRead& r = rows[k];
            if (r.line || r.stroke.Width() * 3 >= thick * 2)
                end = static_cast<int32_t>(k) + 1;
            else
                break;
        }
        // Line rows at the end belong to the line the slash ends at.
        while (end > 0 && rows[static_cast<size_t>(end) - 1].line)
            --end;
        return end;
    };
    const int32_t upRows = endOf(up), downRows = endOf(down);
    const int32_t top = start - upRows, bottom = start + downRows;
    const int32_t height = bottom - top + 1;
    if (height * 10 < 17 * W || height * 10 > 25 * W || std::abs((top + bottom) / 2 - yc) * 4 > W + 2 * ht)
        return false;
    // Past each end a stem at the most: from the third row over the top and under the bottom (a blurred
    // stroke's tip reads thin), the first rows that no line crosses or touches hold no more ink over the
    // end's columns than a stem is wide. The diagonal of a treble clef
    // reads as a slash between the stave's lines, and runs on past its ends into the clef's curls.
    const Run topRun = upRows > 0 ? up[static_cast<size_t>(upRows) - 1].stroke : first;
    const Run bottomRun = downRows > 0 ? down[static_cast<size_t>(downRows) - 1].stroke : first;
    auto onlyAStem = [&](const Run& end, int32_t from, int step) {
        int32_t read = 0;
        for (int32_t y = from; read < 3 && std::abs(y - from) <= 2 * ht + 6; y += step) {
            // A line's rows, and the rows touching it (its edges are ragged on a scan).
            if (lineRow(y - 1, end.left) || lineRow(y, end.left) || lineRow(y + 1, end.left))
                continue;
            ++read;
            if (page.RowInk(y, end.left - 2, end.right + 2) > W / 3 + 1)
                return false;
        }
        return true;
    };
    if (!onlyAStem(topRun, top - 3, -1) || !onlyAStem(bottomRun, bottom + 3, 1))
        return false;

    // The rows between the ends: the left edge leans, the thickness holds, paper lies beside the stroke
    // but near the ends, where the stem and the outline's closing edges join it.
    std::vector<int32_t> ds, lefts, seconds, secondDs;
    int32_t rows = 0, good = 0;
    int32_t left = first.left, right = outline ? second.right : first.right;
    const int32_t edge = 2 * ht + 3;
    auto readRow = [&](int32_t d, const Run& s, const Run& t) {
        const int32_t y = start + d;
        ++rows;
        const bool nearEnd = y - top < edge || bottom - y < edge;
        if (!nearEnd) {
            if (std::abs(s.Width() - thick) > std::max(3, thick / 3))
                return;
            if (outline && (t.left == kNone || std::abs(t.Width() - thick) > std::max(2, thick / 2) ||
                            t.left - s.right - 1 < W / 6))
                return;
            const int32_t outer = outline ? t.right : s.right;
            // Paper beside the stroke: a speck of a scan's grain is one pixel.
            if ((page.Ink(s.left - 2, y) && page.Ink(s.left - 3, y)) ||
                (page.Ink(outer + 2, y) && page.Ink(outer + 3, y)))
                return;
            ds.push_back(d);
            lefts.push_back(s.left);
            if (outline) {
                secondDs.push_back(d);
                seconds.push_back(t.left);
            }
        }
        ++good;
        left = std::min(left, s.left);
        right = std::max(right, outline && t.left != kNone ? t.right : s.right);
    };
    readRow(0, first, second);
    for (int32_t k = 0; k < upRows; ++k) {
        if (!up[static_cast<size_t>(k)].line)
            readRow(-(k + 1), up[static_cast<size_t>(k)].stroke, up[static_cast<size_t>(k)].second);
    }
    for (int32_t k = 0; k < downRows; ++k) {
        if (!down[static_cast<size_t>(k)].line)
            readRow(k + 1, down[static_cast<size_t>(k)].stroke, down[static_cast<size_t>(k)].second);
    }
    if (rows * 2 < height || good * 100 < kAccepted * rows)
        return false;
    // The lean: between a third and nine tenths of a column a row, on a straight edge.
    const Fit lean = FitEdge(ds, lefts);
    if (lean.points * 2 < rows || lean.slope > -0.3 || lean.slope < -0.9 || lean.worst > 1.5 + W / 10.0)
        return false;
    if (outline) {
        const Fit other = FitEdge(secondDs, seconds);
        if (other.points * 2 < rows || std::abs(other.slope - lean.slope) > 0.2 ||
            other.worst > 1.5 + W / 10.0)
            return false;
        // It closes at both ends: ink between the strokes on a row near each end, or a line the end
        // joins (two slanting stems side by side, a flam's, stand open).
        const int32_t middle = (first.right + second.left) / 2;
        auto closed = [&](int32_t from, int32_t to) {
            for (int32_t y = from; y <= to; ++y) {
                if (page.Ink(middle + static_cast<int32_t>(lean.slope * (y - start)), y))
                    return true;
            }
            return false;
        };
        if (!closed(top - 1, top + edge) || !closed(bottom - edge, bottom + 1))
            return false;
    }
    const int32_t width = right - left + 1;
    if (width * 10 < 12 * W || width * 10 > (outline ? 32 : 23) * W)
        return false;

    // A stem up from the top right end, or down from the bottom left one; a filled slash has one.
    const bool stem = page.StemAtAnEnd(left, right, top, bottom, ht, W);
    if (!outline && !stem)
        return false;
    NoteheadSlot* slot = &slots[!outline ? kSlotSlash : stem ? kSlotSlashMinim : kSlotSlashWhole];
    // 92 at the least share, as the confidence filter asks of a crotchet's head; 100 when every row reads.
    const int32_t confidence = 92 + (good * 100 / rows - kAccepted) * 2 / 5;
    if (!SlotIsBetter(width, confidence, *slot))
        return false;
    slot->left = left;
    slot->right = static_cast<int16_t>(right);
    // The box spans the slash's columns but a normal head's rows at its place: the stem measurements and
    // the value stage take a head to be a gap high, its stem leaving it a gap from its top.
    const int32_t middle = (top + bottom) / 2;
    slot->top = middle - W / 2;
    slot->bottom = middle - W / 2 + W;
    slot->confidence = confidence;
    slot->small = 0;
    return true;
}

void Slashes_TakeTheirHeads(NoteRecord* notes, int32_t entry, int32_t first, int32_t* count) {
    NotesTakeHeadsInside(notes, entry, first, count,
                         [](const NoteRecord& n) { return n.headStyle == kHeadSlash; });
}
