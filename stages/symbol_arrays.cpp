// The shared operations on the page's symbol array. Records are plain data addressed by index; every
// maker refuses once the array holds kMaxSymbols records, so the tail of the allocation stays unused.
#include "stages/symbol_arrays.h"

#include <algorithm>

namespace {

constexpr int16_t kBarlineContext = 7;
constexpr int16_t kSureBarlineDoubt = -128;

bool Full(const int32_t* count) {
    return *count < 0 || *count >= kMaxSymbols;
}

int16_t Truncated16(double value) {
    return static_cast<int16_t>(static_cast<int32_t>(value));
}

// y of line i of a page stave at x, lines beyond the stave extrapolated by its space.
int32_t PageLineY(const StaveRecord* staves, int32_t stave, int32_t space, int32_t line, int32_t x) {
    const StaveRecord& s = staves[stave];
    auto inStave = [&](int32_t i) { return s.topY + Stave_LineYRounded(staves, stave, i, x); };
    return ExtendedLineY(inStave, s.lines, space, line);
}

// What the bar-line and multi-rest makers share.
SymbolRecord& StartStaveSymbol(SymbolRecord* symbols, int32_t* count, int32_t left, int32_t right,
                               int32_t staveInGroup, int32_t confidence, int32_t doubt, double halfSpace,
                               const StaveRecord* staves, int32_t stave, uint8_t flag) {
    SymbolRecord& r = symbols[*count];
    r = SymbolRecord{};
    r.left = static_cast<int16_t>(left);
    r.right = static_cast<int16_t>(right);
    r.staveInGroup = static_cast<int16_t>(staveInGroup);
    r.confidence = static_cast<int16_t>(confidence);
    r.doubt = static_cast<int16_t>(doubt);
    r.classFlag = flag;
    r.contextScore = kBarlineContext;
    r.topLineY = staves[stave].topY;
    r.staveSpace = Truncated16(2 * halfSpace);
    return r;
}

}  // namespace

int32_t SymbolCodeBase(int32_t lines) {
    return lines == 1 ? 4 : lines == 2 ? 2 : 0;
}

int32_t SymbolLineCode(int32_t base, int32_t line) {
    return std::clamp(base + 2 * (line + 2), 0, 15);
}

void SymbolRecord_Init(const StaveRecord* staves, SymbolRecord* symbols, const int32_t* count, LongRect box,
                       int32_t confidence, int32_t staveInGroup, int32_t stave) {
    SymbolRecord& r = symbols[*count];
    r = SymbolRecord{};
    const StaveRecord& s = staves[stave];
    const int32_t x = box.left;
    int32_t space = Stave_LineYRounded(staves, stave, 1, x) - Stave_LineYRounded(staves, stave, 0, x);
    if (space < 1) {
        // A one-line stave has no line 1 to measure: without a space every extrapolated line would lie on
        // the one line and the codes would run to the ends of their range. It borrows the page's gap
        // from the staves up to it, as its gap does elsewhere.
        space = Stave_GapRounded(staves, stave + 1, stave);
    }
    r.staveSpace = static_cast<int16_t>(space);
    r.confidence = static_cast<int16_t>(confidence);
    r.doubt = static_cast<int16_t>(std::min(5, 95 - confidence));
    r.left = static_cast<int16_t>(box.left);
    r.right = static_cast<int16_t>(box.right);
    const SymbolCodes codes =
        SymbolCodesOfBox([&](int32_t i) { return PageLineY(staves, stave, space, i, x); }, s.lines, space,
                         box.top, box.bottom, -2);
    r.topCode = codes.top;
    r.bottomCode = codes.bottom;
    r.staveInGroup = static_cast<int16_t>(staveInGroup);
    r.contextScore = kCertain;
    r.topLineY = static_cast<int16_t>(s.topY + Stave_LineYRounded(staves, stave, 0, x));
}

bool Symbols_AddClassified(SymbolRecord* symbols, int32_t* count, const uint8_t classEntry[8], int32_t x,
                           int32_t width, int32_t defaultTopCode, int32_t staveInGroup, int32_t confidence,
                           int32_t acceptThreshold, int32_t rejectThreshold, double halfSpace,
                           int32_t topLineY) {
    if (Full(count)) {
        return false;
    }
    const uint8_t* e = classEntry;
    SymbolRecord& r = symbols[*count];
    r = SymbolRecord{};
    r.kind = static_cast<uint16_t>(static_cast<int8_t>(e[0]));
    const int32_t eighth = width / 8;
    r.left = static_cast<int16_t>((e[2] & 0x08) != 0 ? x + eighth : x);
    r.right = static_cast<int16_t>(x + width - (e[2] & 7) * eighth + (e[3] >> 6) * eighth);
    if (e[4] != 0) {
        r.topCode = static_cast<int16_t>(e[4] & 15);
        r.bottomCode = static_cast<int16_t>(e[4] >> 4);
    } else {
        r.topCode = static_cast<int16_t>(defaultTopCode);
        r.bottomCode = static_cast<int16_t>(defaultTopCode + 4);
    }
    r.classAlt = static_cast<int16_t>((e[1] >> 4) & 3);
    r.classFlag = static_cast<uint8_t>((e[3] >> 1) & 1);
    r.contextScore = static_cast<int16_t>(e[5] & 0x0E);
    r.classGroup = static_cast<int16_t>((e[5] >> 4) & 7);
    r.leftRule = e[6];
    r.rightRule = e[7];
    // Doubt runs from 0 at the acceptance threshold to 5 at the rejection threshold. Equal thresholds
    // leave no range to scale over: the record is then either accepted outright or at the rejection edge.
    const int32_t range = acceptThreshold - rejectThreshold;
    if (range == 0) {
        r.doubt = static_cast<int16_t>(confidence < acceptThreshold ? 5 : 0);
    } else if (confidence < acceptThreshold) {
        r.doubt = static_cast<int16_t>((acceptThreshold - confidence) * 5 / range);
    } else {
        r.doubt = static_cast<int16_t>(-((confidence - acceptThreshold) * 5 / range));
    }
    r.staveInGroup = static_cast<int16_t>(staveInGroup);
    r.confidence = static_cast<int16_t>(confidence);
    r.topLineY = static_cast<int16_t>(topLineY);
    r.staveSpace = Truncated16(2 * halfSpace);
    ++*count;
    return true;
}

bool Symbols_AddBarline(SymbolRecord* symbols, int32_t* count, int32_t kind, int32_t left, int32_t right,
                        int32_t staveInGroup, int32_t confidence, int32_t doubt, double halfSpace,
                        const StaveRecord* staves, int32_t stave, uint8_t flag) {
    if (Full(count)) {
        return false;
    }
    // The further bar-line styles come only from sure sources: they are never doubted.
    const bool sure = kind >= 49 && kind <= 57;
    SymbolRecord& r = StartStaveSymbol(symbols, count, left, right, staveInGroup, confidence,
                                       sure ? kSureBarlineDoubt : doubt, halfSpace, staves, stave, flag);
    r.kind = static_cast<uint16_t>(kind);
    r.topCode = 4;
    r.bottomCode =
        static_cast<int16_t>(staves[stave].kind == kStaveFewLines ? 12 : 2 * staves[stave].lines + 2);
    ++*count;
    return true;
}

bool Symbols_AddMultiRest(SymbolRecord* symbols, int32_t* count, int32_t bars, int32_t left, int32_t right,
                          int32_t staveInGroup, int32_t confidence, int32_t doubt, double halfSpace,
                          const StaveRecord* staves, int32_t stave, uint8_t flag) {
    if (Full(count)) {
        return false;
    }
    SymbolRecord& r = StartStaveSymbol(symbols, count, left, right, staveInGroup, confidence, doubt,
                                       halfSpace, staves, stave, flag);
    r.kind = kSymbolMultiRest;
    r.value = bars;
    r.topCode = 6;
    r.bottomCode = 10;
    ++*count;
    return true;
}

bool Symbols_ClefChange(const SymbolRecord* symbols, int32_t count, const SymbolRecord& clef) {
    for (int32_t i = 0; i < count; ++i) {
        const SymbolRecord& o = symbols[i];
        if (o.kind >= 1 && o.kind <= 11 && o.staveInGroup == clef.staveInGroup && o.right <= clef.left) {
            return true;
        }
    }
    return false;
}

void Symbols_SortByStaveAndX(SymbolRecord* symbols, const int32_t* count) {
    if (*count < 2) {
        return;
    }
    std::stable_sort(symbols, symbols + *count, [](const SymbolRecord& a, const SymbolRecord& b) {
        return a.staveInGroup != b.staveInGroup ? a.staveInGroup < b.staveInGroup : a.left < b.left;
    });
}

void Symbols_SortTailByX(SymbolRecord* symbols, int32_t first, const int32_t* count) {
    if (first < 0 || *count - first < 2) {
        return;
    }
    std::stable_sort(symbols + first, symbols + *count,
                     [](const SymbolRecord& a, const SymbolRecord& b) { return a.left < b.left; });
}
