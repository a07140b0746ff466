#include "stages/notes/articulations.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "assembly/description_walks.h"
#include "assembly/note_relations.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/texts/text_records.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/user_cancel.h"
#include "shell/reading_settings.h"
#include "stages/notes/articulation_templates.h"
#include "stages/symbol_arrays.h"

int32_t Articulation_Class(int32_t code) {
    switch (code) {
        case 144:
        case 145:
        case 146:
        case 147:
        case 148:
            return 10;
        case 149:
            return 1;
        case 150:
        case 151:
            return 2;
        case 152:
            return 4;
        case 153:
        case 154:
            return 5;
        case 155:
            return 3;
        case 156:
            return 8;
        case 157:
            return 9;
        case 158:
            return 6;
        case 159:
            return 7;
        default:
            return 255;
    }
}

bool Articulation_Compatible(int32_t code, int32_t existingClass) {
    if (code < kArticulationFirst || code > kArticulationLast) {
        return false;
    }
    const bool fermata = code <= 148;
    switch (existingClass) {
        case 0:
            return true;
        case 1:
            return code != 149;
        case 2:
            return code < 149 || code > 151;
        case 3:
            return code < 149 || (code > 151 && code != 155);
        case 4:
            return code < 149 || (code > 152 && code != 155);
        case 5:
            return code < 149 || code > 155;
        case 6:
            return fermata || code == 156 || code == 157 || code == 159;
        case 7:
            return fermata || code == 156 || code == 157;
        case 8:
            return fermata || code == 157;
        default:
            return fermata;
    }
}

bool Articulation_FitsSize(int32_t bw, int32_t bh, int32_t code, int32_t unit, int32_t gap) {
    if (bw <= 0 || bh <= 0) {
        return false;
    }
    const double r = static_cast<double>(bw) / bh;
    const double q = static_cast<double>(bh) / bw;
    const int32_t g = gap;
    const int32_t u = unit;
    const int32_t m = 2 * g / 3;
    switch (code) {
        case 149:
            return q <= 1.75 && r <= 1.75 && bw <= m && bh <= m;
        case 150:
        case 151:
            return q >= 1.5 && q <= 4 && bw < g && 3 * u < bh && 2 * u < bw && bh < 3 * g / 2;
        case 152:
            return r >= 1.2 && r <= 3 && bh < 2 * g && bw < 3 * g && bw >= g && bh >= g / 2;
        case 153:
        case 154:
            return r >= 0.8 && r <= 2 && bw < 2 * g && bw > m && bh > m && bh < 3 * g / 2;
        case 155:
            return r >= 2 && bw > g && bh < 4 * u;
        case 156:
            return q >= 1 && q <= 3 && bw >= g && bh < 3 * g && bw < 2 * g && bh >= 7 * g / 6;
        case 157:
            return r >= 0.8 && r <= 2 && bw >= g && bh >= g - u && bw < 2 * g && bh < 2 * g;
        case 158:
            return r >= 0.7 && r <= 1.5 && 3 * u < bw && 3 * u < bh && bw < 2 * g && bh < 2 * g;
        case 159:
            return r >= 0.7 && r <= 1.5 && 3 * u < bw && 3 * u < bh && bw < 5 * g / 2 && bh < 5 * g / 2;
        case 144:
        case 145:
        case 146:
        case 147:
        case 148:
            return r >= 0.8 && r <= 3 && bh < 3 * g && bw < 4 * g && bh > g && bw > 3 * g / 2;
        default:
            return false;
    }
}

int32_t Articulation_CollectBlobs(const NotePageBits& page, ArticulationBlob* out, int32_t x0, int32_t y0,
                                  int32_t x1, int32_t y1) {
    // The window reaches two gaps past the note: near the page edge it is clamped into the image.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, page.width - 1);
    y1 = std::min(y1, page.height - 1);
    if (x0 > x1 || y0 > y1) {
        return 0;
    }
    const int32_t w = x1 - x0 + 1;
    const int32_t h = y1 - y0 + 1;
    std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
    std::vector<int32_t> stack;
    int32_t count = 0;
    for (int32_t y = y0; y <= y1 && count < kMaxArticulationBlobs; ++y) {
        for (int32_t x = x0; x <= x1 && count < kMaxArticulationBlobs; ++x) {
            const size_t at = static_cast<size_t>(y - y0) * w + (x - x0);
            if (seen[at] || !NotePage_Ink(page, x, y)) {
                continue;
            }
            ArticulationBlob blob{x, x + 1, y, y + 1};
            bool touchesEdge = false;
            seen[at] = 1;
            stack.assign(1, static_cast<int32_t>(at));
            while (!stack.empty()) {
                const int32_t p = stack.back();
                stack.pop_back();
                const int32_t px = x0 + p % w;
                const int32_t py = y0 + p / w;
                blob.left = std::min(blob.left, px);
                blob.right = std::max(blob.right, px + 1);
                blob.top = std::min(blob.top, py);
                blob.bottom = std::max(blob.bottom, py + 1);
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = px + dx;
                        const int32_t ny = py + dy;
                        if (!NotePage_Ink(page, nx, ny)) {
                            continue;
                        }
                        if (nx < x0 || nx > x1 || ny < y0 || ny > y1) {
                            touchesEdge = true;  // ink goes on outside the window
                            continue;
                        }
                        const size_t n = static_cast<size_t>(ny - y0) * w + (nx - x0);
                        if (!seen[n]) {
                            seen[n] = 1;
                            stack.push_back(static_cast<int32_t>(n));
                        }
                    }
                }
            }
            if (!touchesEdge) {
                out[count++] = blob;
            }
        }
    }
    return count;
}

bool Articulation_Sampleable(const ArticulationBlob& blob) {
    return blob.right - blob.left <= kMaxSampledSpan && blob.bottom - blob.top <= kMaxSampledSpan;
}

namespace {

struct RowInk {
    bool ink = false;
    bool bothEdges = false;
    bool anyEdge = false;
    int32_t first = 0;
    int32_t last = 0;
    int32_t extent() const { return last - first; }
};

RowInk ReadRow(const NotePageBits& page, int32_t x0, int32_t x1, int32_t y) {
    RowInk row;
    for (int32_t x = x0; x <= x1; ++x) {
        if (NotePage_Ink(page, x, y)) {
            if (!row.ink) {
                row.first = x;
            }
            row.ink = true;
            row.last = x;
        }
    }
    const bool left = NotePage_Ink(page, x0, y);
    const bool right = NotePage_Ink(page, x1, y);
    row.bothEdges = left && right;
    row.anyEdge = left || right;
    return row;
}

}  // namespace

bool Articulation_DotTest(const NotePageBits& page, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                          int32_t unit) {
    bool found = false;
    bool blankBefore = false;
    bool blankAfter = false;
    bool inDot = false;
    int32_t rows = 0;
    int32_t left = 0, right = 0, prevFirst = 0, prevLast = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        const RowInk row = ReadRow(page, x0, x1, y);
        const bool dotRow =
            row.ink && !row.anyEdge && row.extent() <= 4 * unit && (inDot || row.extent() >= unit);
        if (dotRow) {
            const bool overlaps = inDot && row.first <= prevLast && prevFirst <= row.last;
            if (overlaps) {
                left = std::min(left, row.first);
                right = std::max(right, row.last);
                ++rows;
                if (right - left > 5 * unit) {
                    left = row.first;
                    right = row.last;
                    rows = 1;
                }
            } else {
                left = row.first;
                right = row.last;
                rows = 1;
            }
            inDot = true;
            prevFirst = row.first;
            prevLast = row.last;
            continue;
        }
        bool ending = false;
        if (inDot) {
            ending = true;
            if ((!row.ink || row.bothEdges) && rows >= unit && rows <= 5 * unit) {
                found = true;
            }
            inDot = false;
        }
        if (!row.ink && !ending) {
            if (found) {
                blankAfter = true;
            } else {
                blankBefore = true;
            }
        }
    }
    return found && blankBefore && blankAfter;
}

int32_t Articulation_LineTest(const NotePageBits& page, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                              int32_t shortest, int32_t unit) {
    bool found = false;
    bool blankBefore = false;
    bool blankAfter = false;
    bool inStroke = false;
    int32_t rows = 0;
    int32_t insideRows = 0;
    int32_t widest = 0;
    int32_t prevFirst = 0, prevLast = 0;
    // The stroke's first row lies on ink of another shape (the ends of a short tie, whose arch's bottom
    // rows read as a stroke), not on a blank row or a stave line.
    bool joined = false;
    const int32_t innerTop = y0 + unit;
    const int32_t innerBottom = y1 - unit;
    for (int32_t y = y0; y <= y1; ++y) {
        const RowInk row = ReadRow(page, x0, x1, y);
        const bool strokeRow =
            row.ink && !row.anyEdge && row.extent() <= 2 * shortest && (inStroke || row.extent() >= unit);
        if (strokeRow) {
            const bool overlaps = inStroke && row.first <= prevLast && prevFirst <= row.last;
            if (!overlaps) {
                rows = 0;
                insideRows = 0;
                const RowInk above = y > y0 ? ReadRow(page, x0, x1, y - 1) : RowInk{};
                joined = above.ink && !above.bothEdges && above.first <= row.last && row.first <= above.last;
            }
            ++rows;
            if (y >= innerTop && y <= innerBottom) {
                ++insideRows;
                widest = std::max(widest, row.extent());
            }
            inStroke = true;
            prevFirst = row.first;
            prevLast = row.last;
            continue;
        }
        bool ending = false;
        if (inStroke) {
            ending = true;
            if ((!row.ink || row.bothEdges) && insideRows >= unit && rows <= shortest / 3 && !joined) {
                found = true;
            }
            inStroke = false;
        }
        if (!row.ink && !ending) {
            if (found) {
                blankAfter = true;
            } else {
                blankBefore = true;
            }
        }
    }
    return found && blankBefore && blankAfter && widest >= shortest ? 2 : 0;
}

bool Articulation_WedgeTest(const NotePageBits& page, const ArticulationBlob& blob, WedgePoint point,
                            int32_t gap) {
    // From the point outwards: `length` steps, each a line `spread` across.
    const bool across = point == WedgePoint::kRight;
    const int32_t spread = across ? blob.bottom - blob.top : blob.right - blob.left;
    const int32_t length = across ? blob.right - blob.left : blob.bottom - blob.top;
    // At least three quarters as long as wide: a short tie over two heads arches as flat as a wedge.
    if (spread < gap / 2 || spread > 3 * gap / 2 || length < 2 * gap / 3 || length > 2 * gap ||
        4 * length < 3 * spread || length < 4) {
        return false;
    }
    const auto ink = [&](int32_t k, int32_t j) {
        switch (point) {
            case WedgePoint::kUp:
                return NotePage_Ink(page, blob.left + j, blob.top + k);
            case WedgePoint::kDown:
                return NotePage_Ink(page, blob.left + j, blob.bottom - 1 - k);
            default:
                return NotePage_Ink(page, blob.right - 1 - k, blob.top + j);
        }
    };
    // Line by line from the point to the open end: one run at the point, for no more than three fifths of
    // the length, then two legs that only move apart, and no line that joins them again (the bar of a
    // letter A).
    int32_t legLines = 0;
    int32_t between = -1;
    int32_t outerFirst = spread;
    int32_t outerLast = -1;
    for (int32_t k = 0; k < length; ++k) {
        int32_t runs = 0, first = -1, last = -1, firstEnd = -1, secondStart = -1;
        bool inRun = false;
        for (int32_t j = 0; j < spread; ++j) {
            const bool on = ink(k, j);
            if (on && !inRun) {
                ++runs;
                first = first < 0 ? j : first;
                secondStart = runs == 2 ? j : secondStart;
            } else if (!on && inRun && runs == 1) {
                firstEnd = j;
            }
            last = on ? j : last;
            inRun = on;
        }
        if (runs == 0 || runs > 2) {
            return false;
        }
        if (runs == 1 && legLines > 0) {
            // Past the point a line of one run is a bar across, or the foot of one leg where the other
            // ended a line or two before it.
            if (2 * (last - first) > spread || 4 * k < 3 * length) {
                return false;
            }
            continue;
        }
        if (first > outerFirst + 1 || last < outerLast - 1) {
            return false;
        }
        if (runs == 1) {
            if (5 * k >= 3 * length) {
                return false;
            }
        } else {
            if (secondStart - firstEnd < between) {
                return false;
            }
            between = secondStart - firstEnd;
            ++legLines;
        }
        outerFirst = std::min(outerFirst, first);
        outerLast = std::max(outerLast, last);
    }
    return 3 * legLines >= length && 3 * between >= spread;
}

namespace {

// The least score of a template match that makes a mark.
constexpr int32_t kLeastTemplateScore = 92;

bool IsArticulation(int32_t code) {
    return code >= kArticulationFirst && code <= kArticulationLast;
}

bool BoxesMeet(int32_t ax0, int32_t ax1, int32_t ay0, int32_t ay1, int32_t bx0, int32_t bx1, int32_t by0,
               int32_t by1) {
    return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

void RemoveMark(NoteRecord* note, int32_t k) {
    std::move(note->marks + k + 1, note->marks + note->markCount, note->marks + k);
    --note->markCount;
}

}  // namespace

bool Articulation_Taken(int32_t x0, int32_t x1, int32_t y0, int32_t y1, const StaveRecord* staves,
                        int32_t staveCount, int32_t stave, const NoteRecord* notes, int32_t noteCount,
                        const SymbolRecord* symbols, int32_t symbolCount, uint32_t kindMask) {
    for (int32_t i = 0; i < symbolCount; ++i) {
        const SymbolRecord& s = symbols[i];
        if (s.doubt <= kDoubtValid && IsArticulation(s.kind) &&
            BoxesMeet(x0, x1, y0, y1, s.left, s.right, 0, 0x7fff)) {
            return true;
        }
        for (int32_t k = 0; s.doubt <= kDoubtValid && k < std::min<int32_t>(s.markCount, kMaxMarks); ++k) {
            const SymbolMark& m = s.marks[k];
            if (IsArticulation(m.kind) && BoxesMeet(x0, x1, y0, y1, m.left, m.right, m.top, m.bottom)) {
                return true;
            }
        }
    }
    for (int32_t i = 0; i < noteCount; ++i) {
        const NoteRecord& n = notes[i];
        if (n.doubt > kDoubtValid) {
            continue;
        }
        for (int32_t k = 0; k < std::min<int32_t>(n.markCount, kMaxMarks); ++k) {
            const NoteMark& m = n.marks[k];
            if (IsArticulation(m.code) && BoxesMeet(x0, x1, y0, y1, m.left, m.right, m.top, m.bottom)) {
                return true;
            }
        }
    }
    return staves != nullptr && MscriptWalkSymbols(staves, staveCount, stave, x0, y0, x1, y1,
                                                   kindMask | kWalkNoArticulations, 0) > 0;
}

namespace {

struct NoteFrame {
    int32_t stave = -1;
    int32_t h = 0;
    int32_t g = 0;
    int32_t unit = 0;
    int32_t lines = 0;
    int32_t centre = 0;
    int32_t lineY(const StaveRecord* staves, int32_t k) const {
        return staves[stave].topY + Stave_LineYRounded(staves, stave, k, centre);
    }
};

void AddMark(NoteRecord* note, int16_t code, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    if (note->markCount >= kMaxMarks) {
        return;
    }
    NoteMark& m = note->marks[note->markCount++];
    m = NoteMark();
    m.left = static_cast<int16_t>(x0);
    m.right = static_cast<int16_t>(x1);
    m.top = static_cast<int16_t>(y0);
    m.bottom = static_cast<int16_t>(y1);
    m.code = code;
    m.doubt = 0;
    m.staveInGroup = note->staveInGroup;
    m.reference = -1;
    m.confidence = 0;
}

// Space k counted from the top (0 between the first two lines), clamped into the stave.
bool SpaceRows(const ArticulationInput& in, const NoteFrame& f, int32_t k, int32_t* y0, int32_t* y1) {
    if (f.lines < 2) {
        return false;
    }
    k = std::clamp(k, 0, f.lines - 2);
    *y0 = f.lineY(in.staves, k);
    *y1 = f.lineY(in.staves, k + 1);
    return true;
}

int32_t SpaceByDistance(int32_t d, int32_t h, int32_t first, int32_t second, int32_t third) {
    if (d <= first * h) {
        return 0;
    }
    if (d <= second * h) {
        return 1;
    }
    return d <= third * h ? 2 : 3;
}

// The run of ink of row y that holds column x, as [*first, *last]; false when (x, y) is paper.
bool RunThrough(const NotePageBits& page, int32_t x, int32_t y, int32_t* first, int32_t* last) {
    if (!NotePage_Ink(page, x, y)) {
        return false;
    }
    *first = x;
    *last = x;
    while (*first > 0 && NotePage_Ink(page, *first - 1, y)) {
        --*first;
    }
    while (*last + 1 < page.width && NotePage_Ink(page, *last + 1, y)) {
        ++*last;
    }
    return true;
}

bool ColumnsBlank(const NotePageBits& page, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    for (int32_t y = y0; y <= y1; ++y) {
        if (ReadRow(page, x0, x1, y).ink) {
            return false;
        }
    }
    return true;
}

// A tenuto line in the space that the line test misses: one thinner than a unit (a font's of two rows), or
// one that the end of a tie or a slur runs into, whose ink carries on beside the line so that no row over
// or under it is blank. Down the head's middle column a stroke at most a third of a gap thick stands clear
// of the lines; most of its rows are runs of one to two gaps that end within the box, centred on the head;
// no stroke crosses it, and at one end at least no ink meets it.
bool TenutoDownTheHeadsMiddle(const NotePageBits& page, const NoteFrame& f, int32_t centre, int32_t x0,
                              int32_t x1, int32_t y0, int32_t y1) {
    int32_t y = y0;
    while (y <= y1 && NotePage_Ink(page, centre, y)) {
        ++y;
    }
    while (y <= y1 && !NotePage_Ink(page, centre, y)) {
        ++y;
    }
    const int32_t top = y;
    while (y <= y1 && NotePage_Ink(page, centre, y)) {
        ++y;
    }
    const int32_t bottom = y - 1;
    if (top > y1 || y > y1 || bottom - top + 1 > f.g / 3) {
        return false;
    }
    int32_t left = INT32_MAX;
    int32_t right = INT32_MIN;
    int32_t narrow = 0;
    for (int32_t r = top; r <= bottom; ++r) {
        int32_t a = 0, b = 0;
        if (RunThrough(page, centre, r, &a, &b) && b - a + 1 >= f.g && b - a + 1 <= 2 * f.g && a >= x0 &&
            b <= x1) {
            ++narrow;
            left = std::min(left, a);
            right = std::max(right, b);
        }
    }
    if (2 * narrow < bottom - top + 1 || std::abs(left + right - 2 * centre) > f.g / 2) {
        return false;
    }
    // A stem or another head's stroke crossing it.
    for (int32_t x = left + 2; x <= right - 2; ++x) {
        if (NotePage_Ink(page, x, top - 1) && NotePage_Ink(page, x, bottom + 1)) {
            return false;
        }
    }
    return ColumnsBlank(page, left - 2, left - 1, top - 1, bottom + 1) ||
           ColumnsBlank(page, right + 1, right + 2, top - 1, bottom + 1);
}

// A tenuto line in the space over or under the head, looked for half a gap to either side of the head; or,
// when something stands in that margin (the stem of the next note), over the head alone; or, where both
// miss it, down the head's middle.
bool TenutoInSpace(const NotePageBits& page, const NoteFrame& f, int32_t x0, int32_t x1, int32_t y0,
                   int32_t y1) {
    return Articulation_LineTest(page, x0 - f.g / 2, x1 + f.g / 2, y0, y1, f.g, f.unit) == 2 ||
           Articulation_LineTest(page, x0, x1, y0, y1, f.g, f.unit) == 2 ||
           TenutoDownTheHeadsMiddle(page, f, f.centre, x0, x1, y0, y1);
}

// The near-head dot and line tests on one side of a note; answers what was added (bit 0 dot, bit 1 line).
int32_t NearHeadMarks(const ArticulationInput& in, const NoteFrame& f, NoteRecord* notes, int32_t noteCount,
                      const SymbolRecord* symbols, int32_t symbolCount, int32_t i, bool above,
                      int32_t refused) {
    NoteRecord& note = notes[i];
    const int32_t corner = (note.stemDown ? kStemDownLeft : kStemUpLeft) + (note.stemRight ? 1 : 0);
    const bool stemmed = note.value <= 6 && note.stemLength[corner] >= 1;
    const int32_t extension = stemmed ? 2 * note.stemLength[corner] * f.h - f.h : 0;
    const int32_t top = note.top - (stemmed && !note.stemDown ? extension : 0);
    const int32_t bottom = note.top + f.g + (stemmed && note.stemDown ? extension : 0);
    const int32_t topLine = f.lineY(in.staves, 0);
    const int32_t bottomLine = f.lineY(in.staves, f.lines - 1);
    int32_t k;
    if (above) {
        if (!(note.top > topLine + f.h && note.top < bottomLine + f.h)) {
            return 0;
        }
        k = stemmed && !note.stemDown ? SpaceByDistance(top - topLine, f.h, 3, 5, 7)
            : note.position >= 16     ? 0
            : note.position >= 14     ? 1
            : note.position >= 12     ? 2
                                      : 3;
    } else {
        const int32_t headBottom = note.top + f.g;
        if (!(headBottom < bottomLine - f.h && headBottom > topLine - f.h)) {
            return 0;
        }
        const int32_t fromBottom = stemmed && note.stemDown
                                       ? SpaceByDistance(bottomLine - bottom, f.h, 3, 5, 7)
                                   : note.position <= 16 ? 0
                                   : note.position <= 18 ? 1
                                   : note.position <= 20 ? 2
                                                         : 3;
        k = f.lines - 2 - fromBottom;
    }
    int32_t y0 = 0, y1 = 0;
    if (!SpaceRows(in, f, k, &y0, &y1)) {
        return 0;
    }
    const int32_t x0 = note.left - 2 * f.unit;
    const int32_t x1 = note.right + 2 * f.unit;
    int32_t added = 0;
    if (!Articulation_Taken(x0, x1, y0, y1, in.staves, in.staveCount, f.stave, notes, noteCount, symbols,
                            symbolCount, 0)) {
        if (Articulation_DotTest(in.page, x0, x1, y0, y1, f.unit)) {
            if (!(refused & 1)) {
                AddMark(&note, kStaccato, x0, x1, y0, y1);
                added |= 1;
            }
        } else if (TenutoInSpace(in.page, f, x0, x1, y0, y1) && !(refused & 2)) {
            AddMark(&note, kTenuto, x0, x1, y0, y1);
            added |= 2;
        }
    }
    // A dot near the head may carry a tenuto line one space further out.
    if ((added & 1) && !(refused & 2)) {
        int32_t k2;
        if (above) {
            k2 = note.top > topLine + 3 * f.h ? SpaceByDistance(note.top - topLine, f.h, 5, 7, 1 << 20) : -1;
        } else {
            const int32_t d = bottomLine - (note.top + f.g);
            k2 = d > 3 * f.h ? f.lines - 2 - SpaceByDistance(d, f.h, 5, 7, 1 << 20) : -1;
        }
        if (k2 >= 0 && SpaceRows(in, f, k2, &y0, &y1) && TenutoInSpace(in.page, f, x0, x1, y0, y1)) {
            AddMark(&note, kTenuto, x0, x1, y0, y1);
            added |= 2;
        }
    }
    return added;
}

// The blob's box (its right and bottom one past its ink) without the rows and columns at its edges that
// hold a single pixel.
ArticulationBlob WithoutEdgeGrain(const NotePageBits& page, ArticulationBlob b) {
    const auto rowInk = [&](int32_t y) {
        int32_t n = 0;
        for (int32_t x = b.left; x < b.right; ++x) {
            n += NotePage_Ink(page, x, y) ? 1 : 0;
        }
        return n;
    };
    const auto columnInk = [&](int32_t x) {
        int32_t n = 0;
        for (int32_t y = b.top; y < b.bottom; ++y) {
            n += NotePage_Ink(page, x, y) ? 1 : 0;
        }
        return n;
    };
    while (b.bottom - b.top > 2 && rowInk(b.top) <= 1) {
        ++b.top;
    }
    while (b.bottom - b.top > 2 && rowInk(b.bottom - 1) <= 1) {
        --b.bottom;
    }
    while (b.right - b.left > 2 && columnInk(b.left) <= 1) {
        ++b.left;
    }
    while (b.right - b.left > 2 && columnInk(b.right - 1) <= 1) {
        --b.right;
    }
    return b;
}

bool Aligned(const ArticulationBlob& b, const NoteRecord& note, const NoteFrame& f, bool above) {
    if (b.left <= note.right && note.left <= b.right - 1) {
        return true;
    }
    const int32_t centre = (b.left + b.right) / 2;
    if (std::abs(centre - (note.left + note.right) / 2) <= f.g / 2) {
        return true;
    }
    const int32_t corner = (note.stemDown ? kStemDownLeft : kStemUpLeft) + (note.stemRight ? 1 : 0);
    if (note.value <= 6 && note.stemLength[corner] >= 1 && (note.stemDown != 0) != above) {
        const int32_t offset = note.stemShape[corner] & 0xff;
        const int32_t stemX =
            note.stemRight ? note.right + 4 * f.unit - offset : note.left + offset - 4 * f.unit;
        return std::abs(centre - stemX) <= f.g / 2;
    }
    return false;
}

// What the template search knows of one blob: where it stands against the stave line it starts from.
struct BlobPlace {
    bool above = true;
    bool nearLine = false;     // within a gap of the window's start
    bool clearOfLine = false;  // clear of the outer stave line by more than its thickness
    bool restrictSmall = false;
};

// The best template for a blob, trying small shifts of its box: the score (-1000000 when none passes)
// and its code. `sample` is the picture the templates are compared with; its rows start at page row
// `sampleTop`.
int32_t BestTemplate(const ArticulationInput& in, const NoteFrame& f, const NoteRecord* notes,
                     int32_t noteCount, const SymbolRecord* symbols, int32_t symbolCount,
                     const ArticulationBlob& blob, const BlobPlace& place, int32_t lastClass,
                     const NotePageBits& sample, int32_t sampleTop, int32_t* bestCode) {
    const int32_t g = f.g;
    const int32_t step = std::max(1, HalfScaleUnit());
    const int32_t bw = blob.right - blob.left;
    const int32_t bh = blob.bottom - blob.top;
    int32_t best = -1000000;
    *bestCode = 0;
    for (int32_t dx = -bw / 8; dx <= bw / 8 && best <= 93; dx += step) {
        for (int32_t dy = -bh / 8; dy <= bh / 8 && best <= 93; dy += step) {
            const int32_t x0 = blob.left + dx;
            const int32_t y0 = blob.top + dy;
            const int32_t x1 = blob.right + dx;
            const int32_t y1 = blob.bottom + dy;
            if (Articulation_Taken(x0, x1, y0, y1, in.staves, in.staveCount, f.stave, notes, noteCount,
                                   symbols, symbolCount, 0x800)) {
                continue;
            }
            for (int32_t k = 0; k < in.templateCount; ++k) {
                const int32_t code = in.templateCodes[k];
                if (!place.above && code >= 156) {
                    continue;
                }
                if (!Articulation_FitsSize(bw, bh, code, f.unit, g) ||
                    !Articulation_Compatible(code, lastClass)) {
                    continue;
                }
                if (code == kTenuto || code == kStaccato) {
                    if (!place.clearOfLine || bh >= 4 * f.unit ||
                        (code == kTenuto ? bw <= g : bw >= 4 * f.unit)) {
                        continue;
                    }
                }
                if (place.restrictSmall &&
                    (code == kTenuto || code == kStaccato || code == 150 || code == 151) && !place.nearLine) {
                    continue;
                }
                const int32_t confidence =
                    in.confidence(in.matcherContext, sample, x0, y0 - sampleTop, x1, y1 - sampleTop, k);
                if (confidence < 0) {
                    continue;
                }
                int32_t score = confidence;
                if (code == kStaccato || code == kTenuto) {
                    score += 10;
                } else if (code == 144 || code == 145 || code == 153 || code == 154 || code == 156 ||
                           code == 157) {
                    score -= 5;
                }
                if (score > best) {
                    best = score;
                    *bestCode = code;
                }
            }
        }
    }
    return best;
}

// A sign set across the top line (a strong accent whose legs reach into the top space) joins the line on
// the page, so the window that ends at the line never holds it whole. The rows from well above the line
// down to the second line are copied, the line's own pixels are cleared wherever the column holds no more
// ink than the line, and a blob that starts above the line and whose lower part overlaps it is matched on
// that copy. Dots, tenuto and staccatissimo strokes stand clear of the line and are not taken here, nor
// is a blob that meets a head.
bool CrossingMark(const ArticulationInput& in, const NoteFrame& f, NoteRecord* notes, int32_t noteCount,
                  const SymbolRecord* symbols, int32_t symbolCount, int32_t i, int32_t* lastClass) {
    NoteRecord& note = notes[i];
    const int32_t g = f.g;
    const int32_t h = f.h;
    const int32_t t = std::max<int32_t>(1, in.staves[f.stave].valueB);
    const int32_t topLine = f.lineY(in.staves, 0);
    const int32_t secondLine = f.lineY(in.staves, 1);
    const int32_t rowTop = std::max(0, topLine - 8 * h);
    const int32_t rowBottom = std::min(in.page.height - 1, secondLine - t);
    if (note.markCount >= kMaxMarks || rowBottom - rowTop < 2 * t || in.page.rowBytes <= 0 ||
        in.page.bits == nullptr) {
        return false;
    }
    const int32_t rows = rowBottom - rowTop + 1;
    std::vector<uint8_t> copy(in.page.bits + static_cast<size_t>(rowTop) * in.page.rowBytes,
                              in.page.bits + static_cast<size_t>(rowBottom + 1) * in.page.rowBytes);
    const NotePageBits strip{copy.data(), in.page.rowBytes, in.page.width, rows};
    const int32_t x0 = std::max(0, note.left - 2 * g);
    const int32_t x1 = std::min(in.page.width - 1, note.right + 2 * g);
    for (int32_t x = x0; x <= x1; ++x) {
        const int32_t lineY = in.staves[f.stave].topY + Stave_LineYRounded(in.staves, f.stave, 0, x) - rowTop;
        int32_t y = -1;
        for (int32_t d = 0; d <= t && y < 0; ++d) {
            y = NotePage_Ink(strip, x, lineY + d)   ? lineY + d
                : NotePage_Ink(strip, x, lineY - d) ? lineY - d
                                                    : -1;
        }
        if (y < 0) {
            continue;
        }
        int32_t a = y;
        int32_t b = y;
        while (a > 0 && NotePage_Ink(strip, x, a - 1)) {
            --a;
        }
        while (b + 1 < rows && NotePage_Ink(strip, x, b + 1)) {
            ++b;
        }
        if (b - a + 1 > t + 1) {
            continue;  // a sign crosses the line here
        }
        for (int32_t r = a; r <= b; ++r) {
            copy[static_cast<size_t>(r) * in.page.rowBytes + x / 8] &= static_cast<uint8_t>(~(1u << (x & 7)));
        }
    }
    ArticulationBlob blobs[kMaxArticulationBlobs];
    const int32_t n = Articulation_CollectBlobs(strip, blobs, x0, 0, x1, rows - 1);
    BlobPlace place;
    for (int32_t b = 0; b < n; ++b) {
        ArticulationBlob blob = blobs[b];
        blob.top += rowTop;
        blob.bottom += rowTop;
        if (!(blob.top < topLine - t && blob.bottom > topLine + t) || !Aligned(blob, note, f, true) ||
            !Articulation_Sampleable(blob)) {
            continue;
        }
        bool onHead = false;
        for (int32_t j = 0; j < noteCount && !onHead; ++j) {
            const NoteRecord& o = notes[j];
            onHead = o.doubt <= kDoubtValid && o.left < blob.right && blob.left <= o.right &&
                     o.top < blob.bottom && blob.top <= o.top + g;
        }
        if (onHead) {
            continue;
        }
        int32_t code = 0;
        const int32_t best = BestTemplate(in, f, notes, noteCount, symbols, symbolCount, blob, place,
                                          *lastClass, strip, rowTop, &code);
        if (best >= kLeastTemplateScore && code != kStaccato && code != kTenuto && code != 150 &&
            code != 151) {
            AddMark(&note, static_cast<int16_t>(code), blob.left, blob.right, blob.top, blob.bottom);
            note.marks[note.markCount - 1].doubt = (code == 144 || code == 145) ? -1 : 0;
            *lastClass = Articulation_Class(code);
            return true;
        }
    }
    return false;
}

// Whether a dot-sized blob stands where the augmentation dot of another head of the stave, stemmed the other
// way, stands: after it within a space and a half, on its rows or half a space beyond them. It is that head's
// dot (a lower voice's dot under the stave, taken for a staccato of the upper voice's chord over it).
// The head, or -1: with no dots of its own when undotted is asked.
int32_t OtherVoiceHeadOfDot(const ArticulationBlob& blob, const NoteRecord* notes, int32_t noteCount,
                            int32_t i, const NoteFrame& f, bool undotted) {
    const NoteRecord& note = notes[i];
    if (blob.right - blob.left > f.g / 2 || blob.bottom - blob.top > f.g / 2) {
        return -1;
    }
    for (int32_t j = 0; j < noteCount; ++j) {
        const NoteRecord& o = notes[j];
        if (j == i || o.doubt > kDoubtValid || o.staveInGroup != note.staveInGroup ||
            (o.stemDown != 0) == (note.stemDown != 0) || (undotted && o.dots != 0)) {
            continue;
        }
        if (blob.left >= o.right && blob.left <= o.right + 3 * f.h && blob.bottom >= o.top - f.h &&
            blob.top <= o.bottom + f.h) {
            return j;
        }
    }
    return -1;
}

bool DotOfTheOtherVoice(const ArticulationBlob& blob, const NoteRecord* notes, int32_t noteCount, int32_t i,
                        const NoteFrame& f) {
    return OtherVoiceHeadOfDot(blob, notes, noteCount, i, f, false) >= 0;
}

// A strong accent of a tall font over a note, its foot up to three gaps above the window's start `y` and its
// point beyond the four gaps the window holds: a wedge the window could not hold whole.
bool TallWedgeOver(const ArticulationInput& in, const NoteFrame& f, NoteRecord* notes, int32_t noteCount,
                   const SymbolRecord* symbols, int32_t symbolCount, int32_t i, int32_t y,
                   int32_t* lastClass) {
    NoteRecord& note = notes[i];
    const int32_t g = f.g;
    const int32_t reach = y - 8 * f.h;
    if (!Articulation_Compatible(kStrongAccentUp, *lastClass)) {
        return false;
    }
    ArticulationBlob blobs[kMaxArticulationBlobs];
    const int32_t n =
        Articulation_CollectBlobs(in.page, blobs, note.left - 2 * g, y - 12 * f.h, note.right + 2 * g, y);
    for (int32_t b = 0; b < n; ++b) {
        const ArticulationBlob& blob = blobs[b];
        if (blob.top > reach || blob.bottom <= y - 3 * g || !Aligned(blob, note, f, true) ||
            !Articulation_WedgeTest(in.page, blob, WedgePoint::kUp, g) ||
            Articulation_Taken(blob.left, blob.right, blob.top, blob.bottom, in.staves, in.staveCount,
                               f.stave, notes, noteCount, symbols, symbolCount, 0x800)) {
            continue;
        }
        AddMark(&note, kStrongAccentUp, blob.left, blob.right, blob.top, blob.bottom);
        *lastClass = Articulation_Class(kStrongAccentUp);
        return true;
    }
    return false;
}

// The template search on one side of a note, window after window outwards while marks are found.
void TemplateMarks(const ArticulationInput& in, const NoteFrame& f, NoteRecord* notes, int32_t noteCount,
                   const SymbolRecord* symbols, int32_t symbolCount, int32_t i, bool above,
                   int32_t* lastClass) {
    if (in.confidence == nullptr || in.templateCodes == nullptr || in.templateCount <= 0) {
        return;
    }
    NoteRecord& note = notes[i];
    const int32_t corner = (note.stemDown ? kStemDownLeft : kStemUpLeft) + (note.stemRight ? 1 : 0);
    const bool stemmed = note.value <= 6 && note.stemLength[corner] >= 1;
    const int32_t extension = stemmed ? 2 * note.stemLength[corner] * f.h - f.h : 0;
    const int32_t top = note.top - (stemmed && !note.stemDown ? extension : 0);
    const int32_t bottom = note.top + f.g + (stemmed && note.stemDown ? extension : 0);
    const int32_t topLine = f.lineY(in.staves, 0);
    const int32_t bottomLine = f.lineY(in.staves, f.lines - 1);
    const int32_t t = in.staves[f.stave].valueB;
    const int32_t g = f.g;
    const int32_t h = f.h;
    // A head over the stave has its marks under it between the head and the stave, and one under the stave
    // over it: a search of its head's side that starts at the stave's far line finds the marks of the
    // notes beyond the stave (a lower voice's dot under the stave taken for a staccato of the tenor's
    // quaver over it).
    const bool headSide = !stemmed || (above ? note.stemDown != 0 : note.stemDown == 0);
    if (headSide && (above ? note.top > bottomLine : note.top + g < topLine)) {
        return;
    }
    int32_t y = above ? std::min(top, topLine) + f.unit : std::max(bottom, bottomLine) - f.unit;
    const bool fromLine = above ? topLine < top : bottomLine > bottom;
    bool first = true;
    bool added = true;
    while (added && note.markCount < kMaxMarks && (above ? y > g : y < in.page.height - g)) {
        added = false;
        ArticulationBlob blobs[kMaxArticulationBlobs];
        const int32_t n =
            above ? Articulation_CollectBlobs(in.page, blobs, note.left - 2 * g,
                                              y - static_cast<int32_t>(10.0 * h), note.right + 2 * g, y)
                  : Articulation_CollectBlobs(in.page, blobs, note.left - 3 * g / 2, y,
                                              note.right + 3 * g / 2, y + static_cast<int32_t>(6.0 * h));
        int32_t nextY = y;
        for (int32_t b = 0; b < n && note.markCount < kMaxMarks; ++b) {
            const ArticulationBlob& blob = blobs[b];
            const bool placed =
                above ? blob.bottom > y - 2 * g && blob.bottom < y + g / 4 && blob.top > y - 8 * h
                      : blob.top > y - g / 4 && blob.top < y + 2 * g && blob.bottom < y + 7 * h;
            // A strong accent is set clear of the stave and of the other signs, up to three gaps out; over
            // a beam, a tuplet's number or another sign within three gaps under it, up to four.
            const bool wedgePlaced =
                above ? blob.bottom < y + g / 4 &&
                            (blob.bottom > y - 3 * g ||
                             (blob.bottom > y - 4 * g &&
                              !ColumnsBlank(in.page, blob.left, blob.right, blob.bottom + 1,
                                            std::min(y, blob.bottom + 3 * g))))
                      : blob.top > y - g / 4 && blob.top < y + 3 * g && blob.bottom < y + 7 * h;
            if (!wedgePlaced || !Aligned(blob, note, f, above) || !Articulation_Sampleable(blob) ||
                DotOfTheOtherVoice(blob, notes, noteCount, i, f)) {
                continue;
            }
            BlobPlace place;
            place.above = above;
            place.nearLine = above ? std::abs(blob.bottom - y) <= g : std::abs(blob.top - y) <= g;
            place.clearOfLine = above ? blob.bottom < topLine - t : blob.top > bottomLine + t;
            place.restrictSmall = first && fromLine;
            int32_t bestCode = 0;
            int32_t best = placed ? BestTemplate(in, f, notes, noteCount, symbols, symbolCount, blob, place,
                                                 *lastClass, in.page, 0, &bestCode)
                                  : -1000000;
            // A grain of a scan on the sign's edge (a pixel over a tenuto's line) makes the box a row taller
            // than the sign, and no template matches it: the box without its edge rows and columns of one
            // pixel is matched then, for any sign but a dot, which grains so trimmed would pass for.
            ArticulationBlob box = blob;
            if (placed && best < kLeastTemplateScore) {
                const ArticulationBlob trimmed = WithoutEdgeGrain(in.page, blob);
                int32_t trimmedCode = 0;
                const int32_t score = trimmed.top != blob.top || trimmed.bottom != blob.bottom ||
                                              trimmed.left != blob.left || trimmed.right != blob.right
                                          ? BestTemplate(in, f, notes, noteCount, symbols, symbolCount,
                                                         trimmed, place, *lastClass, in.page, 0, &trimmedCode)
                                          : -1000000;
                if (score > best && trimmedCode != kStaccato) {
                    best = score;
                    bestCode = trimmedCode;
                    box = trimmed;
                }
            }
            // The templates hold one font's strong accent and accent; another font's, narrower, taller or
            // drawn with legs of other weights, is told by its shape: a wedge pointing away from the note,
            // or an accent's pointing right, near the note.
            const int16_t wedge = above ? kStrongAccentUp : kStrongAccentDown;
            const WedgePoint away = above ? WedgePoint::kUp : WedgePoint::kDown;
            const bool unclaimed =
                best < kLeastTemplateScore &&
                !Articulation_Taken(blob.left, blob.right, blob.top, blob.bottom, in.staves, in.staveCount,
                                    f.stave, notes, noteCount, symbols, symbolCount, 0x800);
            if (unclaimed && Articulation_Compatible(wedge, *lastClass) &&
                Articulation_WedgeTest(in.page, blob, away, g)) {
                best = kLeastTemplateScore;
                bestCode = wedge;
            } else if (unclaimed && placed && Articulation_Compatible(kAccent, *lastClass) &&
                       Articulation_WedgeTest(in.page, blob, WedgePoint::kRight, g)) {
                best = kLeastTemplateScore;
                bestCode = kAccent;
            }
            if (best >= kLeastTemplateScore) {
                AddMark(&note, static_cast<int16_t>(bestCode), box.left, box.right, box.top, box.bottom);
                note.marks[note.markCount - 1].doubt = (bestCode == 144 || bestCode == 145) ? -1 : 0;
                *lastClass = Articulation_Class(bestCode);
                added = true;
                if (bestCode != kStaccato) {
                    nextY = above ? std::min(nextY, box.top - f.unit) : std::max(nextY, box.bottom + f.unit);
                }
            }
        }
        if (first && above && fromLine && !added &&
            CrossingMark(in, f, notes, noteCount, symbols, symbolCount, i, lastClass)) {
            added = true;
            nextY = std::min(nextY, note.marks[note.markCount - 1].top - f.unit);
        }
        if (above && !added && note.markCount < kMaxMarks &&
            TallWedgeOver(in, f, notes, noteCount, symbols, symbolCount, i, y, lastClass)) {
            added = true;
            nextY = std::min(nextY, note.marks[note.markCount - 1].top - f.unit);
        }
        y = nextY;
        first = false;
    }
}

// A staccato (the engine gives them too) on a dot that stands where the augmentation dot of a head stemmed
// the other way and left undotted stands: two voices a second apart set the lower voice's head right of the
// upper's, and the upper note's dot, in its space past both heads, stands over the lower head as a staccato
// would. The dot is the other head's; the dot search after this stage gives it to that head.
void RemoveStaccatosOnAnotherVoicesDot(const ArticulationInput& in, NoteRecord* notes, int32_t noteCount) {
    for (int32_t i = 0; i < noteCount; ++i) {
        NoteRecord& note = notes[i];
        if (note.doubt > kDoubtValid) {
            continue;
        }
        NoteFrame f;
        f.stave = FindStaveInGroup(in.staves, in.staveCount, in.group, note.staveInGroup);
        if (f.stave < 0) {
            continue;
        }
        f.h = static_cast<int32_t>(0.5 * Stave_Gap(in.staves, in.staveCount, f.stave));
        f.g = 2 * f.h;
        for (int32_t k = 0; k < std::min<int32_t>(note.markCount, kMaxMarks);) {
            const NoteMark& m = note.marks[k];
            ArticulationBlob blob;
            blob.left = m.left, blob.right = m.right, blob.top = m.top, blob.bottom = m.bottom;
            if (m.code == kStaccato && OtherVoiceHeadOfDot(blob, notes, noteCount, i, f, true) >= 0) {
                RemoveMark(&note, k);
            } else {
                ++k;
            }
        }
    }
}

// Whether another top or bottom head of the stave closes this note's side.
bool SideClosed(const NoteRecord* notes, int32_t count, int32_t i, bool above) {
    const NoteRecord& note = notes[i];
    for (int32_t j = 0; j < count; ++j) {
        const NoteRecord& o = notes[j];
        if (j == i || o.doubt > kDoubtValid || o.staveInGroup != note.staveInGroup || o.left > note.right ||
            note.left > o.right || !(o.clearAbove || o.clearBelow)) {
            continue;
        }
        if (above ? o.position <= note.position : o.position >= note.position) {
            continue;
        }
        if (above ? (o.clearAbove && !o.clearBelow && note.clearBelow)
                  : (o.clearBelow && !o.clearAbove && note.clearAbove)) {
            continue;
        }
        return true;
    }
    return false;
}

bool NonZeroWholeNumber(const char16_t* text, int32_t units) {
    int32_t digits = 0;
    bool nonZero = false;
    for (int32_t k = 0; k < units && text[k] != 0; ++k) {
        if (text[k] < u'0' || text[k] > u'9') {
            return false;
        }
        nonZero = nonZero || text[k] != u'0';
        ++digits;
    }
    return digits > 0 && nonZero;
}

bool HoldsDottedLetter(const char16_t* text, int32_t units) {
    for (int32_t k = 0; k < units && text[k] != 0; ++k) {
        if (text[k] == u'i' || text[k] == u'j') {
            return true;
        }
    }
    return false;
}

// Whether a mark that the text's box took in, or nearly, stands over or under every other stroke within the
// box: the text reading took in a sign set just over or under the letters (a dot over a dynamic, an accent
// whose point meets its top), and the sign is no stroke of the letters. The other ink is what lies outside
// the mark's box; the mark's middle row must lie clear of it. A text of nothing but the mark is the sign read
// as letters. The dot over an "i" or a "j" of the text is its letter's. A mark outside the box, within the
// quarter of its height that a text takes, is a sign of its own unless it is a dot or a staccatissimo's
// stroke, which a box may leave out of its letters (a letter's dot, a stop).
template <typename Text>
bool MarkClearOfTheLetters(const NotePageBits* page, const Text& t, int32_t units, const NoteMark& m) {
    if (page == nullptr || page->bits == nullptr) {
        return false;
    }
    if (!BoxesMeet(t.left, t.right, t.top, t.bottom, m.left, m.right, m.top, m.bottom)) {
        return m.code != kStaccato && m.code != 150 && m.code != 151;  // a staccatissimo's stroke
    }
    if (m.code == kStaccato && HoldsDottedLetter(t.text, units)) {
        return false;
    }
    int32_t first = INT32_MAX;
    int32_t last = INT32_MIN;
    for (int32_t y = t.top; y <= t.bottom; ++y) {
        for (int32_t x = t.left; x <= t.right; ++x) {
            const bool inMark = x >= m.left && x <= m.right && y >= m.top && y <= m.bottom;
            if (!inMark && NotePage_Ink(*page, x, y)) {
                first = std::min(first, y);
                last = std::max(last, y);
                break;
            }
        }
    }
    const int32_t middle = (m.top + m.bottom) / 2;
    return first > middle || last < middle;
}

template <typename Text>
bool TextCovers(const Text& t, int32_t units, const NoteMark& m, const NoteRecord& note,
                const NotePageBits* page) {
    const int32_t height = t.bottom - t.top;
    const int32_t space = note.space;
    if (2 * height < 3 * space) {
        return false;
    }
    if (!(t.left <= m.right && m.left <= t.right)) {
        return false;
    }
    // The letters a reading made of a head hung under the stave on its ledger lines, with its accidental
    // and its staccato ("h."), hold that head's middle column and its rows, all but a quarter at either
    // end: they are the note's own ink, and the mark beside the head is no stroke of theirs.
    const int32_t middleX = (note.left + note.right) / 2;
    const int32_t quarter = (note.bottom - note.top) / 4;
    if (t.left <= middleX && middleX <= t.right && t.top <= note.top + quarter &&
        note.bottom - quarter <= t.bottom) {
        return false;
    }
    if (t.classByte == kTextClassLyric) {
        // A lyric line stands in its own row under the stave, and the ascenders of its words reach up
        // to the signs set just above it (a fermata under a note over the first verse). A mark read from
        // the lyric's own ink lies within its rows; one that reaches out of them is a sign of its own.
        if (m.top < t.top || m.bottom > t.bottom) {
            return false;
        }
    } else {
        const int32_t slack = height / 4;
        if (!(t.top - slack <= m.bottom && m.top <= t.bottom + slack)) {
            return false;
        }
    }
    return (NonZeroWholeNumber(t.text, units) || m.code == kStaccato || t.right - t.left >= 3 * space) &&
           !MarkClearOfTheLetters(page, t, units, m);
}

// Whether the text is the ink of the signs it meets, read as letters (two strong accents side by side read
// as "AA"): signs larger than a dot meet its rows and columns, and from the first one's left to the last
// one's right they span it, within a unit either side.
template <typename Text>
bool SignsSpanText(const Text& t, const NoteRecord* notes, int32_t noteCount) {
    const int32_t unit = ScaleUnit();
    int32_t left = INT32_MAX;
    int32_t right = INT32_MIN;
    for (int32_t i = 0; notes != nullptr && i < noteCount; ++i) {
        const NoteRecord& n = notes[i];
        for (int32_t k = 0; n.doubt <= kDoubtValid && k < std::min<int32_t>(n.markCount, kMaxMarks); ++k) {
            const NoteMark& m = n.marks[k];
            if (IsArticulation(m.code) && m.code != kStaccato &&
                BoxesMeet(t.left, t.right, t.top, t.bottom, m.left, m.right, m.top, m.bottom)) {
                left = std::min<int32_t>(left, m.left);
                right = std::max<int32_t>(right, m.right);
            }
        }
    }
    return left <= right && t.left >= left - unit && t.right <= right + unit;
}

}  // namespace

bool RecogniseArticulations(const ArticulationInput& input, NoteRecord* notes, int32_t* noteCount,
                            SymbolRecord* symbols, int32_t* symbolCount) {
    if (RecogScale.HandwrittenPage || !ReadingSettings.readArticulation || notes == nullptr ||
        input.staves == nullptr) {
        return true;
    }
    // Without a matcher of the caller's the loaded notation data's articulation entries serve.
    ArticulationTemplateSet stored;
    ArticulationInput in = input;
    if (in.confidence == nullptr) {
        stored = ArticulationTemplates_Load();
        in.templateCodes = stored.codes.data();
        in.templateCount = static_cast<int32_t>(stored.codes.size());
        in.confidence = ArticulationTemplates_Confidence;
        in.matcherContext = &stored;
    }
    for (int32_t i = 0; i < *noteCount; ++i) {
        NoteRecord& note = notes[i];
        if (note.doubt > kDoubtValid || note.markCount >= kMaxMarks) {
            continue;
        }
        if (PollUserCancel(1) == 0) {
            return false;
        }
        if (!note.clearAbove && !note.clearBelow) {
            continue;
        }
        NoteFrame f;
        f.stave = FindStaveInGroup(in.staves, in.staveCount, in.group, note.staveInGroup);
        if (f.stave < 0) {
            continue;
        }
        SetStaffScale(in.staves, f.stave);
        f.h = static_cast<int32_t>(0.5 * Stave_Gap(in.staves, in.staveCount, f.stave));
        f.g = 2 * f.h;
        f.unit = ScaleUnit();
        f.lines = in.staves[f.stave].lines;
        f.centre = (note.left + note.right) / 2;
        int32_t above = 0;
        const int32_t marksBefore = note.markCount;
        if (note.clearAbove) {
            above = NearHeadMarks(in, f, notes, *noteCount, symbols, *symbolCount, i, true, 0);
        }
        if (note.clearBelow) {
            NearHeadMarks(in, f, notes, *noteCount, symbols, *symbolCount, i, false, above);
        }
        // The template search goes on from the class of the last mark the near-head tests added.
        int32_t lastClass =
            note.markCount > marksBefore ? Articulation_Class(note.marks[note.markCount - 1].code) : 0;
        if (!SideClosed(notes, *noteCount, i, true)) {
            TemplateMarks(in, f, notes, *noteCount, symbols, *symbolCount, i, true, &lastClass);
        }
        if (!SideClosed(notes, *noteCount, i, false)) {
            TemplateMarks(in, f, notes, *noteCount, symbols, *symbolCount, i, false, &lastClass);
        }
    }
    Recog_PostProgress(-1);
    RemoveStaccatosOnAnotherVoicesDot(in, notes, *noteCount);
    RemoveMarksUnderSymbols(notes, *noteCount, symbols, symbolCount);
    RemoveMarksUnderText(notes, *noteCount, in.texts, in.textCount, in.textLines, in.textLineCount, &in.page);
    RemoveMarksAtSlurEnds(notes, *noteCount);
    return true;
}

namespace {

// Whether a rest's or a clef's rows, from its position codes on the stave of the note, meet the mark's: a
// rest of one voice and the articulation of another voice's note above or below it share columns but not
// rows, and so do a clef changed right after a note and the accent over that note. Codes at the ends of
// their range stand for anything beyond; other symbols, symbols already discarded, and a symbol without the
// note's stave to measure by meet every mark of their columns.
bool RowsMeet(const SymbolRecord& sym, const NoteRecord& note, const NoteMark& m) {
    constexpr uint16_t kLastClef = 8;
    constexpr int16_t kTopLineCode = 4;
    constexpr int16_t kLastCode = 15;
    const bool measured = (sym.kind >= 1 && sym.kind <= kLastClef) ||
                          (sym.kind >= kSymbolRestBase && sym.kind < kSymbolMultiRest);
    if (!measured || sym.doubt > kDoubtValid || note.staveInGroup != sym.staveInGroup || note.space <= 0) {
        return true;
    }
    const int32_t top =
        sym.topCode <= 0 ? INT32_MIN : note.topLineY + (sym.topCode - kTopLineCode) * note.space / 2;
    const int32_t bottom = sym.bottomCode >= kLastCode
                               ? INT32_MAX
                               : note.topLineY + (sym.bottomCode - kTopLineCode) * note.space / 2;
    return top <= m.bottom && m.top <= bottom;
}

}  // namespace

void RemoveMarksUnderSymbols(NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                             int32_t* symbolCount) {
    for (int32_t s = 0; s < *symbolCount;) {
        const SymbolRecord& sym = symbols[s];
        bool symbolRemoved = false;
        for (int32_t i = 0; i < noteCount && !symbolRemoved; ++i) {
            NoteRecord& note = notes[i];
            if (note.doubt > kDoubtValid || note.small) {
                continue;
            }
            for (int32_t k = 0; k < std::min<int32_t>(note.markCount, kMaxMarks);) {
                const NoteMark& m = note.marks[k];
                if (!IsArticulation(m.code) || m.staveInGroup != sym.staveInGroup || !(sym.left < m.right) ||
                    !(m.left < sym.right) || !RowsMeet(sym, note, m)) {
                    ++k;
                    continue;
                }
                if (sym.doubt >= m.doubt) {
                    symbolRemoved = true;
                    break;
                }
                RemoveMark(&note, k);
            }
        }
        if (symbolRemoved) {
            Symbols_RemoveAt(symbols, symbolCount, s);
        } else {
            ++s;
        }
    }
}

void RemoveMarksUnderText(NoteRecord* notes, int32_t noteCount, const TextItem* texts, int32_t textCount,
                          const TextLine* lines, int32_t lineCount, const NotePageBits* page) {
    // Which texts the signs explain, taken before any mark goes.
    std::vector<uint8_t> itemIsSigns(static_cast<size_t>(texts != nullptr ? std::max(textCount, 0) : 0));
    std::vector<uint8_t> lineIsSigns(static_cast<size_t>(lines != nullptr ? std::max(lineCount, 0) : 0));
    for (size_t t = 0; t < itemIsSigns.size(); ++t) {
        itemIsSigns[t] = SignsSpanText(texts[t], notes, noteCount);
    }
    for (size_t t = 0; t < lineIsSigns.size(); ++t) {
        lineIsSigns[t] = SignsSpanText(lines[t], notes, noteCount);
    }
    for (int32_t i = 0; i < noteCount; ++i) {
        NoteRecord& note = notes[i];
        if (note.doubt > kDoubtValid) {
            continue;
        }
        for (int32_t k = 0; k < std::min<int32_t>(note.markCount, kMaxMarks);) {
            const NoteMark& m = note.marks[k];
            bool covered = false;
            for (int32_t t = 0;
                 IsArticulation(m.code) && t < static_cast<int32_t>(itemIsSigns.size()) && !covered; ++t) {
                covered = !itemIsSigns[t] && TextCovers(texts[t], kTextItemUnits, m, note, page);
            }
            for (int32_t t = 0;
                 IsArticulation(m.code) && t < static_cast<int32_t>(lineIsSigns.size()) && !covered; ++t) {
                covered = !lineIsSigns[t] && TextCovers(lines[t], kTextLineUnits, m, note, page);
            }
            if (covered) {
                RemoveMark(&note, k);
            } else {
                ++k;
            }
        }
    }
}

void RemoveMarksAtSlurEnds(NoteRecord* notes, int32_t noteCount) {
    for (int32_t i = 0; i < noteCount; ++i) {
        NoteRecord& note = notes[i];
        if (note.doubt > kDoubtValid) {
            continue;
        }
        for (int32_t k = 0; k < std::min<int32_t>(note.markCount, kMaxMarks);) {
            const NoteMark& m = note.marks[k];
            if (IsArticulation(m.code) &&
                FindSlurEndNote(notes, noteCount, m.left, m.top, m.right, m.bottom, 1, false)) {
                RemoveMark(&note, k);
            } else {
                ++k;
            }
        }
    }
}
