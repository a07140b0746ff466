// The octave figure of a clef: a search for the two stacked holes of an 8 beside the clef.
#include "stages/symbols/clef_octave_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "assembly/texts/text_records.h"
#include "foundation/text/text_conversion.h"

namespace {

// Rows beyond the stave's outer line that the window covers, in gaps: the treble clef reaches about one
// and a half gaps above and below the stave, its figure lies beyond that; the bass clef's figure lies
// just beyond the stave.
constexpr double kTrebleNear = 0.4;
constexpr double kTrebleFar = 3.8;
constexpr double kBassNear = 0.2;
// Some engravers set a bass clef's lower figure inside the stave, its waist on the fourth line or its foot
// on the fifth, and its upper figure standing on the top line: strokes that the erasing of the stave lines
// has taken away. The window below a bass clef starts inside the stave, above the fourth line, the one
// above reaches the top line, and the stave's lines are drawn back into both.
constexpr double kBassInsideBelow = -1.6;
constexpr double kBassFar = 2.8;
// Beyond the clef's columns on either side, in gaps.
constexpr double kSideReach = 0.25;
// A hole of the figure, in gaps: neither smaller than a tenth nor larger than about two thirds.
constexpr double kHoleLeast = 0.1;
constexpr double kHoleTallest = 0.6;
constexpr double kHoleWidest = 0.7;
// The two holes: their centres at most this far apart across, the ink between them at most this thick,
// the figure at most this tall, all in gaps.
constexpr double kHoleShift = 0.3;
constexpr double kWaistMost = 0.45;
constexpr double kFigureTallest = 1.3;
// A read figure's box reaches above its ink; a box up to this tall and wide, in gaps, is measured by its
// ink when the picture is at hand.
constexpr double kFigureBoxMost = 2.5;
// A grey scan's blur thins the strokes of a small figure and its threshold breaks the thinnest, at a loop's
// far end, by a pixel or two: a break at most this wide, in gaps.
constexpr double kLoopBreakWidest = 0.15;
// A treble clef's figure lies beyond its ends, at least this many gaps beyond the stave; a bass clef's
// lies closer.
constexpr double kTrebleFigureBeyond = 0.7;
// Half the width of a clef's figure, in gaps: a word whose box reaches this near the clef's middle covers
// the figure's columns.
constexpr double kFigureHalfWidth = 0.3;

struct Hole {
    int32_t left, top, right, bottom;  // inclusive, window coordinates
};

// A stretch of one column taken as ink, in page coordinates, rows inclusive.
struct InkColumn {
    int32_t x, top, bottom;
};

// Enclosed white areas of the window [x0, x0 + w) x [y0, y0 + h): white pixels that no path of white
// pixels (four neighbours) joins to the window's edge. The rows inkRows and the stretches inkColumns count
// as ink.
std::vector<Hole> HolesIn(const BitPage& page, int32_t x0, int32_t y0, int32_t w, int32_t h,
                          const std::vector<int32_t>& inkRows = {},
                          const std::vector<InkColumn>& inkColumns = {}) {
    std::vector<Hole> holes;
    if (w <= 2 || h <= 2) {
        return holes;
    }
    // 0 white and not reached, 1 ink, 2 white joined to the edge, 3 a hole already taken.
    std::vector<uint8_t> cell(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            cell[size_t(y) * w + x] = Bit_IsInk(page, x0 + x, y0 + y) ? 1 : 0;
        }
    }
    for (const int32_t row : inkRows) {
        if (row >= y0 && row < y0 + h) {
            std::fill_n(cell.begin() + static_cast<ptrdiff_t>(row - y0) * w, w, uint8_t{1});
        }
    }
    for (const InkColumn& c : inkColumns) {
        if (c.x < x0 || c.x >= x0 + w) {
            continue;
        }
        for (int32_t y = std::max(c.top, y0); y <= std::min(c.bottom, y0 + h - 1); ++y) {
            cell[size_t(y - y0) * w + (c.x - x0)] = 1;
        }
    }
    std::vector<int32_t> stack;
    auto flood = [&](int32_t start, uint8_t mark, Hole* box) {
        stack.assign(1, start);
        cell[start] = mark;
        while (!stack.empty()) {
            const int32_t at = stack.back();
            stack.pop_back();
            const int32_t x = at % w, y = at / w;
            if (box != nullptr) {
                box->left = std::min(box->left, x);
                box->right = std::max(box->right, x);
                box->top = std::min(box->top, y);
                box->bottom = std::max(box->bottom, y);
            }
            const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) {
                    continue;
                }
                const int32_t k = n[1] * w + n[0];
                if (cell[k] == 0) {
                    cell[k] = mark;
                    stack.push_back(k);
                }
            }
        }
    };
    for (int32_t x = 0; x < w; ++x) {
        for (const int32_t y : {0, h - 1}) {
            if (cell[size_t(y) * w + x] == 0) {
                flood(y * w + x, 2, nullptr);
            }
        }
    }
    for (int32_t y = 0; y < h; ++y) {
        for (const int32_t x : {0, w - 1}) {
            if (cell[size_t(y) * w + x] == 0) {
                flood(y * w + x, 2, nullptr);
            }
        }
    }
    for (int32_t k = 0; k < w * h; ++k) {
        if (cell[k] == 0) {
            Hole box{k % w, k / w, k % w, k / w};
            flood(k, 3, &box);
            holes.push_back(box);
        }
    }
    return holes;
}

// The holes of a figure's size: neither smaller than a tenth of a gap nor larger than about two thirds.
std::vector<Hole> FitHoles(const std::vector<Hole>& holes, double gap) {
    const double least = std::max(2.0, kHoleLeast * gap);
    std::vector<Hole> fit;
    for (const Hole& h : holes) {
        const int32_t width = h.right - h.left + 1, height = h.bottom - h.top + 1;
        if (width >= least && height >= least && width <= kHoleWidest * gap && height <= kHoleTallest * gap) {
            fit.push_back(h);
        }
    }
    return fit;
}

bool SameHole(const Hole& a, const Hole& b) {
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

// Whether the window holds an 8 whose middle lies in the middle half of the clef's columns [left, right]
// (window coordinates): a bar number over a system's first clef stands at the stave's start. With must,
// only an 8 one of whose holes is that one counts. Gives the rows of the figure's holes, top and bottom,
// in *rows.
bool HoldsEight(const std::vector<Hole>& holes, double gap, int32_t left, int32_t right, int32_t rows[2],
                const Hole* must = nullptr) {
    const std::vector<Hole> fit = FitHoles(holes, gap);
    const double centre = (left + right) / 2.0, reach = (right - left) / 4.0;
    for (const Hole& a : fit) {
        for (const Hole& b : fit) {
            const double across = std::abs((a.left + a.right) - (b.left + b.right)) / 2.0;
            const double middle = (a.left + a.right + b.left + b.right) / 4.0;
            if (b.top > a.bottom && b.top - a.bottom - 1 <= kWaistMost * gap && across <= kHoleShift * gap &&
                b.bottom - a.top + 1 <= kFigureTallest * gap && std::abs(middle - centre) <= reach &&
                (must == nullptr || SameHole(a, *must) || SameHole(b, *must))) {
                rows[0] = a.top;
                rows[1] = b.bottom;
                return true;
            }
        }
    }
    return false;
}

// The columns and, below and above the stave, the rows where a clef's figure is looked for.
struct Windows {
    bool valid = false;
    double gap = 0;
    int32_t x0 = 0, x1 = 0;
    int32_t y0[2] = {}, y1[2] = {};  // below, above; inclusive
    int32_t topLine = 0, bottomLine = 0;
};

// The windows reach from nearGaps to farGaps beyond the stave's outer lines.
Windows WindowsOf(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t left, int32_t right,
                  double nearGaps, double farGaps) {
    Windows w;
    if (staves == nullptr || stave < 0 || stave >= staveCount || right < left || staves[stave].lines < 2) {
        return w;
    }
    const StaveRecord& s = staves[stave];
    w.gap = Stave_Gap(staves, staveCount, stave);
    if (!(w.gap >= 4)) {
        return w;
    }
    const int32_t middle = (left + right) / 2;
    const int32_t topLine = s.topY + Stave_LineYRounded(staves, stave, 0, middle);
    const int32_t bottomLine = s.topY + Stave_LineYRounded(staves, stave, s.lines - 1, middle);
    const auto rows = [&](double gaps) { return static_cast<int32_t>(std::lround(gaps * w.gap)); };
    const int32_t nearRows = rows(nearGaps);
    const int32_t farRows = rows(farGaps);
    w.x0 = static_cast<int32_t>(std::floor(left - kSideReach * w.gap));
    w.x1 = static_cast<int32_t>(std::ceil(right + kSideReach * w.gap));
    w.y0[0] = bottomLine + nearRows;
    w.y1[0] = bottomLine + farRows;
    w.y0[1] = topLine - farRows;
    w.y1[1] = topLine - nearRows;
    w.topLine = topLine;
    w.bottomLine = bottomLine;
    w.valid = true;
    return w;
}

// The variant for a figure found on one side only; 0 for none or both.
int32_t VariantOf(const bool found[2]) {
    if (found[0] == found[1]) {
        return 0;
    }
    return found[0] ? kClefEightBelow : kClefEightAbove;
}

// A small clef's 8 is drawn in strokes a pixel wide, and the page's clean-up takes away the ones that
// hang together only at their corners: one loop keeps its hole, the other is left open on one side. The
// column beside the hole that is left, from a figure's height above it to one below it, is taken as ink,
// so that the open loop closes; what then holds an 8 with that hole counts as one.
bool HoldsEightOpenOnOneSide(const BitPage& page, const Windows& w, int side, int32_t left, int32_t right,
                             const std::vector<Hole>& holes, const std::vector<int32_t>& lines,
                             int32_t rows[2]) {
    const int32_t width = w.x1 - w.x0 + 1, height = w.y1[side] - w.y0[side] + 1;
    const int32_t reach = static_cast<int32_t>(kFigureTallest * w.gap);
    for (const Hole& h : FitHoles(holes, w.gap)) {
        const int32_t top = w.y0[side] + h.top - reach, bottom = w.y0[side] + h.bottom + reach;
        for (const int32_t x : {w.x0 + h.left - 1, w.x0 + h.right + 1}) {
            const std::vector<Hole> closed =
                HolesIn(page, w.x0, w.y0[side], width, height, lines, {InkColumn{x, top, bottom}});
            if (HoldsEight(closed, w.gap, left - w.x0, right - w.x0, rows, &h)) {
                return true;
            }
        }
    }
    return false;
}

// The white runs of row y, inside the columns [left, right] of the window, at most `widest` pixels long and
// with ink at both ends: the breaks of a stroke that crosses the row, as one-row stretches of ink.
std::vector<InkColumn> BreaksInRow(const BitPage& page, int32_t y, int32_t left, int32_t right,
                                   int32_t widest) {
    std::vector<InkColumn> breaks;
    int32_t lastInk = -1;
    for (int32_t x = left; x <= right; ++x) {
        if (!Bit_IsInk(page, x, y)) {
            continue;
        }
        if (lastInk >= 0 && x - lastInk - 1 >= 1 && x - lastInk - 1 <= widest) {
            for (int32_t b = lastInk + 1; b < x; ++b) {
                breaks.push_back(InkColumn{b, y, y});
            }
        }
        lastInk = x;
    }
    return breaks;
}

// A loop of the figure left open at its far end, on a grey scan: one loop keeps its hole, the other's stroke
// is broken where it turns back, a figure's height at most beyond the hole that is left. Each row there in
// turn has its short breaks taken as ink, the rows nearest the hole first; what then holds an 8 with that
// hole counts as one. Only short breaks are closed, so an open cup of ordinary strokes stays open.
bool HoldsEightOpenAtAnEnd(const BitPage& page, const Windows& w, int side, int32_t left, int32_t right,
                           const std::vector<Hole>& holes, const std::vector<int32_t>& lines,
                           int32_t rows[2]) {
    const int32_t width = w.x1 - w.x0 + 1, height = w.y1[side] - w.y0[side] + 1;
    const int32_t reach = static_cast<int32_t>(kFigureTallest * w.gap);
    const int32_t widest = static_cast<int32_t>(kLoopBreakWidest * w.gap);
    for (const Hole& h : FitHoles(holes, w.gap)) {
        const int32_t across = h.right - h.left + 1;
        const int32_t x0 = std::max(w.x0, w.x0 + h.left - across),
                      x1 = std::min(w.x1, w.x0 + h.right + across);
        for (int32_t step = 2; step <= reach; ++step) {
            for (const int32_t y : {w.y0[side] + h.bottom + step, w.y0[side] + h.top - step}) {
                if (y < w.y0[side] || y > w.y1[side]) {
                    continue;
                }
                const std::vector<InkColumn> breaks = BreaksInRow(page, y, x0, x1, widest);
                if (breaks.empty()) {
                    continue;
                }
                const std::vector<Hole> closed =
                    HolesIn(page, w.x0, w.y0[side], width, height, lines, breaks);
                if (HoldsEight(closed, w.gap, left - w.x0, right - w.x0, rows, &h)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The figure on each side: found[side], and the gaps between the stave's outer line and the figure's
// nearer end in beyond[side].
void FindFigures(const BitPage& page, const Windows& w, int32_t left, int32_t right, bool found[2],
                 double beyond[2], const std::vector<int32_t>& lines = {}) {
    for (int side = 0; side < 2; ++side) {
        const std::vector<Hole> holes =
            HolesIn(page, w.x0, w.y0[side], w.x1 - w.x0 + 1, w.y1[side] - w.y0[side] + 1, lines);
        int32_t rows[2] = {0, 0};
        found[side] = HoldsEight(holes, w.gap, left - w.x0, right - w.x0, rows);
        if (!found[side]) {
            found[side] = HoldsEightOpenOnOneSide(page, w, side, left, right, holes, lines, rows);
        }
        if (!found[side]) {
            found[side] = HoldsEightOpenAtAnEnd(page, w, side, left, right, holes, lines, rows);
        }
        beyond[side] = side == 0 ? (w.y0[side] + rows[0] - w.bottomLine) / w.gap
                                 : (w.topLine - (w.y0[side] + rows[1])) / w.gap;
    }
}

// The rows of a text's box that hold its ink, from the first to the last; a row inked from one side of
// the box to the other is a stave line or a ledger crossing it, not the text. The box's own height where
// it holds no ink.
int32_t InkHeight(const BitPage& page, const TextItem& t) {
    int32_t first = -1, last = -1;
    for (int32_t y = t.top; y <= t.bottom; ++y) {
        int32_t inked = 0;
        for (int32_t x = t.left; x <= t.right; ++x) {
            inked += Bit_IsInk(page, x, y) ? 1 : 0;
        }
        if (inked > 0 && inked < t.right - t.left + 1) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return first < 0 ? t.bottom - t.top + 1 : last - first + 1;
}

bool IsTreble(uint16_t kind) {
    return kind == 1 || kind == 2;
}
bool IsBass(uint16_t kind) {
    return kind == 7 || kind == 8;
}

// The text's characters, spaces left out, letters read as the digits they look like; at most `capacity`.
template <size_t N>
int32_t FigureCharacters(const char16_t* text, int32_t capacity, char16_t (&copy)[N]) {
    int32_t n = 0;
    for (int32_t k = 0; k < capacity && text[k] != 0 && n + 1 < static_cast<int32_t>(N); ++k) {
        if (text[k] != u' ') {
            copy[n++] = text[k];
        }
    }
    copy[n] = 0;
    Str_LettersToDigits(copy);
    return n;
}

// Whether a word of several characters, none of them an 8, stands over the figure's columns under the
// clef's middle on the side of the figure that the picture gave: the loops of its letters (an e's closed
// over its mouth) were taken for the figure, where a long word sung to the stave's first note reaches back
// under the clef. The letter the picture took may be missing from the word, which then begins just past
// the middle.
template <typename Text>
bool FigureIsALetterOfAWord(const Windows& w, int32_t side, int32_t left, int32_t right, const Text* texts,
                            int32_t textCount, int32_t capacity) {
    const int32_t middle = (left + right) / 2;
    const auto halfWidth = static_cast<int32_t>(std::lround(kFigureHalfWidth * w.gap));
    for (int32_t i = 0; texts != nullptr && i < textCount; ++i) {
        const Text& t = texts[i];
        char16_t copy[kTextLineUnits + 1] = {};
        const int32_t n = FigureCharacters(t.text, capacity, copy);
        const int32_t height = (t.top + t.bottom) / 2;
        if (n >= 2 && std::char_traits<char16_t>::find(copy, size_t(n), u'8') == nullptr &&
            t.left <= middle + halfWidth && t.right >= middle - halfWidth && height >= w.y0[side] &&
            height <= w.y1[side]) {
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t ClefOctave_Find(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                        int32_t left, int32_t right, bool treble) {
    Windows w = WindowsOf(staves, staveCount, stave, left, right, treble ? kTrebleNear : kBassNear,
                          treble ? kTrebleFar : kBassFar);
    if (!w.valid) {
        return 0;
    }
    std::vector<int32_t> lineRows;
    if (!treble) {
        w.y0[0] = w.bottomLine + static_cast<int32_t>(std::lround(kBassInsideBelow * w.gap));
        w.y1[1] = w.topLine + 1;
        const StaveRecord& s = staves[stave];
        for (int32_t line = 0; line < s.lines; ++line) {
            const int32_t y = s.topY + Stave_LineYRounded(staves, stave, line, (left + right) / 2);
            lineRows.insert(lineRows.end(), {y - 1, y, y + 1});
        }
    }
    bool found[2] = {false, false};
    double beyond[2] = {0, 0};
    FindFigures(page, w, left, right, found, beyond, lineRows);
    return VariantOf(found);
}

OctaveClef ClefOctave_ForUnreadClef(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                                    int32_t stave, int32_t left, int32_t right) {
    OctaveClef clef;
    if (staves == nullptr || stave < 0 || stave >= staveCount || staves[stave].kind != kStaveOrdinary ||
        staves[stave].lines != 5) {
        return clef;
    }
    // From just beyond the stave, where a bass clef's figure lies, to beyond a treble clef's ends.
    const Windows w = WindowsOf(staves, staveCount, stave, left, right, kBassNear, kTrebleFar);
    if (!w.valid) {
        return clef;
    }
    bool found[2] = {false, false};
    double beyond[2] = {0, 0};
    FindFigures(page, w, left, right, found, beyond);
    clef.variant = VariantOf(found);
    if (clef.variant != 0) {
        const double distance = beyond[clef.variant == kClefEightBelow ? 0 : 1];
        clef.kind = distance >= kTrebleFigureBeyond ? 2 : 8;
    }
    return clef;
}

int32_t ClefOctave_FromTexts(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t left,
                             int32_t right, bool treble, const TextItem* texts, int32_t textCount,
                             int32_t* text, const BitPage* page) {
    const Windows w = WindowsOf(staves, staveCount, stave, left, right, treble ? kTrebleNear : kBassNear,
                                treble ? kTrebleFar : kBassFar);
    *text = -1;
    if (!w.valid || texts == nullptr) {
        return 0;
    }
    bool found[2] = {false, false};
    int32_t at[2] = {-1, -1};
    for (int32_t i = 0; i < textCount; ++i) {
        const TextItem& t = texts[i];
        char16_t copy[kTextItemUnits + 1] = {};
        const int32_t n = FigureCharacters(t.text, kTextItemUnits, copy);
        const int32_t middle = (t.left + t.right) / 2;
        if (n != 1 || copy[0] != u'8' || t.kind == kTextKindConsumed ||
            4 * std::abs(2 * middle - left - right) > 2 * (right - left)) {
            continue;
        }
        const int32_t boxHeight = t.bottom - t.top + 1;
        const bool measured = page != nullptr && boxHeight <= kFigureBoxMost * w.gap &&
                              t.right - t.left + 1 <= kFigureBoxMost * w.gap;
        if ((measured ? InkHeight(*page, t) : boxHeight) > kFigureTallest * w.gap) {
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            const int32_t height = (t.top + t.bottom) / 2;
            if (height >= w.y0[side] && height <= w.y1[side]) {
                found[side] = true;
                at[side] = i;
            }
        }
    }
    const int32_t variant = VariantOf(found);
    if (variant != 0) {
        *text = at[variant == kClefEightBelow ? 0 : 1];
    }
    return variant;
}

void BigSymbols_MarkOctaveClefs(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                                int32_t stave, SymbolRecord* symbols, int32_t first, int32_t count) {
    if (symbols == nullptr || stave < 0 || stave >= staveCount || staves[stave].kind != kStaveOrdinary ||
        staves[stave].lines != 5) {
        return;
    }
    for (int32_t i = std::max(first, 0); i < count; ++i) {
        SymbolRecord& r = symbols[i];
        const bool treble = IsTreble(r.kind);
        if ((!treble && !IsBass(r.kind)) || r.value != 0 || r.doubt > kDoubtValid) {
            continue;
        }
        r.value = ClefOctave_Find(page, staves, staveCount, stave, r.left, r.right, treble);
    }
}

void ClefOctave_MarkFromTexts(const StaveRecord* staves, int32_t staveCount, int32_t group,
                              SymbolRecord* symbols, int32_t symbolCount, TextItem* texts, int32_t textCount,
                              const BitPage* page, const TextLine* lines, int32_t lineCount) {
    if (staves == nullptr || symbols == nullptr || group < 0 || group >= staveCount) {
        return;
    }
    for (int32_t i = 0; i < symbolCount; ++i) {
        SymbolRecord& r = symbols[i];
        const bool treble = IsTreble(r.kind);
        const bool figured = r.value == kClefEightBelow || r.value == kClefEightAbove;
        if ((!treble && !IsBass(r.kind)) || (r.value != 0 && !figured) || r.doubt > kDoubtValid) {
            continue;
        }
        const int32_t stave = FindStaveInGroup(staves, staveCount, group, r.staveInGroup);
        if (stave < 0 || staves[stave].kind != kStaveOrdinary || staves[stave].lines != 5) {
            continue;
        }
        int32_t text = -1;
        const int32_t variant = ClefOctave_FromTexts(staves, staveCount, stave, r.left, r.right, treble,
                                                     texts, textCount, &text, page);
        // A figure that the picture gave may have been read as a word too: that word is the figure's, not a
        // direction or a chord name of the bar.
        if (figured && variant != r.value) {
            const Windows w = WindowsOf(staves, staveCount, stave, r.left, r.right,
                                        treble ? kTrebleNear : kBassNear, treble ? kTrebleFar : kBassFar);
            const int32_t side = r.value == kClefEightBelow ? 0 : 1;
            if (variant == 0 && w.valid && r.originFlag == 0 &&
                (FigureIsALetterOfAWord(w, side, r.left, r.right, texts, textCount, kTextItemUnits) ||
                 FigureIsALetterOfAWord(w, side, r.left, r.right, lines, lineCount, kTextLineUnits))) {
                r.value = 0;
            }
            continue;
        }
        r.value = variant;
        if (text >= 0) {
            texts[text].kind = kTextKindConsumed;
        }
    }
}
