// Parser results into symbol records. Every maker starts its record from the result's box and confidence
// and stops quietly once the array holds kMaxSymbols records; the values a record carries are kept within
// what the score's items can hold.
#include "stages/handwritten_symbols.h"

#include <algorithm>
#include <cstdio>

#include "assembly/stave_group_lookups.h"
#include "score/items/pitch_spelling.h"
#include "score/staves/instruments.h"
#include "stages/symbol_arrays.h"

// Reads a stave's recognised objects through the replaceable function pointers held here and
// appends them to a caller-owned array, where *count is both the number of records and the next
// free slot. AddHandwrittenSymbols drives the makers for clefs, keys, rests and bar lines; time
// signatures have a maker of their own that it does not call. BuildHandwrittenGroupSymbols then
// works on the filled array, and its steps build on one another: shared keys first, then the free
// room in the bar, the rests placed in it and finally the closing line. The conversions of bar
// line kinds and keys stand apart and touch no array.
HandwrittenResultSource HandwrittenResults;

namespace {

// Key kinds are computed as kKindKeyNone less the parser's sign: sign 0 gives 18, sign 1 gives 17
// and sign 2 gives 16. The three values must therefore stay adjacent and in this order.
constexpr int16_t kKindKeyFlats = 16;
constexpr int16_t kKindKeyNone = 18;
constexpr int16_t kKindTimeFirst = 32;
constexpr int16_t kKindCommonTime = 42;
constexpr int16_t kKindCutTime = 43;
constexpr int16_t kKindBarline = 48;
// The end-zone search of BuildHandwrittenGroupSymbols stops at this kind, so a double end (57)
// does not count as a line there, while the test for an existing closing line does include it.
constexpr int16_t kKindLastBarline = 56;
constexpr int16_t kKindDoubleEnd = 57;
constexpr int16_t kKindRestFirst = 64;
constexpr int16_t kKindMultiRest = 74;
constexpr int16_t kMarkAttachment = 144;
constexpr int32_t kMostAccidentals = 7;
constexpr int32_t kMostBars = 1023;
// Longest walk over the part's bars in search of a closing repeat.
constexpr int32_t kRepeatWalkLimit = 100000;

bool Full(const int32_t* count) {
    return *count >= kMaxSymbols;
}

bool IsKey(const SymbolRecord& s) {
    return s.kind >= kKindKeyFlats && s.kind <= kKindKeyNone;
}
bool OverlapsInX(int32_t aLeft, int32_t aRight, int32_t bLeft, int32_t bRight) {
    return aLeft <= bRight && bLeft <= aRight;
}

// The staves of the system of `stave`: the run with its system number around it.
void SystemRun(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t* first, int32_t* last) {
    *first = *last = stave;
    // Only neighbours are compared, so the staves of a system must stand next to each other in the
    // array. The index test comes first in each loop and keeps the read inside the array.
    while (*first > 0 && staves[*first - 1].system == staves[stave].system) {
        --*first;
    }
    while (*last + 1 < staveCount && staves[*last + 1].system == staves[stave].system) {
        ++*last;
    }
}

// A record of the whole stave's height at [left, right], as the bar completion adds them.
SymbolRecord& AddStaveRecord(const StaveRecord* staves, SymbolRecord* symbols, int32_t* count, int32_t stave,
                             int32_t staveInGroup, int32_t left, int32_t right, uint16_t kind) {
    LongRect box;
    box.left = left;
    box.right = right;
    box.top = staves[stave].topY;
    box.bottom = staves[stave].bottomY;
    // There is no room check here, so the caller must ask Full first. The slot at *count is filled
    // before the count is raised, and the returned reference lets the caller set further fields.
    SymbolRecord_Init(staves, symbols, count, box, kCertain, staveInGroup, stave);
    SymbolRecord& r = symbols[*count];
    r.kind = kind;
    r.topCode = 4;
    // Five lines give 12, the same bottom code that AddBarlineSymbols writes.
    r.bottomCode = static_cast<int16_t>(2 * staves[stave].lines + 2);
    r.doubt = 0;
    ++*count;
    return r;
}

// Zero stands for no transposition and is also the answer when no name source is installed or the
// part has no name.
int8_t PartTransposition(int32_t part) {
    int8_t t = 0;
    const char16_t* name = HandwrittenResults.partInstrumentName != nullptr
                               ? HandwrittenResults.partInstrumentName(part)
                               : nullptr;
    if (name != nullptr) {
        Instrument_Lookup(name, &t, -1, nullptr, nullptr, nullptr);
    }
    return t;
}

}  // namespace

// Types 0 to 7 map to 1 to 8, type 8 to 10 and type 9 to 11; kind 9 is never produced. Any other
// type falls back to 2. Every result lies within 1..15, the range the end-zone search takes for
// clefs.
int32_t ClefTypeToSymbolKind(int32_t clefType) {
    if (clefType >= 0 && clefType <= 7) {
        return clefType + 1;
    }
    return clefType == 8 ? 10 : (clefType == 9 ? 11 : 2);
}

int32_t BarlineObjectBaseKind(const ParserBarline* barline) {
    if (barline == nullptr) {
        return kKindBarline;
    }
    // The subtype matters only for type 0; types 1 to 3 fix the kind by themselves, and an unknown
    // type or subtype reads as a plain bar line.
    switch (barline->type) {
        case 0:
            switch (barline->subType) {
                case 2:
                    return 54;
                case 4:
                    return 55;
                case 5:
                    return kKindDoubleEnd;
                default:
                    return kKindBarline;
            }
        case 1:
            return 51;
        case 2:
            return 50;
        case 3:
            return 52;
        default:
            return kKindBarline;
    }
}

// Only a type 0 line with repeat 2 starts the walk over later bars; everything else keeps its base
// kind. A negative answer from the source ends the walk and 0 skips that bar. A line of another
// type or subtype, or one with repeat 1, settles for the base kind. For example, from bar 3, plain
// lines at bars 4 and 5 are passed over and repeat 2 at bar 6 gives 51.
int32_t BarlineObjectKind(const ParserBarline* barline, int32_t bar) {
    const int32_t plain = BarlineObjectBaseKind(barline);
    if (barline == nullptr || barline->type != 0 || barline->repeat != 2 ||
        HandwrittenResults.barLineOfBar == nullptr) {
        return plain;
    }
    for (int32_t b = bar + 1; b > bar && b - bar <= kRepeatWalkLimit; ++b) {
        ParserBarline next;
        const int found = HandwrittenResults.barLineOfBar(b, &next);
        if (found < 0) {
            break;
        }
        if (found == 0) {
            continue;
        }
        if (next.type != 0 || next.subType != 0 || next.repeat == 1) {
            return plain;
        }
        if (next.repeat == 2) {
            return 51;
        }
    }
    return plain;
}

void TransposeKeySignature(ParserKeySignature* key, int32_t fromPart, int32_t toPart) {
    if (key == nullptr || fromPart == toPart) {
        return;
    }
    const int32_t from = PartTransposition(fromPart);
    const int32_t to = PartTransposition(toPart);
    // Parts a whole number of octaves apart write the same key, so a difference of 12 or -12
    // leaves it untouched.
    if (from == to || (from - to) % 12 == 0) {
        return;
    }
    const int32_t n = std::min<int32_t>(key->count, kMostAccidentals);
    // The key becomes one signed number, positive for sign 1 and negative for sign 2: three
    // accidentals of sign 2 enter as -3. The first part's transposition is taken into account
    // before the second's, and the result is split into sign and count again, with at most seven
    // accidentals.
    int32_t signed_ = key->sign == 1 ? n : (key->sign == 2 ? -n : 0);
    if (from != 0) {
        signed_ = KeySig_Transpose(signed_, -from, true);
    }
    if (to != 0) {
        signed_ = KeySig_Transpose(signed_, -to, false);
    }
    key->sign = static_cast<uint8_t>(signed_ == 0 ? 0 : (signed_ < 0 ? 2 : 1));
    key->count = static_cast<uint8_t>(std::min(std::abs(signed_), kMostAccidentals));
}

bool Symbol_AddBoxMark(int16_t kind, SymbolRecord* symbols, int32_t i, const LongRect& box) {
    SymbolRecord& r = symbols[i];
    // A full mark list leaves the record unchanged and answers false.
    if (r.markCount >= kMaxMarks) {
        return false;
    }
    SymbolMark& m = r.marks[r.markCount++];
    m = SymbolMark{};
    m.left = static_cast<int16_t>(box.left);
    m.right = static_cast<int16_t>(box.right);
    m.top = static_cast<int16_t>(box.top);
    m.bottom = static_cast<int16_t>(box.bottom);
    m.kind = kind;
    m.doubt = -5;
    // The mark takes its stave from the record, so the record must have been initialised before a
    // mark is added.
    m.stave = r.staveInGroup;
    m.link = 0;
    m.confidence = kCertain;
    return true;
}

bool AddClefSymbol(const ParserClef& clef, const StaveRecord* staves, SymbolRecord* symbols, int32_t* count,
                   int32_t staveInGroup, int32_t stave) {
    // A full array still answers true: the clef is dropped without being reported as a failure.
    // The key and time signature makers do the same, whereas AddBarlineSymbols answers false.
    if (Full(count)) {
        return true;
    }
    SymbolRecord_Init(staves, symbols, count, clef.box, clef.confidence, staveInGroup, stave);
    symbols[*count].kind = static_cast<uint16_t>(ClefTypeToSymbolKind(clef.type));
    symbols[*count].value = clef.variant;
    ++*count;
    return true;
}

bool AddKeySignatureSymbols(const ParserKeySignature& key, const StaveRecord* staves, SymbolRecord* symbols,
                            int32_t* count, int32_t staveInGroup, int32_t stave) {
    if (Full(count)) {
        return true;
    }
    SymbolRecord_Init(staves, symbols, count, key.box, key.confidence, staveInGroup, stave);
    // A sign the parser does not define reads as no key.
    symbols[*count].kind = static_cast<uint16_t>(key.sign <= 2 ? kKindKeyNone - key.sign : kKindKeyNone);
    symbols[*count].value = std::min<int32_t>(key.count, kMostAccidentals);
    ++*count;
    return true;
}

bool AddTimeSignatureSymbols(const ParserTimeSignature& time, const StaveRecord* staves,
                             SymbolRecord* symbols, int32_t* count, int32_t staveInGroup, int32_t stave,
                             bool hidden) {
    // Adds one record without checking for room, so each use below makes sure of it first. All
    // records of a signature share the same box; the digits are told apart by their order and by
    // the codes for upper and lower half.
    auto add = [&](int32_t kind, int16_t top, int16_t bottom) {
        SymbolRecord_Init(staves, symbols, count, time.box, time.confidence, staveInGroup, stave);
        SymbolRecord& r = symbols[*count];
        r.kind = static_cast<uint16_t>(kind);
        r.topCode = top;
        r.bottomCode = bottom;
        r.originFlag = hidden ? 1 : 0;
        ++*count;
    };
    if (time.type == 1 || time.type == 2) {
        if (!Full(count)) {
            add(time.type == 1 ? kKindCommonTime : kKindCutTime, 6, 10);
        }
        return true;
    }
    char upper[8];
    char lower[8];
    const int upperDigits = std::snprintf(upper, sizeof upper, "%u", unsigned{time.numerator});
    const int lowerDigits = std::snprintf(lower, sizeof lower, "%u", unsigned{time.denominator});
    // The whole signature or nothing: up to ten digits of two 16-bit numbers.
    if (*count + upperDigits + lowerDigits > kMaxSymbols) {
        return true;
    }
    for (int i = 0; i < upperDigits; ++i) {
        // The character '0' is 48, so subtracting 16 gives kinds 32 to 41 for the digits, just
        // below common time at 42. A 3/4 signature becomes kind 35 at codes 4 to 8 and kind 36 at
        // codes 8 to 12.
        add(upper[i] - 16, 4, 8);
    }
    for (int i = 0; i < lowerDigits; ++i) {
        add(lower[i] - 16, 8, 12);
    }
    return true;
}

bool AddBarlineSymbols(const ParserBarline& barline, const StaveRecord* staves, int32_t staveCount,
                       SymbolRecord* symbols, int32_t* count, int32_t staveInGroup, int32_t stave) {
    int32_t first = 0;
    int32_t last = 0;
    SystemRun(staves, staveCount, stave, &first, &last);
    for (int32_t k = first; k <= last; ++k) {
        if (Full(count)) {
            return false;
        }
        // The number in the group moves with the stave: if stave 5 is number 1 in a system of
        // staves 4 to 6, the records get 0, 1 and 2. Records added before the array fills stay in
        // it.
        SymbolRecord_Init(staves, symbols, count, barline.box, barline.confidence, staveInGroup + (k - stave),
                          k);
        SymbolRecord& r = symbols[*count];
        r.kind = static_cast<uint16_t>(BarlineObjectBaseKind(&barline));
        r.topCode = 4;
        r.bottomCode = 12;
        ++*count;
    }
    return true;
}

bool AddRestSymbols(const StaveRecord* staves, int32_t staff, SymbolRecord* symbols, int32_t* count,
                    int32_t staveInGroup, int32_t stave) {
    ParserSymbolCounts counts;
    // The parser is asked by staff, while the records are placed by stave and staveInGroup, so the
    // two numberings may differ.
    HandwrittenResults.countSymbols(nullptr, staff, &counts);
    for (int32_t n = 0; n < counts.rests; ++n) {
        ParserRest rest;
        if (!HandwrittenResults.getRest(nullptr, staff, n, &rest)) {
            return false;
        }
        // The loop goes on without storing, so a failing accessor on a later rest is still
        // reported.
        if (Full(count)) {
            continue;
        }
        SymbolRecord_Init(staves, symbols, count, rest.box, rest.confidence, staveInGroup, stave);
        SymbolRecord& r = symbols[*count];
        if (rest.multiBar == 1) {
            r.kind = kKindMultiRest;
            // The bar count is kept within 1..1023, so 0 becomes 1 and 2000 becomes 1023.
            r.value = std::clamp(rest.barsOrValue, 1, kMostBars);
        } else {
            // Values 0 to 8 give kinds 64 to 72; any other value gives kind 0. For these rests the
            // record's value holds the dots, not a number of bars.
            r.kind = rest.barsOrValue >= 0 && rest.barsOrValue <= 8
                         ? static_cast<uint16_t>(kKindRestFirst + rest.barsOrValue)
                         : 0;
            r.value = rest.dots;
        }
        const int32_t i = (*count)++;
        if (rest.attachment >= 1 && rest.attachment <= 4) {
            Symbol_AddBoxMark(kMarkAttachment, symbols, i, rest.box);
        }
    }
    return true;
}

// The same index serves as the parser's staff and as the stave record. On failure the records
// appended so far remain and stay counted.
bool AddHandwrittenSymbols(const StaveRecord* staves, int32_t staveCount, SymbolRecord* symbols,
                           int32_t* count, int32_t staveInGroup, int32_t stave) {
    const HandwrittenResultSource& src = HandwrittenResults;
    ParserSymbolCounts counts;
    src.countSymbols(nullptr, stave, &counts);
    for (int32_t n = 0; n < counts.clefs; ++n) {
        ParserClef clef;
        if (!src.getClef(nullptr, stave, n, &clef)) {
            return false;
        }
        AddClefSymbol(clef, staves, symbols, count, staveInGroup, stave);
    }
    for (int32_t n = 0; n < counts.keySignatures; ++n) {
        ParserKeySignature key;
        if (!src.getKeySignature(nullptr, stave, n, &key)) {
            return false;
        }
        // Keys without accidentals are left out here, although AddKeySignatureSymbols itself would
        // record them as kind 18.
        if (key.sign == 1 || key.sign == 2) {
            AddKeySignatureSymbols(key, staves, symbols, count, staveInGroup, stave);
        }
    }
    if (!AddRestSymbols(staves, stave, symbols, count, staveInGroup, stave)) {
        return false;
    }
    for (int32_t n = 0; n < counts.barlines; ++n) {
        ParserBarline barline;
        if (!src.getBarline(nullptr, stave, n, &barline)) {
            return false;
        }
        if (!AddBarlineSymbols(barline, staves, staveCount, symbols, count, staveInGroup, stave)) {
            return false;
        }
    }
    return true;
}

void BuildHandwrittenGroupSymbols(SymbolRecord* symbols, int32_t* count, const StaveRecord* staves,
                                  int32_t first, int32_t staveCount, const NoteRecord* notes,
                                  const int32_t* noteCount, const ParserKeySignature* key, bool addRests,
                                  int32_t barEnd) {
    if (first < 0 || first >= staveCount) {
        return;
    }
    int32_t runFirst = 0;
    int32_t last = 0;
    // Only the end of the run is used. The caller's first stave counts as number 0 of the group,
    // so every number below is k - first.
    SystemRun(staves, staveCount, first, &runFirst, &last);
    const int32_t staveTotal = last - first + 1;

    // 1. A grand staff shares its key signatures between its two staves.
    if (staveTotal == 2 && (first == 0 || first == 1)) {
        // The outer loop covers only the records present at the start, while the inner one also
        // sees the copies. Of two overlapping keys on one stave, the first is therefore copied and
        // the second finds that copy and adds nothing.
        const int32_t existing = *count;
        for (int32_t i = 0; i < existing; ++i) {
            if (!IsKey(symbols[i]) || (symbols[i].staveInGroup != 0 && symbols[i].staveInGroup != 1)) {
                continue;
            }
            const int16_t other = static_cast<int16_t>(1 - symbols[i].staveInGroup);
            bool has = false;
            for (int32_t j = 0; j < *count && !has; ++j) {
                has = IsKey(symbols[j]) && symbols[j].staveInGroup == other &&
                      OverlapsInX(symbols[j].left, symbols[j].right, symbols[i].left, symbols[i].right);
            }
            if (!has && !Full(count)) {
                symbols[*count] = symbols[i];
                symbols[*count].staveInGroup = other;
                ++*count;
            }
        }
    }

    // 2. The given key signature on every stave that lacks one there.
    if (key != nullptr && key->count > 0 && (key->sign == 1 || key->sign == 2)) {
        for (int32_t k = first; k <= last; ++k) {
            const int16_t inGroup = static_cast<int16_t>(k - first);
            bool has = false;
            for (int32_t j = 0; j < *count && !has; ++j) {
                // Any key already on the stave that overlaps the given box counts, whatever its
                // accidentals, including one copied over in the first step.
                has = IsKey(symbols[j]) && symbols[j].staveInGroup == inGroup &&
                      OverlapsInX(symbols[j].left, symbols[j].right, key->box.left, key->box.right);
            }
            if (!has) {
                AddKeySignatureSymbols(*key, staves, symbols, count, inGroup, k);
            }
        }
    }

    // 3. The end zone of the bar.
    int32_t o = barEnd;
    for (int32_t i = 0; i < *count; ++i) {
        const SymbolRecord& s = symbols[i];
        const bool clef = s.kind >= 1 && s.kind <= 15;
        const bool line = s.kind >= kKindBarline && s.kind <= kKindLastBarline;
        // A clef or bar line belongs to the end of the bar when its right edge lies beyond three
        // quarters of barEnd. With barEnd 400, a clef at 350..380 passes the limit of 300 and
        // moves o from 400 to 350.
        if ((clef || line) && s.right > barEnd * 3 / 4) {
            o = std::min<int32_t>(o, s.left);
        }
    }
    int32_t h = 0;
    for (int32_t i = 0; i < *count; ++i) {
        // h becomes the rightmost edge of the records that begin before the end zone, on any
        // stave. With h at 90 and o at 350 the rests are centred on 220 and span 219..221, at the
        // same place on every empty stave.
        if (symbols[i].left < o) {
            h = std::max<int32_t>(h, symbols[i].right);
        }
    }

    // 4. One-bar rests on staves with neither notes nor rests.
    bool doubleEnd = false;
    for (int32_t i = 0; i < *count; ++i) {
        // One double end anywhere in the array keeps rests off all staves.
        doubleEnd = doubleEnd || symbols[i].kind == kKindDoubleEnd;
    }
    if (addRests && !doubleEnd) {
        const int32_t mid = (o + h) / 2;
        for (int32_t k = first; k <= last; ++k) {
            const int16_t inGroup = static_cast<int16_t>(k - first);
            bool filled = false;
            for (int32_t n = 0; noteCount != nullptr && n < *noteCount && !filled; ++n) {
                // Notes whose doubt exceeds kDoubtValid do not fill a stave, so it can still
                // receive a rest. A null noteCount means there are no notes.
                filled = notes[n].staveInGroup == inGroup && notes[n].doubt <= kDoubtValid;
            }
            for (int32_t j = 0; j < *count && !filled; ++j) {
                filled = symbols[j].staveInGroup == inGroup && symbols[j].kind >= kKindRestFirst &&
                         symbols[j].kind <= kKindMultiRest;
            }
            if (!filled && !Full(count)) {
                SymbolRecord& r =
                    AddStaveRecord(staves, symbols, count, k, inGroup, mid - 1, mid + 1, kKindMultiRest);
                r.value = 1;
                r.originFlag = 1;
            }
        }
    }

    // 5. The closing bar line, unless the bar already ends with a key, a time or a bar line.
    int32_t lastRecord = -1;
    for (int32_t i = 0; i < *count; ++i) {
        // Finds the record that begins furthest right, the earlier one on a tie. Rests added in
        // the previous step take part.
        if (lastRecord < 0 || symbols[i].left > symbols[lastRecord].left) {
            lastRecord = i;
        }
    }
    if (lastRecord >= 0) {
        const uint16_t kind = symbols[lastRecord].kind;
        if ((kind >= kKindKeyFlats && kind <= kKindKeyNone) ||
            (kind >= kKindTimeFirst && kind <= kKindCutTime) ||
            (kind >= kKindBarline && kind <= kKindDoubleEnd)) {
            return;
        }
    }
    const int32_t lastRight = lastRecord >= 0 ? symbols[lastRecord].right : 0;
    for (int32_t k = first; k <= last; ++k) {
        if (Full(count)) {
            return;
        }
        // ScaleUnit takes no stave, so the scale has to be set for stave k before it is read. With
        // rightX 380, a last right edge of 390 and a unit of 12, the line stands at 402..404.
        SetStaffScale(staves, k);
        // With no record at all the line closes the stave at its right end.
        const int32_t left =
            lastRecord >= 0 ? std::max<int32_t>(staves[k].rightX, lastRight + ScaleUnit()) : staves[k].rightX;
        AddStaveRecord(staves, symbols, count, k, k - first, left, left + 2, kKindBarline);
    }
}
