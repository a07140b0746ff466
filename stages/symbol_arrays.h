// The page's symbol array and the operations every recognition stage shares on it: the initialiser from a
// box, the makers of classified symbols, bar lines and multi-bar rests, removal and the two sorts. The
// records themselves are defined with the other per-page records of the recognition task.
#pragma once

#include <algorithm>
#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "view/long_rect.h"

// Kind codes of symbol records.
constexpr uint16_t kSymbolImpliedClef = 15;
constexpr uint16_t kSymbolKeyFlats = 16;
constexpr uint16_t kSymbolKeySharps = 17;
constexpr uint16_t kSymbolKeyNone = 18;
constexpr uint16_t kSymbolDigitZero = 32;  // digits 0-9: 32-41
constexpr uint16_t kSymbolCommonTime = 42;
constexpr uint16_t kSymbolCutTime = 43;
constexpr uint16_t kSymbolBarSingle = 48;  // bar-line styles: 48-57
constexpr uint16_t kSymbolBarLast = 57;
constexpr uint16_t kSymbolBarStartRepeat = 50;
constexpr uint16_t kSymbolBarEndRepeat = 51;
constexpr uint16_t kSymbolBarEndStartRepeat = 52;
constexpr uint16_t kSymbolBarDouble = 54;
constexpr uint16_t kSymbolBarFinal = 55;
constexpr uint16_t kSymbolRestBase = 64;  // rest of value code v: 64 + v
constexpr uint16_t kSymbolMultiRest = 74;

// Line i of a stave (0 its top line) has position code base + 2 (i + 2): one- and two-line staves put
// their lines where the middle lines of a five-line stave would be.
int32_t SymbolCodeBase(int32_t lines);
int32_t SymbolLineCode(int32_t base, int32_t line);

// y of line i of a stave whose own lines 0..lines - 1 lie at inStave(i); lines above and below the stave
// lie a space apart from its outer lines.
template <typename InStaveY>
int64_t ExtendedLineY(const InStaveY& inStave, int32_t lines, int32_t space, int32_t i) {
    const int32_t last = lines > 1 ? lines - 1 : 0;
    if (i < 0) {
        return int64_t{inStave(0)} + int64_t{i} * space;
    }
    if (i > last) {
        return int64_t{inStave(last)} + (int64_t{i} - last) * space;
    }
    return inStave(i);
}

// The position codes of a box: the top code names the line at or just above the box's top, the bottom
// code the line at or just below its bottom, each with 2 pixels of tolerance. The top search runs over
// lines -1..6, the bottom search from line 5 up to line lastUp. Without a space of at least a pixel the
// lines beyond the stave would all lie on its outer lines, so only the stave's own lines are searched.
struct SymbolCodes {
    int16_t top = 0;
    int16_t bottom = 15;
};
template <typename LineY>
SymbolCodes SymbolCodesOfBox(const LineY& lineY, int32_t lines, int32_t space, int32_t boxTop,
                             int32_t boxBottom, int32_t lastUp) {
    const int32_t base = SymbolCodeBase(lines);
    const int32_t last = lines > 1 ? lines - 1 : 0;
    const bool beyond = space >= 1;
    SymbolCodes codes;
    codes.top = static_cast<int16_t>(base);
    for (int32_t i = beyond ? -1 : 0; i <= (beyond ? 6 : std::min(6, last)); ++i) {
        if (lineY(i) > int64_t{boxTop} + 2) {
            break;
        }
        codes.top = static_cast<int16_t>(SymbolLineCode(base, i));
    }
    for (int32_t i = beyond ? 5 : std::min(5, last); i >= (beyond ? lastUp : std::max(lastUp, 0)); --i) {
        if (lineY(i) < int64_t{boxBottom} - 2) {
            break;
        }
        codes.bottom = static_cast<int16_t>(SymbolLineCode(base, i));
    }
    return codes;
}

// Fills record *count from a box on a stave of the page's table; neither tests the limit nor counts.
void SymbolRecord_Init(const StaveRecord* staves, SymbolRecord* symbols, const int32_t* count, LongRect box,
                       int32_t confidence, int32_t staveInGroup, int32_t stave);

// Appends a record described by an 8-byte template class entry; false when the array is full.
bool Symbols_AddClassified(SymbolRecord* symbols, int32_t* count, const uint8_t classEntry[8], int32_t x,
                           int32_t width, int32_t defaultTopCode, int32_t staveInGroup, int32_t confidence,
                           int32_t acceptThreshold, int32_t rejectThreshold, double halfSpace,
                           int32_t topLineY);

bool Symbols_AddBarline(SymbolRecord* symbols, int32_t* count, int32_t kind, int32_t left, int32_t right,
                        int32_t staveInGroup, int32_t confidence, int32_t doubt, double halfSpace,
                        const StaveRecord* staves, int32_t stave, uint8_t flag);

bool Symbols_AddMultiRest(SymbolRecord* symbols, int32_t* count, int32_t bars, int32_t left, int32_t right,
                          int32_t staveInGroup, int32_t confidence, int32_t doubt, double halfSpace,
                          const StaveRecord* staves, int32_t stave, uint8_t flag);

// Whether another clef (kinds 1 to 11) of the clef's stave ends before it: the clef is a change of clef,
// wherever on the line it stands.
bool Symbols_ClefChange(const SymbolRecord* symbols, int32_t count, const SymbolRecord& clef);

// Stable sorts: by stave within the group, then left x; and records first..count - 1 by left x alone.
void Symbols_SortByStaveAndX(SymbolRecord* symbols, const int32_t* count);
void Symbols_SortTailByX(SymbolRecord* symbols, int32_t first, const int32_t* count);
