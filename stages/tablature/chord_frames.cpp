// The chord-frame stage of a stave group and its readers. A frame is found as a figure of the right size
// in the strip above a stave; its five fret lines are the five longest horizontal runs, the strings are
// spaced evenly between the lines' common ends, and a dot, a cross or nothing is read for each string.
#include "stages/tablature/chord_frames.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "assembly/stave_group_lookups.h"
#include "recognition/characters/char_templates.h"
#include "recognition/reading/ink_objects.h"
#include "shell/reading_settings.h"
#include "stages/components_in_box.h"

namespace {

// Five lines enclose four spaces, and six strings stand five gaps apart, which is why the grid's
// width is divided by 5 further down. These counts belong together: changing one means changing
// the others.
constexpr int kFretLines = 5;
constexpr int kStrings = 6;
constexpr int kFretSpaces = 4;
// Both the size of the figure buffer on the stack and the capacity handed to the tracer.
constexpr int32_t kMostFigures = 128;
// A space counts as full of ink above this share; two full spaces beside a string's dot are no frame.
constexpr float kFullSpace = 0.5f;

struct FretLine {
    int32_t row, start, end;
};

struct Box {
    int32_t left, top, right, bottom;
};

// Pixels outside the page are paper: only the part of the box on the page is counted.
int32_t CountInk(const BitPage& image, int32_t x, int32_t y, int32_t width, int32_t height) {
    int32_t n = 0;
    // The sum is taken in 64 bits, so a box far to the right or below cannot overflow before it is
    // cut to the page.
    const int64_t right = std::min<int64_t>(int64_t{x} + width, image.width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, image.height);
    for (int32_t r = std::max(y, 0); r < bottom; ++r) {
        for (int32_t c = std::max(x, 0); c < right; ++c) {
            n += Bit_IsInk(image, c, r) ? 1 : 0;
        }
    }
    return n;
}

// The loose meeting of a text's or segment's box with the frame's figure box.
bool MeetsLoosely(const Box& b, int32_t h, int32_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The reach is a fifth of the frame's height above the grid and nothing below it, and touching
    // edges count. A thing wider than twice the frame is spared: beside a frame 60 wide, a slur
    // 130 wide stays.
    return x1 >= b.left && x0 <= b.right && y1 >= b.top - h / 5 && y0 <= b.bottom && x1 - x0 <= 2 * w;
}

// The longest run of the box from a set pixel not near an earlier line: the next fret line.
bool FindFretLine(const BitPage& image, int32_t l0, int32_t t0, int32_t r0, int32_t b0, int32_t minLen,
                  int32_t tol, const FretLine* found, int32_t foundCount, FretLine* line) {
    // hu is both the number of blank columns a run may bridge and the distance a line may stray up
    // or down from its first row.
    const int32_t hu = std::max(1, HalfScaleUnit());
    // Starting at minLen makes it a strict lower limit. Later runs must also be strictly longer,
    // so among equals the leftmost start wins, then the topmost.
    int32_t bestLength = minLen;
    bool any = false;
    // Off the page there is no ink to start a run from.
    const int32_t pFrom = std::max(l0, 0), pTo = std::min(r0, image.width);
    const int32_t kFrom = std::max(t0, 0), kTo = std::min(b0, image.height);
    for (int32_t p = pFrom; p < pTo; ++p) {
        for (int32_t k = kFrom; k < kTo; ++k) {
            bool near = false;
            for (int32_t f = 0; f < foundCount && !near; ++f) {
                // Rows within tol of a line already taken are passed over, or a thick line would
                // be found again from its next row.
                near = std::abs(k - found[f].row) <= tol;
            }
            // A run measured from the pixel to the left ends where this one would, and is longer.
            if (near || !Bit_IsInk(image, p, k) || (p > l0 && Bit_IsInk(image, p - 1, k))) {
                continue;
            }
            // The rows looked at stay fixed around the starting row k and do not follow the line:
            // with hu 2 they are k - 2 to k + 1, cut to the box.
            const int32_t from = std::max(t0, k - hu), to = std::min(b0, k + hu);
            int32_t blank = 0, c = p + 1;
            for (; c < r0; ++c) {
                bool inked = false;
                for (int32_t y = from; y < to && !inked; ++y) {
                    inked = Bit_IsInk(image, c, y);
                }
                blank = inked ? 0 : blank + 1;
                // With hu 2, gaps of one or two columns are bridged and the third blank column
                // ends the run.
                if (blank == hu + 1) {
                    break;
                }
            }
            // Blank columns counted since the last ink are not part of the line's length.
            const int32_t end = c - blank;
            if (end - p > bestLength) {
                bestLength = end - p;
                *line = FretLine{k, p, end};
                any = true;
            }
        }
    }
    return any;
}

// The first owner by stave distance and then by how near its right edge lies to the frame's left; a
// rest takes the frame only when strictly nearer than every note.
bool AttachFrame(NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols, int32_t symbolCount, int32_t i,
                 const Box& b, int32_t f) {
    // The keys are shared by both loops: the rests are measured against the best note's keys, not
    // from the start again. If the best note lies on the same stave with its right edge 12 past
    // the frame's left, a rest there at 12 loses and one at 10 wins.
    int32_t key1 = 65536, key2 = 65536, note = -1, rest = -1;
    for (int32_t k = 0; k < noteCount; ++k) {
        const NoteRecord& n = notes[k];
        // An owner needs room for one more mark, and must not end left of the frame, which also
        // keeps d2 from being negative.
        if (n.doubt > kDoubtValid || n.markCount > kMarksBeforeFull || n.right < b.left) {
            continue;
        }
        const int32_t d1 = std::abs(n.staveInGroup - i), d2 = n.right - b.left;
        if (d1 < key1 || (d1 == key1 && d2 < key2)) {
            key1 = d1, key2 = d2, note = k;
        }
    }
    for (int32_t k = 0; k < symbolCount; ++k) {
        const SymbolRecord& s = symbols[k];
        if (s.kind < 64 || s.kind > 74 || s.doubt > kDoubtValid || s.markCount > kMarksBeforeFull ||
            s.right < b.left) {
            continue;
        }
        const int32_t d1 = std::abs(s.staveInGroup - i), d2 = s.right - b.left;
        if (d1 < key1 || (d1 == key1 && d2 < key2)) {
            key1 = d1, key2 = d2, rest = k;
        }
    }
    // A rest is set here only if it beat the best note, so it is asked first.
    if (rest >= 0) {
        SymbolRecord& s = symbols[rest];
        s.marks[s.markCount].kind = kChordFrameMark;
        // The mark holds the frame's future index in the frame array, so the caller must store the
        // frame at exactly f once this returns true.
        s.marks[s.markCount].link = f;
        ++s.markCount;
        return true;
    }
    if (note >= 0) {
        NoteRecord& n = notes[note];
        n.marks[n.markCount].code = kChordFrameMark;
        n.marks[n.markCount].reference = f;
        ++n.markCount;
        return true;
    }
    // Nothing has been changed when no owner is found, and the caller then drops the frame.
    return false;
}

// Tries one text as the frame's name, for text items and text lines alike. It must share columns
// with the grid, end no more than r / 4 above the grid's top, and have the point a quarter of its
// height above its bottom no lower than u below that top. With u 3, r 300 and a grid top of 130, a
// text from 100 to 140 passes: 130 is not below 133, and 140 is not above 55.
template <typename Text>
bool TakeName(Text& t, int32_t most, ChordFrameRecord& frame, const Box& b, int32_t u, int32_t r) {
    if (t.kind != 10 || t.right < b.left || t.left > b.right ||
        b.top + u < t.bottom - (t.bottom - t.top) / 4 || t.bottom < b.top - r / 4) {
        return false;
    }
    int32_t length = 0;
    // The text may fill its array without a terminator, so the count stops at most.
    while (length < most && t.text[length] != 0) {
        ++length;
    }
    // Can refuse only a text line, since an item's length never exceeds kTextItemUnits. A refused
    // line keeps its kind and stays on the page as text.
    if (length > kTextItemUnits && most > kTextItemUnits) {
        return false;
    }
    // A 16-unit name from a text line keeps its first 15 units and the terminator.
    const int32_t kept = std::min(length, kTextItemUnits - 1);
    std::copy(t.text, t.text + kept, frame.name);
    frame.name[kept] = 0;
    // The record's box grows to take in the name, while b remains the bare grid that the other
    // texts are tested against.
    frame.left = static_cast<int16_t>(std::min<int32_t>(frame.left, t.left));
    frame.top = static_cast<int16_t>(std::min<int32_t>(frame.top, t.top));
    frame.right = static_cast<int16_t>(std::max<int32_t>(frame.right, t.right));
    frame.bottom = static_cast<int16_t>(std::max<int32_t>(frame.bottom, t.bottom));
    // With its kind changed, the text fails the test for kind 10 and cannot name a second frame.
    t.kind = 255;
    return true;
}

// Text items come before text lines, and at most one of each is taken.
void NameFrame(ChordFrameRecord& frame, const Box& b, TextItem* items, int32_t itemCount, TextLine* lines,
               int32_t lineCount, int32_t r) {
    const int32_t u = ScaleUnit();
    for (int32_t k = 0; k < itemCount; ++k) {
        if (TakeName(items[k], kTextItemUnits, frame, b, u, r)) {
            // An item with an empty text is used up and ends the search among the items, but a
            // text line may still supply the name.
            if (frame.name[0] != 0) {
                return;
            }
            break;
        }
    }
    for (int32_t k = 0; k < lineCount; ++k) {
        if (TakeName(lines[k], kTextLineUnits, frame, b, u, r)) {
            return;
        }
    }
}

}  // namespace

// The share is taken of the whole box, including any part off the page: a 10 by 10 box with four
// columns beyond the edge and the rest black gives 0.6.
float InkDensity(const BitPage& image, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return 0.0f;
    }
    return static_cast<float>(CountInk(image, x, y, width, height)) / (static_cast<float>(width) * height);
}

// Tells a cross by ink in at least two corners and little ink at the middle of at least two sides.
// The box is in the order left, right, top, bottom, unlike Box. In a 20 by 20 figure a corner is 5
// by 5 and needs 3 inked pixels; a side's middle is 15 pixels and may hold 2.
bool IsCrossMark(const BitPage& image, const int32_t* box) {
    const int32_t left = box[0], right = box[1], top = box[2], bottom = box[3];
    const int32_t w = right - left, h = bottom - top;
    const int32_t cw = std::max(1, w / 4), ch = std::max(1, h / 4);
    int32_t corners = 0;
    corners += InkDensity(image, left, top, cw, ch) > 0.1f ? 1 : 0;
    corners += InkDensity(image, right - cw, top, cw, ch) > 0.1f ? 1 : 0;
    corners += InkDensity(image, left, bottom - ch, cw, ch) > 0.1f ? 1 : 0;
    corners += InkDensity(image, right - cw, bottom - ch, cw, ch) > 0.1f ? 1 : 0;
    if (corners < 2) {
        return false;
    }
    // A ring can ink the corner boxes too, but it also crosses the middles of its sides, so this
    // second test turns it away.
    const int32_t ow = std::max(1, w / 4), ox = std::max(1, (w - ow) / 2);
    const int32_t sh = std::max(1, h / 4), sy = std::max(1, (h - sh) / 2);
    const int32_t sw = std::max(1, w / 6), th = std::max(1, h / 6);
    int32_t empty = 0;
    empty += InkDensity(image, left, top + sy, sw, sh) < 0.2f ? 1 : 0;
    empty += InkDensity(image, left + ox, top, ow, th) < 0.2f ? 1 : 0;
    empty += InkDensity(image, right - sw, top + sy, sw, sh) < 0.2f ? 1 : 0;
    empty += InkDensity(image, left + ox, bottom - th, ow, th) < 0.2f ? 1 : 0;
    return empty >= 2;
}

// Reads the grid inside the frame's box. Each string gets 0 for nothing, 1 to 4 for a dot in that
// space counted from the top, or kStringCrossed; baseFret stays 0 when no digit is read. On false
// these fields may be half filled, so the record must be dropped.
bool ReadChordFrame(const BitPage& image, ChordFrameRecord* frame) {
    frame->baseFret = 0;
    std::fill(std::begin(frame->strings), std::end(frame->strings), 0);
    const int32_t l0 = frame->left, t0 = frame->top, r0 = frame->right, b0 = frame->bottom;
    if (l0 >= r0) {
        return false;
    }
    const int32_t r = PageScaleValue();
    // For a box 60 wide and a page scale of 300, a line must be longer than min(45, 60) = 45 and
    // the lines more than min(7, 6) = 6 rows apart.
    const int32_t minLen = std::min(3 * (r0 - l0) / 4, r / 5);
    const int32_t tol = std::min((r0 - l0) / 8, r / 50);
    std::array<FretLine, kFretLines> lines{};
    // Each pass is given the j lines found so far and returns the longest of the rest; one missing
    // line refuses the figure.
    for (int32_t j = 0; j < kFretLines; ++j) {
        if (!FindFretLine(image, l0, t0, r0, b0, minLen, tol, lines.data(), j, &lines[size_t(j)])) {
            return false;
        }
    }
    // The lines come in order of length, while the spaces below are taken between neighbours from
    // top to bottom.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const FretLine& a, const FretLine& b) { return a.row < b.row; });
    int32_t starts[kFretLines], ends[kFretLines];
    for (int32_t j = 0; j < kFretLines; ++j) {
        starts[j] = lines[size_t(j)].start;
        ends[j] = lines[size_t(j)].end;
    }
    const int32_t gl = ClosestValueCount(starts, kFretLines, tol);
    const int32_t gr = ClosestValueCount(ends, kFretLines, tol);
    // With gl 100 and gr 150 the gap s is 10, the strings stand at 100, 110 and so on to 150, and
    // third is 3.
    const float s = static_cast<float>(gr - gl) / 5.0f;
    const float half = 0.5f * s;
    const int32_t third = static_cast<int32_t>(s / 3.0f);
    const int32_t y0 = lines[0].row;
    const int32_t u = ScaleUnit();
    InitRunScanTable();
    for (int32_t n = 0; n < kStrings; ++n) {
        const float x = static_cast<float>(gl) + static_cast<float>(n) * s;
        // The window reaches half a gap to each side, so neighbouring strings' windows meet
        // without sharing a dot. The outer strings' windows extend past the grid by the same half
        // gap.
        const int32_t a = static_cast<int32_t>(x - half), b = static_cast<int32_t>(x + half);
        float density[kFretSpaces];
        int32_t rowMax[kFretSpaces];
        int32_t best = -1;
        for (int32_t q = 0; q < kFretSpaces; ++q) {
            const int32_t ya = lines[size_t(q)].row, yb = lines[size_t(q) + 1].row;
            // A window or space without pixels holds no ink: its density is 0.
            density[q] = InkDensity(image, a, ya, b - a, yb - ya);
            rowMax[q] = 0;
            // Only the middle third of the space is searched for a wide row, which keeps the ink
            // of thick fret lines out: a space of 15 rows uses rows 5 to 9.
            for (int32_t y = ya + (yb - ya) / 3; y < ya + 2 * (yb - ya) / 3; ++y) {
                rowMax[q] = std::max(rowMax[q], CountInk(image, a, y, b - a, 1));
            }
            if (density[q] > 0.0f && (best < 0 || density[q] > density[best])) {
                best = q;
            }
        }
        int32_t full = 0;
        for (int32_t q = 0; q < kFretSpaces; ++q) {
            full += q != best && density[q] > kFullSpace ? 1 : 0;
        }
        // One full space besides the fullest is tolerated; a second refuses the whole figure, not
        // just this string.
        if (full > 1) {
            return false;
        }
        // The string's own stroke inks every space a little, so density alone is no dot. Some row
        // must also be inked over more than a third of a gap: with s 10, at least 4 pixels.
        if (best >= 0 && rowMax[best] > third) {
            frame->strings[n] = static_cast<uint8_t>(best + 1);
            continue;
        }
        int32_t figures[4 * kComponentsInBox];
        // Without a dot, a cross is looked for in the two gaps above the top line, one full gap to
        // each side: for a string at 110 with s 10 and y0 200, columns 100 to 120 and rows 180 to
        // 199.
        const int32_t count =
            FindComponentsInBox(image, figures, static_cast<int32_t>(a - half),
                                static_cast<int32_t>(y0 - 2 * s), static_cast<int32_t>(b + half), y0 - 1);
        for (int32_t k = 0; k < count; ++k) {
            const int32_t* box = figures + 4 * k;
            const int32_t w = box[1] - box[0], h = box[3] - box[2];
            // The division is in floating point, so a box of no width does not trap here; the
            // width test on the next line refuses it.
            const double ratio = double(h) / w;
            if (w > 2 * u && h > 2 * u && ratio >= 0.6 && ratio <= 1.66 && IsCrossMark(image, box)) {
                frame->strings[n] = kStringCrossed;
                break;
            }
        }
    }
    // The base fret printed right of the grid: one digit, or 1 and a second digit of 0 to 5.
    int32_t figures[4 * kComponentsInBox];
    // The search covers the space from just right of the grid to six gaps beyond it, and from one
    // gap above the top line to two below.
    const int32_t count =
        FindComponentsInBox(image, figures, gr + HalfScaleUnit(), static_cast<int32_t>(y0 - s),
                            static_cast<int32_t>(6 * s + gr), static_cast<int32_t>(2 * s + y0));
    std::array<int32_t, kComponentsInBox> order{};
    for (int32_t k = 0; k < count; ++k) {
        order[size_t(k)] = k;
    }
    // Digits must be read from left to right; the indices are sorted because each box is four
    // separate numbers in the array.
    std::stable_sort(order.begin(), order.begin() + count,
                     [&](int32_t p, int32_t q) { return figures[4 * p] < figures[4 * q]; });
    int32_t digits = 0, value = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t* box = figures + 4 * order[size_t(k)];
        const int32_t w = box[1] - box[0], h = box[3] - box[2];
        // Specks and flat strokes are skipped without ending the search, and so are figures the
        // templates match poorly.
        if (h <= 2 * u || double(h) / w < 0.4) {
            continue;
        }
        uint8_t result[4] = {};
        if (CharTemplate_BestMatch(image.bits, image.rowWords, image.height, box[0], box[2], box[1], box[3],
                                   result, false, false) < 100) {
            continue;
        }
        const bool digit = result[0] >= '0' && result[0] <= '9';
        if (digits == 0) {
            if (!digit) {
                continue;
            }
            value = result[0] - '0';
            digits = 1;
            // A first digit of 2 or more is complete by itself; a smaller one waits for the next
            // readable figure.
            if (value >= 2) {
                break;
            }
            continue;
        }
        // After a 1, a 2 gives 1 * 10 + 2 = 12, while a 7 or a letter leaves the 1 as it is.
        // Either way the search ends with this figure, so the value never exceeds 15.
        if (digit && result[0] <= '5') {
            value = value * 10 + (result[0] - '0');
        }
        break;
    }
    if (digits > 0) {
        frame->baseFret = static_cast<uint8_t>(value);
    }
    return true;
}

// Goes down the staves of one system, traces figures in the strip above each and tries them as
// grids. For a grid that reads, the order matters: misread notes are removed before an owner is
// chosen, the owner is found before a name is used up, and the frame is stored last, at the index
// its owner's mark holds. The result is true on every path, also when the stage is switched off.
bool RecogniseGuitarFrames(const BitPage& image, const StaveRecord* staves, int32_t staveCount,
                           NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount,
                           TextItem* textItems, const int32_t* textItemCount, TextLine* textLines,
                           const int32_t* textLineCount, ArcRecord* arcs, const int32_t* arcCount,
                           LineRecord* lines, const int32_t* lineCount, ChordFrameRecord* frames,
                           int32_t* frameCount, int32_t group) {
    if (ReadingSettings.readGuitarFrames == 0 || StaveStreamCount() < 2 || group < 0 || group >= staveCount) {
        return true;
    }
    const int32_t r = PageScaleValue();
    const int32_t staveTotal = StaveStreamCount() - 1;
    InkObjectBox found[kMostFigures];
    for (int32_t i = 0; i < staveTotal && group + i < staveCount; ++i) {
        const int32_t s = group + i;
        const StaveRecord& st = staves[s];
        // The first stave of another system or of another kind ends the stage; staves below it are
        // not visited.
        if (st.system != staves[group].system || st.kind != kStaveOrdinary) {
            break;
        }
        const int32_t g = Stave_GapRounded(staves, staveCount, s);
        // The strip starts at most two thirds of the page scale above the stave: 200 pixels at a
        // scale of 300.
        int32_t stripTop = st.topY - (2 * r) / 3;
        if (s >= 2) {
            stripTop = std::max<int32_t>(stripTop, staves[s - 1].bottomY + r / 20);
        }
        stripTop = std::max(1, stripTop);
        // Rows grow downwards, so the largest of the three heights is the lowest point of a
        // slanting top line; the strip ends two pixels above it.
        const int32_t stripBottom =
            std::min<int32_t>(std::max({st.topY, st.middleY, st.rightY}) - 2, image.height - 1);
        if (stripBottom - stripTop < 4 * g) {
            continue;
        }
        InkTraceParamsRecord& p = InkTraceParams;
        // The parameters are global, so they are cleared first to keep settings of an earlier
        // trace from leaking into this one.
        p = InkTraceParamsRecord{};
        p.left = std::max<int32_t>(1, st.leftX);
        p.right = std::min<int32_t>(st.rightX, image.width - 1);
        p.top = stripTop;
        p.bottom = stripBottom;
        // With a gap of 20, figures 60 to 120 wide and 40 to 120 high are asked for.
        p.minWidth = 3 * g;
        p.minHeight = 2 * g;
        p.maxWidth = 6 * g;
        p.maxHeight = 6 * g;
        p.stepLimit = 36 * g;
        p.found = found;
        p.foundCapacity = kMostFigures;
        p.stepTable = OutlineStepTable;
        p.imageWidth = image.width;
        p.imageHeight = image.height;
        InitRunScanTable();
        InkObjects_Trace(nullptr, DirectionClassTable, image.rowWords + 1, image.bits);
        const int32_t figureCount = std::min(p.foundCount, kMostFigures);
        // The buffer lives on this function's stack, so the global must not keep pointing to it.
        // The count has to be read before it is reset.
        p.found = nullptr;
        p.foundCount = 0;
        for (int32_t k = 0; k < figureCount; ++k) {
            const Box b{InkBox_Left(found[k]), InkBox_Top(found[k]), InkBox_Right(found[k]),
                        InkBox_Bottom(found[k])};
            const int32_t w = b.right - b.left, h = b.bottom - b.top;
            // A figure that reaches the strip's top or bottom may be cut off there or joined to
            // something outside, so it is passed over. The width test comes first and guards the
            // division.
            if (w <= 0 || double(h) / w > 1.3 || b.top <= stripTop || b.bottom >= stripBottom || h > r / 2 ||
                w > r / 2) {
                continue;
            }
            ChordFrameRecord frame;
            frame.left = static_cast<int16_t>(b.left);
            frame.top = static_cast<int16_t>(b.top);
            frame.right = static_cast<int16_t>(b.right);
            frame.bottom = static_cast<int16_t>(b.bottom);
            if (!ReadChordFrame(image, &frame)) {
                continue;
            }
            // What the earlier stages made of the grid's ink goes.
            for (int32_t n = 0; n < *noteCount;) {
                const NoteRecord& note = notes[n];
                // Only the note's top is compared with the grid, so notes of this stave higher up
                // in the same columns go as well.
                if (note.staveInGroup == i && note.doubt <= kDoubtValid && note.right >= b.left &&
                    note.left <= b.right && note.top <= b.bottom) {
                    Notes_RemoveAt(notes, noteCount, n);
                    // n stays where it is after a removal, so that the note which moves into the
                    // slot is tested too.
                    continue;
                }
                ++n;
            }
            for (int32_t t = 0; t < *textItemCount; ++t) {
                TextItem& text = textItems[t];
                // Texts of kind 10 are spared, since NameFrame looks among them for the chord's
                // name.
                if (text.kind != 10 && MeetsLoosely(b, h, w, text.left, text.top, text.right, text.bottom)) {
                    text.kind = 255;
                }
            }
            for (int32_t t = 0; t < *textLineCount; ++t) {
                TextLine& text = textLines[t];
                if (text.kind != 10 && MeetsLoosely(b, h, w, text.left, text.top, text.right, text.bottom)) {
                    text.kind = 255;
                }
            }
            for (int32_t a = 0; a < *arcCount; ++a) {
                ArcRecord& arc = arcs[a];
                if (arc.peakPosition != kArcUnused && MeetsLoosely(b, h, w, arc.x0, arc.y0, arc.x1, arc.y1)) {
                    // Arcs and lines are marked unused in place, which leaves the indices of the
                    // others as they were.
                    arc.peakPosition = kArcUnused;
                }
            }
            for (int32_t l = 0; l < *lineCount; ++l) {
                LineRecord& line = lines[l];
                if ((line.flags & kLineUsed) && MeetsLoosely(b, h, w, line.x0, line.y0, line.x1, line.y1)) {
                    line.flags = static_cast<uint8_t>(line.flags & ~kLineUsed);
                }
            }
            // The room is checked before AttachFrame runs, or a note could carry a mark to a frame
            // that is never stored. A frame dropped here has still cleared the misread ink above.
            if (*frameCount >= kMaxChordFrames ||
                !AttachFrame(notes, *noteCount, symbols, *symbolCount, i, b, *frameCount)) {
                continue;
            }
            NameFrame(frame, b, textItems, *textItemCount, textLines, *textLineCount, r);
            frames[(*frameCount)++] = frame;
        }
    }
    return true;
}
