// An outline head is found by its paper: from the first paper right of ink on a row clear of lines, the
// paper is filled (pixels side by side, not corner to corner) within a box a little larger than a head. Paper
// that reaches the box's edge is no head's. A head on a line holds two such pieces, over and under the
// line. The ink about the paper is the outline: thin on every side of it, as wide and high as a head, with
// at most a stem leaving it, up from its top right end or down from its bottom left one. The uprights that
// close paper between them otherwise (two stems with the lines over and under them, an accidental, a clef)
// stand on out of the box elsewhere, or close too narrow a piece.
#include "stages/heads/outline_heads.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "stages/heads/head_rows.h"

namespace {

constexpr int32_t kOutlineConfidence = 92;
constexpr int16_t kMinimValue = 6;
constexpr int16_t kSemibreveValue = 7;
constexpr int32_t kNoInk = INT_MIN;

// One piece of paper: its box, its pixels, and each row's first and last column.
struct Paper {
    int32_t left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    int32_t area = 0;
    std::vector<int32_t> rowLeft, rowRight;  // from top on
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};

// Fills the paper from (sx, sy) within columns x0 to x1 and rows y0 to y1: false when it reaches their
// edge or grows past most pixels, or the seed is ink.
bool FillPaper(const NoteheadPage& page, int32_t sx, int32_t sy, int32_t x0, int32_t x1, int32_t y0,
               int32_t y1, Paper* out) {
    if (page.Ink(sx, sy) || sx <= x0 || sx >= x1 || sy <= y0 || sy >= y1)
        return false;
    const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    thread_local std::vector<uint8_t> seen;
    thread_local std::vector<int32_t> stack;
    seen.assign(static_cast<size_t>(w) * h, 0);
    stack.clear();
    Paper p;
    p.rowLeft.assign(static_cast<size_t>(h), INT_MAX);
    p.rowRight.assign(static_cast<size_t>(h), INT_MIN);
    auto push = [&](int32_t x, int32_t y) {
        const size_t k = static_cast<size_t>(y - y0) * w + (x - x0);
        if (seen[k] || page.Ink(x, y))
            return;
        seen[k] = 1;
        stack.push_back(static_cast<int32_t>(k));
    };
    push(sx, sy);
    const int32_t most = w * h / 2;
    while (!stack.empty()) {
        const int32_t k = stack.back();
        stack.pop_back();
        const int32_t x = x0 + k % w, y = y0 + k / w;
        if (x == x0 || x == x1 || y == y0 || y == y1 || ++p.area > most)
            return false;
        p.left = std::min(p.left, x), p.right = std::max(p.right, x);
        p.top = std::min(p.top, y), p.bottom = std::max(p.bottom, y);
        int32_t& rl = p.rowLeft[static_cast<size_t>(y - y0)];
        int32_t& rr = p.rowRight[static_cast<size_t>(y - y0)];
        rl = std::min(rl, x), rr = std::max(rr, x);
        push(x - 1, y), push(x + 1, y), push(x, y - 1), push(x, y + 1);
    }
    p.rowLeft.erase(p.rowLeft.begin() + (p.bottom - y0 + 1), p.rowLeft.end());
    p.rowLeft.erase(p.rowLeft.begin(), p.rowLeft.begin() + (p.top - y0));
    p.rowRight.erase(p.rowRight.begin() + (p.bottom - y0 + 1), p.rowRight.end());
    p.rowRight.erase(p.rowRight.begin(), p.rowRight.begin() + (p.top - y0));
    *out = std::move(p);
    return true;
}

// The paper that row y holds from its first paper right of ink at or after column from, within reach.
bool PaperOnRow(const NoteheadPage& page, int32_t y, int32_t from, int32_t to, int32_t yc, int32_t W,
                Paper* out) {
    for (int32_t c = from; c <= to; ++c) {
        if (page.Ink(c - 1, y) && !page.Ink(c, y))
            return FillPaper(page, c, y, c - 2 * W, c + 2 * W, yc - W, yc + W, out);
    }
    return false;
}

// The ink run from (x, y) on in steps of (dx, dy), up to limit pixels; limit + 1 when it runs on.
int32_t InkRun(const NoteheadPage& page, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t limit) {
    int32_t n = 0;
    while (n <= limit && page.Ink(x + n * dx, y + n * dy))
        ++n;
    return n;
}

}  // namespace

bool EvaluateOutlineHead(const NoteheadPage& page, const NoteheadBand& band, bool line, NoteheadSlot* slots) {
    head_rows::Band b;
    if (slots == nullptr || !head_rows::ReadBand(page, band, &b))
        return false;
    const int32_t W = b.W, x = b.x, ht = b.ht, yc = b.yc;
    auto clear = [&](int32_t y) { return head_rows::ClearOfLines(page, y, x, W); };
    // The paper: one piece in a space, centred on its middle row; two on a line, one each side of it.
    Paper paper;
    int32_t lineRows = 0;  // the rows a line crosses between the pieces
    if (!line) {
        const int32_t y = head_rows::NearestClearRow(yc, W / 4, clear);
        if (y == head_rows::kNone || !PaperOnRow(page, y, x, x + W, yc, W, &paper))
            return false;
        if (paper.Height() * 10 < 4 * W || paper.Height() * 10 > 9 * W)
            return false;
    } else {
        // Each piece on the first of a few rows clear of the line, out from it, that holds it: a triangle's
        // or a diamond's is narrow at its point, and one piece may be a few rows high.
        auto piece = [&](int32_t dir, Paper* out) {
            int32_t tries = 0;
            for (int32_t d = ht + 1; d <= W / 2 && tries < 3; ++d) {
                const int32_t y = yc + dir * d;
                if (!clear(y))
                    continue;
                ++tries;
                if (PaperOnRow(page, y, x, x + W, yc, W, out))
                    return true;
            }
            return false;
        };
        Paper over, under;
        if (!piece(-1, &over) || !piece(1, &under))
            return false;
        // The line between them, and the pieces side by side over and under it.
        const int32_t gapRows = under.top - over.bottom - 1;
        if (gapRows < 1 || gapRows > 2 * ht + 4 || over.bottom < yc - 2 * ht - 3 ||
            under.top > yc + 2 * ht + 3)
            return false;
        const int32_t overlap = std::min(over.right, under.right) - std::max(over.left, under.left) + 1;
        if (overlap * 2 < std::min(over.Width(), under.Width()))
            return false;
        paper = over;
        paper.left = std::min(over.left, under.left);
        paper.right = std::max(over.right, under.right);
        paper.bottom = under.bottom;
        paper.area += under.area;
        for (int32_t y = over.bottom + 1; y < under.top; ++y) {
            paper.rowLeft.push_back(INT_MAX);
            paper.rowRight.push_back(INT_MIN);
            ++lineRows;
        }
        paper.rowLeft.insert(paper.rowLeft.end(), under.rowLeft.begin(), under.rowLeft.end());
        paper.rowRight.insert(paper.rowRight.end(), under.rowRight.begin(), under.rowRight.end());
        if (paper.Height() * 10 < 4 * W || paper.Height() * 10 > 9 * W)
            return false;
    }
    if (paper.Width() * 10 < 4 * W || paper.Width() * 20 > 29 * W ||
        paper.area * 20 < 7 * paper.Width() * (paper.Height() - lineRows))
        return false;
    if (std::abs((paper.top + paper.bottom) / 2 - yc) * 5 > W)
        return false;
    // Paper a line closes over it and another under it fills a space between two uprights: a bar line and
    // the figure of a time signature the engine did not read by it, or two stems. A head's own outline
    // closes its paper on one side at least.
    const int32_t middle = (paper.left + paper.right) / 2;
    if (head_rows::LineRow(page, paper.top - 1, middle, W) &&
        head_rows::LineRow(page, paper.bottom + 1, middle, W))
        return false;

    // The outline: the ink beside the paper is a thin stroke, which some way out of it (straight out, or
    // slanting either side of that) reaches paper again a short run on; the head ends where those runs end.
    const int32_t thick = W / 2;
    int32_t left = paper.left, right = paper.right, top = paper.top, bottom = paper.bottom;
    int32_t edge = 0, thickEdge = 0;
    constexpr int32_t kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int32_t y = paper.top; y <= paper.bottom; ++y) {
        const size_t k = static_cast<size_t>(y - paper.top);
        if (paper.rowLeft[k] == INT_MAX)
            continue;
        for (int32_t c = paper.rowLeft[k]; c <= paper.rowRight[k]; ++c) {
            if (page.Ink(c, y))
                continue;
            for (const auto& e : kSteps) {
                const int32_t qx = c + e[0], qy = y + e[1];
                if (!page.Ink(qx, qy))
                    continue;
                // Straight out and the two slants beside it.
                int32_t best = thick + 1;
                const int32_t ways[3][2] = {
                    {e[0], e[1]}, {e[0] + e[1], e[1] + e[0]}, {e[0] - e[1], e[1] - e[0]}};
                for (const auto& d : ways) {
                    best = std::min(best, InkRun(page, qx, qy, d[0], d[1], thick));
                }
                ++edge;
                if (best > thick) {
                    ++thickEdge;
                    continue;
                }
                // The head reaches as far as the stroke runs straight out, a corner's no more than a thick
                // stroke's.
                const int32_t n = std::min(InkRun(page, qx, qy, e[0], e[1], thick), thick);
                const int32_t endX = qx + (n - 1) * e[0], endY = qy + (n - 1) * e[1];
                left = std::min(left, endX), right = std::max(right, endX);
                top = std::min(top, endY), bottom = std::max(bottom, endY);
            }
        }
    }
    if (edge == 0 || thickEdge * 5 > edge)
        return false;
    const int32_t width = right - left + 1, height = bottom - top + 1;
    if (width * 10 < 10 * W || width * 10 > 19 * W || height * 10 < 6 * W || height * 10 > 13 * W)
        return false;
    // Centred on the band's middle row: the paper over a line through a head's middle is no head's in the
    // space over that line.
    if (std::abs((top + bottom) / 2 - yc) * 4 > W)
        return false;
    // A time signature the engine did not read: the bowl of a digit, or the paper between two digits and a
    // line, holds like a head's. The two numerals fill the stave from its top line to its bottom line, while
    // the middle of a head's box (a quarter gap in from either side) leaves the rows through its paper
    // white.
    if (band.topLine >= 0 && band.bottomLine > band.topLine && top >= band.topLine - ht - 1 &&
        bottom <= band.bottomLine + ht + 1) {
        const int32_t in = std::max(W / 4, 1);
        int32_t rows = 0, filled = 0;
        for (int32_t y = band.topLine; y <= band.bottomLine; ++y) {
            if (page.RowInk(y, left, right) * 10 >= width * 9)
                continue;  // a line
            ++rows;
            filled += page.RowInk(y, left + in, right - in) > 0 ? 1 : 0;
        }
        if (rows > 0 && filled * 5 >= rows * 4)
            return false;
    }
    // An upright standing beside the head over its height is a breve's bar, a longa's, or a bar line.
    for (int32_t c = left - 2 * ht - 3; c <= right + 2 * ht + 3; ++c) {
        if ((c < left || c > right) && page.ColumnInk(c, top, bottom) * 5 >= 4 * height)
            return false;
    }
    // What runs on out of the box at its ends: a stem up from the top right end or down from the bottom left
    // one, two gaps long. An upright that runs on elsewhere, or not so far, is another sign's, and one at
    // both those ends a stem of a neighbour's: the lines over and under them and the uprights of two signs
    // close paper between them too.
    auto runsOn = [&](int32_t from, int32_t to, int32_t y, int32_t dy, int32_t past) {
        for (int32_t c = from; c <= to; ++c) {
            if (InkRun(page, c, y, 0, dy, past) > past)
                return true;
        }
        return false;
    };
    // A stem is thin: a time signature's 1 stands as long.
    const int32_t stemWidth = std::max(2 * ht + 2, W / 4);
    auto stemAt = [&](int32_t from, int32_t to, int32_t y0, int32_t y1) {
        for (int32_t c = from; c <= to; ++c) {
            if (!page.Upright(c, y0, y1))
                continue;
            // Its narrowest row (a line crosses some).
            int32_t narrowest = INT_MAX;
            for (int32_t y = y0; y <= y1; ++y) {
                if (page.Ink(c, y))
                    narrowest = std::min(narrowest, head_rows::RunThrough(page, y, c, W).Width());
            }
            return narrowest <= stemWidth;
        }
        return false;
    };
    const int32_t rightFrom = right - 3 * ht - 1, rightTo = right + 2 * ht + 2;
    const int32_t leftFrom = left - 2 * ht - 2, leftTo = left + 3 * ht + 1;
    // Past a line at the ends no stem leaves: a bar line that closes the paper of a time signature's
    // figure by it stands on over the head to the top line, or under it to the bottom one.
    const int32_t overLine = 2 * ht + 3;
    if (runsOn(leftFrom, leftTo, top - 1, -1, overLine) ||
        runsOn(rightFrom, rightTo, bottom + 1, 1, overLine))
        return false;
    const bool up = runsOn(rightFrom, rightTo, top - 1, -1, W / 2);
    const bool down = runsOn(leftFrom, leftTo, bottom + 1, 1, W / 2);
    if ((up && down) || (up && !stemAt(rightFrom, rightTo, top - 2 * W, top - 1)) ||
        (down && !stemAt(leftFrom, leftTo, bottom + 1, bottom + 2 * W)))
        return false;
    // A slanting stroke running on out of the box past the stem's side at the head's far end (up to the left
    // over its top left end with the stem down, down to the right under its bottom right end with the stem
    // up) is a curve crossing an upright: a slur over a bar line, which close paper between them with the
    // stave line under it. Its ink moves away from the corner row by row; a ledger line's lies level.
    auto crossed = [&](bool overLeft) {
        int32_t rows = 0, nearest = 0, farthest = 0;
        for (int32_t k = 1; k <= W / 2; ++k) {
            const int32_t y = overLeft ? top - k : bottom + k;
            if (head_rows::LineRow(page, y, (left + right) / 2, W))
                continue;
            int32_t c = kNoInk;
            for (int32_t x = overLeft ? left - 1 : right + 1;
                 x >= left - W / 2 && x <= right + W / 2 && c == kNoInk; x += overLeft ? -1 : 1) {
                c = page.Ink(x, y) ? x : kNoInk;
            }
            if (c == kNoInk)
                continue;
            nearest = rows == 0 ? c : nearest;
            farthest = c;
            ++rows;
        }
        return rows >= 4 && std::abs(farthest - nearest) >= W / 4;
    };
    if ((down && crossed(true)) || (up && crossed(false)))
        return false;
    const bool stem = up || down;
    NoteheadSlot* slot = &slots[stem ? kSlotMinim : kSlotSemibreve];
    if (!SlotIsBetter(width, kOutlineConfidence, *slot))
        return false;
    slot->left = left;
    slot->right = static_cast<int16_t>(right);
    const int32_t row = (top + bottom) / 2;
    slot->top = row - W / 2;
    slot->bottom = row - W / 2 + W;
    slot->confidence = kOutlineConfidence;
    slot->small = 0;
    slot->style = kHeadOutline;
    return true;
}

void Outlines_YieldToHeads(NoteRecord* notes, int32_t entry, int32_t first, int32_t* count) {
    if (notes == nullptr || count == nullptr)
        return;
    auto yields = [&](const NoteRecord& n) {
        for (int32_t k = std::max(entry, 0); k < *count; ++k) {
            const NoteRecord& r = notes[k];
            if (&r == &n || r.headStyle == kHeadOutline || r.doubt > kDoubtValid ||
                r.staveInGroup != n.staveInGroup || r.position != n.position ||
                (r.value != kMinimValue && r.value != kSemibreveValue))
                continue;
            const int32_t overlap = std::min(r.right, n.right) - std::max(r.left, n.left) + 1;
            if (overlap * 2 >= std::min(r.right - r.left + 1, n.right - n.left + 1))
                return true;
        }
        return false;
    };
    for (int32_t i = std::max(first, 0); i < *count;) {
        if (notes[i].headStyle == kHeadOutline && yields(notes[i]))
            Notes_RemoveAt(notes, count, i);
        else
            ++i;
    }
}
