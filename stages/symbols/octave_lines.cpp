// Octave lines over and under the staves, read from their figure's text and the dashes in the picture.
#include "stages/symbols/octave_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "assembly/texts/text_records.h"
#include "foundation/text/text_conversion.h"
#include "stages/symbol_arrays.h"
#include "stages/writing/symbol_writing.h"

namespace {

// In gaps: a dash is at most this thick, the dashes at most this far apart, the hook at least this long.
constexpr double kDashThickest = 0.3;
constexpr double kDashesApart = 1.6;
constexpr double kHookShortest = 0.5;
// A dash is at most this long, in gaps; the hook keeps this far clear of other ink on its right.
constexpr double kDashLongest = 1.0;
constexpr double kHookClear = 0.15;
// The hook is followed this far beyond the figure's rows, in gaps.
constexpr double kHookReach = 1.5;
// A figure's letter is at most this wide, in the heights of its read box.
constexpr double kLetterWidth = 0.8;
// The figure's ink reaches at most this far beyond its read box, in gaps.
constexpr double kFigureOverhang = 0.5;
// The dashes' row: looked for over this many gaps right of the figure; its dashes within this many gaps
// of it, in rows; the row needs at least this much dashed ink, in gaps.
constexpr double kRowSearch = 2.0;
constexpr double kRowTolerance = 0.3;
constexpr double kRowInkLeast = 0.15;
// A hook this close to the figure needs only the stub of its own dash: the line over a single note.
constexpr double kShortLine = 1.5;
// A hook falling from the dashes gives the line to the stave under them unless the stave over them is
// nearer by more than this share.
constexpr double kUnderHookShare = 2.0;
// A line that runs on ends with its dashes this close to the stave's end.
constexpr double kRunsOnReach = 2.0;
// The figure: at most this tall, and at most this far from its stave, in gaps; it keeps clear of the
// stave's outer line by this much.
constexpr double kFigureTallest = 3.0;
constexpr double kFigureFarthest = 7.0;
constexpr double kFigureClear = 0.2;
// The stave's rows that the search leaves out reach this far beyond its outer lines, in gaps.
constexpr double kStaveMargin = 0.25;
// Dashes to a hook, or running on to the stave's end.
constexpr int32_t kDashesToHook = 2;
constexpr int32_t kDashesRunningOn = 3;

int32_t Gaps(double gaps, double gap) {
    return std::max(1, static_cast<int32_t>(std::lround(gaps * gap)));
}

bool Ink(const BitPage& page, int32_t x, int32_t y, int32_t noTop, int32_t noBottom) {
    return (y < noTop || y > noBottom) && Bit_IsInk(page, x, y);
}

// The upright run of ink through (x, y) within rows [y0, y1], the stave's rows left out.
void RunThrough(const BitPage& page, int32_t x, int32_t y, int32_t y0, int32_t y1, int32_t noTop,
                int32_t noBottom, int32_t* top, int32_t* bottom) {
    int32_t t = y, b = y;
    while (t - 1 >= y0 && Ink(page, x, t - 1, noTop, noBottom)) {
        --t;
    }
    while (b + 1 <= y1 && Ink(page, x, b + 1, noTop, noBottom)) {
        ++b;
    }
    *top = t;
    *bottom = b;
}

// The run [*top, *bottom] of column x taken on over white stretches of at most `bridge` rows, within
// rows [y0, y1].
void Bridge(const BitPage& page, int32_t x, int32_t y0, int32_t y1, int32_t bridge, int32_t noTop,
            int32_t noBottom, int32_t* top, int32_t* bottom) {
    for (bool grown = true; grown;) {
        grown = false;
        for (int32_t d = 1; d <= bridge + 1 && !grown; ++d) {
            if (*bottom + d <= y1 && Ink(page, x, *bottom + d, noTop, noBottom)) {
                int32_t t = 0;
                RunThrough(page, x, *bottom + d, y0, y1, noTop, noBottom, &t, bottom);
                grown = true;
            } else if (*top - d >= y0 && Ink(page, x, *top - d, noTop, noBottom)) {
                int32_t b = 0;
                RunThrough(page, x, *top - d, y0, y1, noTop, noBottom, top, &b);
                grown = true;
            }
        }
    }
}

bool IsDash(char16_t c) {
    return c == u'-' || c == u'_' || c == u'\u2013';
}

// What a hook drawn close to its figure is read as.
bool IsHookMark(char16_t c) {
    return c == u';' || c == u':' || c == u']' || c == u'|' || c == u',' || c == u'J' || c == u'!';
}

// The letters of a text before the dashes read with it, control codes and spaces left out.
int32_t FigureLetters(const char16_t* text) {
    int32_t letters = 0;
    for (int k = 0; k < kTextItemUnits && text[k] != 0 && !IsDash(text[k]); ++k) {
        letters += text[k] > u' ' ? 1 : 0;
    }
    return letters;
}

// Whether the text ends in a hook read as a stroke of punctuation: the line over a single note, its hook
// drawn close to the figure.
bool EndsInHookMark(const char16_t* text) {
    int32_t last = -1;
    for (int k = 0; k < kTextItemUnits && text[k] != 0; ++k) {
        last = text[k] > u' ' ? k : last;
    }
    return last > 0 && IsHookMark(text[last]);
}

// The figure's last column of ink before the white that parts it from the hook inside its read box, or
// the box's right where no such white is found.
int32_t InkBeforeHook(const BitPage& page, const TextItem& text, int32_t noTop, int32_t noBottom) {
    const int32_t top = std::max<int32_t>(0, text.top),
                  bottom = std::min<int32_t>(page.height - 1, text.bottom);
    const auto clear = [&](int32_t x) {
        for (int32_t y = top; y <= bottom; ++y) {
            if (Ink(page, x, y, noTop, noBottom)) {
                return false;
            }
        }
        return true;
    };
    int32_t x = std::min<int32_t>(text.right, page.width - 1);
    while (x > text.left && clear(x)) {
        --x;
    }
    while (x > text.left && !clear(x)) {
        --x;
    }
    while (x > text.left && clear(x)) {
        --x;
    }
    return x > text.left ? x : text.right;
}

// Whether the upright stroke [top, bottom] at column x, one end on the dashes' row, ends the line: a stroke
// at most `thick` columns wide with nothing beside it over its rows for `clear` columns on.
bool IsHook(const BitPage& page, int32_t x, int32_t top, int32_t bottom, int32_t thick, int32_t clear,
            int32_t limit, int32_t noTop, int32_t noBottom) {
    // Its width: that of its widest row.
    int32_t end = x;
    for (int32_t y = top; y <= bottom; ++y) {
        if (!Ink(page, x, y, noTop, noBottom)) {
            continue;
        }
        int32_t e = x;
        while (e + 1 <= limit && Ink(page, e + 1, y, noTop, noBottom)) {
            ++e;
        }
        end = std::max(end, e);
    }
    if (end - x + 1 > thick) {
        return false;
    }
    for (int32_t c = end + 1; c <= std::min(limit, end + clear); ++c) {
        for (int32_t y = std::max(0, top); y <= std::min(page.height - 1, bottom); ++y) {
            if (Ink(page, c, y, noTop, noBottom)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int32_t OctaveLine_Octaves(const char16_t* text) {
    if (text == nullptr) {
        return 0;
    }
    char16_t copy[kTextItemUnits + 1] = {};
    int32_t n = 0;
    // Control codes lead a text the engine read; the line's dashes may follow the figure, and its hook,
    // read as a letter or a figure of its own, end it.
    for (int k = 0; k < kTextItemUnits && text[k] != 0 && !IsDash(text[k]); ++k) {
        if (text[k] > u' ' && text[k] != u'.') {
            copy[n++] = text[k];
        }
    }
    // A hook drawn close to the figure, over a single note, is read as a stroke of punctuation after it.
    if (n > 1 && IsHookMark(copy[n - 1])) {
        copy[--n] = 0;
    }
    if (n == 0) {
        return 0;
    }
    // Only the figure's letters become digits: a b after it is bassa's.
    int32_t figure = 0;
    while (figure < n && figure < 2 && copy[figure] != u'v' && copy[figure] != u'm') {
        ++figure;
    }
    char16_t head[3] = {copy[0], figure > 1 ? copy[1] : u'\0', 0};
    if (head[0] == u'l' || head[0] == u'I' || head[0] == u'i' || head[0] == u'|') {
        head[0] = u'1';
    }
    Str_LettersToDigits(head);
    int32_t octaves = 0, used = 0;
    if (head[0] == u'8') {
        octaves = 1;
        used = 1;
    } else if (head[0] == u'1' && head[1] == u'5') {
        octaves = 2;
        used = 2;
    } else if (head[0] == u'5') {
        octaves = 2;
        used = 1;
    } else {
        return 0;
    }
    // What follows the figure: nothing, or the letters of va, vb, ma, mb, va bassa, alta.
    int32_t letters = 0;
    for (int32_t k = used; k < n; ++k) {
        const char16_t c = copy[k];
        if (c != u'v' && c != u'a' && c != u'b' && c != u'm' && c != u's' && c != u'l' && c != u't') {
            return 0;
        }
        ++letters;
    }
    if (letters > 0 && copy[used] != u'v' && copy[used] != u'm') {
        return 0;
    }
    return letters > 7 ? 0 : octaves;
}

int32_t OctaveLine_End(const BitPage& page, int32_t top, int32_t right, int32_t bottom, int32_t limit,
                       double gap, int32_t noTop, int32_t noBottom, int32_t* hook) {
    int32_t side = 0;
    int32_t* hookSide = hook != nullptr ? hook : &side;
    *hookSide = 0;
    if (gap < 2 || right + 1 >= page.width) {
        return -1;
    }
    limit = std::min(limit, page.width - 1);
    const int32_t thick = Gaps(kDashThickest, gap);
    const int32_t reach = Gaps(kHookReach, gap);
    const int32_t y0 = std::max(0, top - reach), y1 = std::min(page.height - 1, bottom + reach);
    const int32_t rowTop = std::max(0, top), rowBottom = std::min(page.height - 1, bottom);

    // The line starts past the figure's ink: at the first column clear over the figure's rows (a read box
    // can end inside its last stroke).
    int32_t start = right + 1;
    for (int32_t x = right + 1; x <= std::min(limit, right + Gaps(kFigureOverhang, gap)); ++x) {
        bool clear = true;
        for (int32_t y = rowTop; y <= rowBottom && clear; ++y) {
            clear = !Ink(page, x, y, noTop, noBottom);
        }
        if (clear) {
            start = x;
            break;
        }
    }

    // The dashes' row: the figure's row holding the most thin ink just right of it.
    int32_t dashRow = -1, most = 0;
    const int32_t searchEnd = std::min(limit, start + Gaps(kRowSearch, gap));
    for (int32_t y = rowTop; y <= rowBottom; ++y) {
        int32_t count = 0;
        for (int32_t x = start; x <= searchEnd; ++x) {
            if (!Ink(page, x, y, noTop, noBottom)) {
                continue;
            }
            int32_t t = 0, b = 0;
            RunThrough(page, x, y, y0, y1, noTop, noBottom, &t, &b);
            count += b - t + 1 <= thick ? 1 : 0;
        }
        if (count > most) {
            most = count;
            dashRow = y;
        }
    }
    if (most < Gaps(kRowInkLeast, gap)) {
        return -1;
    }
    const int32_t tolerance = Gaps(kRowTolerance, gap);
    const int32_t apart = Gaps(kDashesApart, gap);
    const int32_t hookLeast = Gaps(kHookShortest, gap);

    const int32_t longest = Gaps(kDashLongest, gap);
    int32_t lastInk = start - 1, lastDash = -1, dashes = 0, dashStart = start;
    bool inDash = false;
    for (int32_t x = start; x <= limit; ++x) {
        // The ink nearest the dashes' row in this column.
        int32_t at = -1;
        for (int32_t d = 0; d <= tolerance && at < 0; ++d) {
            if (Ink(page, x, dashRow - d, noTop, noBottom) && dashRow - d >= y0) {
                at = dashRow - d;
            } else if (Ink(page, x, dashRow + d, noTop, noBottom) && dashRow + d <= y1) {
                at = dashRow + d;
            }
        }
        if (at < 0) {
            inDash = false;
            if (x - lastInk > apart) {
                break;
            }
            continue;
        }
        int32_t t = 0, b = 0;
        RunThrough(page, x, at, y0, y1, noTop, noBottom, &t, &b);
        lastInk = x;
        if (b - t + 1 <= thick) {
            if (!inDash) {
                ++dashes;
                dashStart = x;
            }
            inDash = true;
            lastDash = x;
            // A stroke this long is no dash: a slur's, a bracket's or a beam's.
            if (x - dashStart + 1 > longest) {
                return -1;
            }
            continue;
        }
        inDash = false;
        const bool endAtRow = std::abs(t - dashRow) <= tolerance || std::abs(b - dashRow) <= tolerance;
        // A hook drawn dashed, as its line is: its strokes a few rows apart count as one.
        if (endAtRow && b - t + 1 < hookLeast) {
            Bridge(page, x, y0, y1, tolerance, noTop, noBottom, &t, &b);
        }
        if (b - t + 1 >= hookLeast && endAtRow) {
            if ((dashes >= kDashesToHook || (dashes > 0 && x - right <= Gaps(kShortLine, gap))) &&
                IsHook(page, x, t, b, thick, Gaps(kHookClear, gap), limit, noTop, noBottom)) {
                *hookSide = b > dashRow + tolerance ? 1 : -1;
                return x;
            }
            return -1;
        }
        // Something crossing the line: a stem or a slur; the dashes go on beyond it.
    }
    if (dashes >= kDashesRunningOn && lastDash >= limit - Gaps(kRunsOnReach, gap)) {
        return lastDash;
    }
    return -1;
}

OctaveLine OctaveLine_FromText(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                               const TextItem& text) {
    OctaveLine line;
    if (staves == nullptr || staveCount <= 0 || text.kind == kTextKindConsumed || text.right <= text.left ||
        text.bottom <= text.top) {
        return line;
    }
    const int32_t octaves = OctaveLine_Octaves(text.text);
    if (octaves == 0) {
        return line;
    }
    // The nearest stave over the figure and the nearest under it, among all the page's staves: a figure
    // between two systems may be either's.
    const int32_t middle = (text.left + text.right) / 2;
    int32_t over = -1, under = -1;
    double overDistance = 0, underDistance = 0;
    for (int32_t s = 0; s < staveCount; ++s) {
        const StaveRecord& r = staves[s];
        if (r.kind == kStaveTablature || r.lines < 1 || middle < r.leftX || middle > r.rightX) {
            continue;
        }
        const double gap = Stave_Gap(staves, staveCount, s);
        const int32_t topLine = r.topY + Stave_LineYRounded(staves, s, 0, middle);
        const int32_t bottomLine = r.topY + Stave_LineYRounded(staves, s, r.lines - 1, middle);
        const double clear = kFigureClear * gap;
        if (text.bottom < topLine - clear) {
            const double distance = topLine - text.bottom;
            if (under < 0 || distance < underDistance) {
                under = s;
                underDistance = distance;
            }
        } else if (text.top > bottomLine + clear) {
            const double distance = text.top - bottomLine;
            if (over < 0 || distance < overDistance) {
                over = s;
                overDistance = distance;
            }
        } else {
            return line;  // on a stave: no figure of a line
        }
    }
    const bool nearerUnder = under >= 0 && (over < 0 || underDistance <= overDistance);
    const int32_t nearest = nearerUnder ? under : over;
    if (nearest < 0) {
        return line;
    }
    const StaveRecord& r = staves[nearest];
    const double gap = Stave_Gap(staves, staveCount, nearest);
    if (text.bottom - text.top + 1 > kFigureTallest * gap) {
        return line;
    }
    const int32_t topLine = r.topY + Stave_LineYRounded(staves, nearest, 0, middle);
    const int32_t bottomLine = r.topY + Stave_LineYRounded(staves, nearest, r.lines - 1, middle);
    const int32_t margin = Gaps(kStaveMargin, gap);
    const int32_t limit =
        std::max(under >= 0 ? staves[under].rightX : 0, over >= 0 ? staves[over].rightX : 0);
    int32_t hook = 0;
    // A read box may take in the line's first dashes, or all of them: the figure ends about where its
    // letters end.
    const int32_t noTop = topLine - margin, noBottom = bottomLine + margin;
    const int32_t byLetters = std::min<int32_t>(
        text.right, text.left + static_cast<int32_t>(std::lround(kLetterWidth * FigureLetters(text.text) *
                                                                 (text.bottom - text.top + 1))));
    int32_t end = OctaveLine_End(page, text.top, byLetters, text.bottom, limit, gap, noTop, noBottom, &hook);
    // Over a single note the hook stands close to the figure, and the box may take it in, read as a stroke
    // of punctuation: the figure then ends at the white before the hook's stub of a dash.
    if (end < 0 && EndsInHookMark(text.text)) {
        const int32_t beforeHook = InkBeforeHook(page, text, noTop, noBottom);
        if (beforeHook < text.right) {
            end = OctaveLine_End(page, text.top, beforeHook, text.bottom, limit, gap, noTop, noBottom, &hook);
        }
    }
    if (end < 0) {
        return line;
    }
    // Whose line it is: a hook rising to the dashes points up to the stave over them; one falling from
    // them most often down to the stave under them, which takes the line unless the stave over them is
    // less than half as far (some engravers hook a line under a stave downwards too).
    int32_t owner = nearest;
    if (hook < 0 && over >= 0) {
        owner = over;
    } else if (hook > 0 && under >= 0 && (over < 0 || kUnderHookShare * overDistance >= underDistance)) {
        owner = under;
    }
    const double ownerDistance = owner == under ? underDistance : overDistance;
    const double ownerGap = Stave_Gap(staves, staveCount, owner);
    if (ownerDistance > kFigureFarthest * ownerGap) {
        return line;
    }
    line.stave = owner;
    line.left = text.left;
    line.right = std::min<int32_t>(end, staves[owner].rightX);
    if (owner == under) {
        line.variant = octaves == 1 ? 2 : 4;
    } else {
        line.variant = octaves == 1 ? 1 : 3;
    }
    return line;
}

namespace {

// Lines found while an earlier system was read, kept for the system they belong to, with the page's
// picture and stave table they were found on.
struct PendingLine {
    const uint8_t* bits;
    const StaveRecord* staves;
    int16_t system;
    OctaveLine line;
};
thread_local std::vector<PendingLine> pendingLines;

// The clefs of one line of the group's system, around the group's notes under it.
void ApplyLine(const OctaveLine& line, const StaveRecord* staves, int32_t staveCount, int32_t group,
               SymbolRecord* symbols, int32_t* symbolCount, const NoteRecord* notes, int32_t noteCount) {
    if (*symbolCount + 2 > kMaxSymbols) {
        return;
    }
    const int32_t inGroup = line.stave - group;
    constexpr int32_t kNone = std::numeric_limits<int32_t>::min();
    int32_t firstLeft = kNone, lastLeft = kNone, lastRight = kNone;
    for (int32_t k = 0; k < noteCount; ++k) {
        const NoteRecord& n = notes[k];
        const int32_t centre = (n.left + n.right) / 2;
        if (n.staveInGroup != inGroup || n.doubt > kDoubtValid || centre < line.left || centre > line.right) {
            continue;
        }
        firstLeft = firstLeft == kNone ? n.left : std::min<int32_t>(firstLeft, n.left);
        lastLeft = std::max<int32_t>(lastLeft, n.left);
        lastRight = std::max<int32_t>(lastRight, n.right);
    }
    if (firstLeft == kNone) {
        return;
    }
    // The nearest notes outside the line, before and after it.
    int32_t before = kNone, after = std::numeric_limits<int32_t>::max();
    for (int32_t k = 0; k < noteCount; ++k) {
        const NoteRecord& n = notes[k];
        const int32_t centre = (n.left + n.right) / 2;
        if (n.staveInGroup != inGroup || n.doubt > kDoubtValid) {
            continue;
        }
        if (centre < line.left && n.left < firstLeft) {
            before = std::max<int32_t>(before, n.left);
        } else if (centre > line.right && n.left > lastLeft) {
            after = std::min<int32_t>(after, n.left);
        }
    }
    // The clef in force: the last one of the stave before the line's first note.
    int32_t clef = -1;
    for (int32_t k = 0; k < *symbolCount; ++k) {
        const SymbolRecord& s = symbols[k];
        if (s.kind >= 1 && s.kind <= 8 && s.staveInGroup == inGroup && s.doubt <= kDoubtValid &&
            s.left < firstLeft && (clef < 0 || s.left > symbols[clef].left)) {
            clef = k;
        }
    }
    if (clef < 0 || symbols[clef].value != 0) {
        return;
    }
    SymbolRecord start = symbols[clef];
    // The writer names a clef's kind from its place; a change of clef's treble sign sits a line lower.
    if (start.kind == 1 || start.kind == 2) {
        const double halfSpace = Stave_Gap(staves, staveCount, line.stave) / 2;
        const bool change = start.left > staves[line.stave].leftX + 24.0 * halfSpace ||
                            Symbols_ClefChange(symbols, *symbolCount, start);
        const int32_t placed = ClefKindForPlace(start.kind, start.topCode, start.bottomCode, change);
        const int16_t shift = static_cast<int16_t>((placed == 1 ? 4 : 2) - start.topCode);
        start.topCode = static_cast<int16_t>(start.topCode + shift);
        start.bottomCode = static_cast<int16_t>(start.bottomCode + shift);
    }
    start.doubt = 0;
    start.markCount = 0;
    start.originFlag = 1;
    start.itemTag = 0;
    SymbolRecord end = start;
    const int32_t startX = std::max(before == kNone ? firstLeft - 1 : before + 1, firstLeft - 1);
    const int32_t endX = std::max(std::min(lastRight + 1, after), lastLeft + 1);
    start.value = line.variant;
    start.left = start.right = static_cast<int16_t>(startX);
    end.value = 0;
    end.left = end.right = static_cast<int16_t>(endX);
    symbols[(*symbolCount)++] = start;
    if (line.right <
        staves[line.stave].rightX - Gaps(kRunsOnReach, Stave_Gap(staves, staveCount, line.stave))) {
        symbols[(*symbolCount)++] = end;
    }
}

}  // namespace

void OctaveLines_Mark(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t group,
                      SymbolRecord* symbols, int32_t* symbolCount, const NoteRecord* notes, int32_t noteCount,
                      TextItem* texts, int32_t textCount) {
    if (staves == nullptr || symbols == nullptr || symbolCount == nullptr || notes == nullptr ||
        texts == nullptr || group < 0 || group >= staveCount) {
        return;
    }
    const int16_t system = staves[group].system;
    // A page's first system starts afresh; what was kept for another page or an earlier system goes.
    if (system == 0) {
        pendingLines.clear();
    }
    std::erase_if(pendingLines, [&](const PendingLine& p) {
        return p.bits != page.bits || p.staves != staves || p.system < system || p.line.stave >= staveCount;
    });
    std::vector<OctaveLine> lines;
    for (PendingLine& p : pendingLines) {
        if (p.system == system) {
            lines.push_back(p.line);
        }
    }
    std::erase_if(pendingLines, [&](const PendingLine& p) { return p.system == system; });
    // A figure between two systems may be the later one's: its text is used up now, before this system's
    // texts are taken for what they say, and its line is kept for its own system.
    for (int32_t i = 0; i < textCount; ++i) {
        const OctaveLine line = OctaveLine_FromText(page, staves, staveCount, texts[i]);
        if (line.variant == 0 || staves[line.stave].system < system) {
            continue;
        }
        texts[i].kind = kTextKindConsumed;
        if (staves[line.stave].system == system) {
            lines.push_back(line);
        } else {
            pendingLines.push_back(PendingLine{page.bits, staves, staves[line.stave].system, line});
        }
    }
    for (const OctaveLine& line : lines) {
        ApplyLine(line, staves, staveCount, group, symbols, symbolCount, notes, noteCount);
    }
}
