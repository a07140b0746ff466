// What the steps of the bar-line pass share: the group's arrays and staves, the kinds they test, and
// removal by marking. A record or note found to go is marked and the arrays are compacted when a step
// ends, so that the indexes a step walks stay put while it decides.
#pragma once

#include <algorithm>
#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/symbol_arrays.h"
#include "stages/symbols/big_symbol_regions.h"

namespace barline_pass {

constexpr uint16_t kGoneKind = 0xFFFF;
constexpr int16_t kGoneNote = 0x7FFF;
// Room for the staves of one system in the working tables.
constexpr int32_t kGroupStaves = 67;
// Bar lines of one stave that take part in the alignment.
constexpr int32_t kBarTable = 128;
constexpr int32_t kBarsAligned = 127;

inline bool IsClef(int32_t k) {
    return k >= 1 && k <= 8;
}
inline bool IsAnyClef(int32_t k) {
    return k >= 1 && k <= 15;
}
inline bool IsKey(int32_t k) {
    return k == 16 || k == 17;
}
// A key signature or the naturals that cancel one.
inline bool IsKeyOrCancel(int32_t k) {
    return IsKey(k) || k == kSymbolKeyNone;
}
inline bool IsTime(int32_t k) {
    return k >= 32 && k <= 43;
}
inline bool IsDigit(int32_t k) {
    return k >= 32 && k <= 41;
}
inline bool IsBar(int32_t k) {
    return k >= 48 && k <= 57;
}
inline bool IsRest(int32_t k) {
    return k >= 64 && k <= 74;
}
inline bool Certain(const SymbolRecord& r) {
    return r.contextScore >= 100;
}
inline bool Valid(const NoteRecord& n) {
    return n.doubt <= 5;
}
inline int32_t Mid(const SymbolRecord& r) {
    return (r.left + r.right) / 2;
}

struct Group {
    const BitPage& page;
    SymbolRecord* symbols;
    int32_t* count;
    const StaveRecord* staves;
    int32_t first;
    int32_t staveCount;
    NoteRecord* notes;
    int32_t* noteCount;
    int32_t size;  // staves in the group
    bool handwritten;
    // How far each stave's columns stand right of the first stave's where the system leans (a bent or
    // photographed page straightened as a whole): what stands above one another lies that much apart.
    int16_t lean[kGroupStaves] = {};

    int32_t Count() const { return std::clamp(*count, 0, 1024); }
    int32_t Notes() const { return std::clamp(*noteCount, 0, 4096); }
    // The page stave of a stave number within the group, or -1.
    int32_t PageStave(int32_t inGroup) const { return inGroup >= 0 && inGroup < size ? first + inGroup : -1; }
    const StaveRecord* Stave(int32_t inGroup) const {
        const int32_t s = PageStave(inGroup);
        return s < 0 ? nullptr : &staves[s];
    }
    double Gap(int32_t inGroup) const;
    int32_t GapRounded(int32_t inGroup) const;
    bool Full() const { return *count >= 1024; }
    // Appends a copy; false when the array is full.
    bool Append(const SymbolRecord& r);
    void RemoveSymbol(int32_t i) { symbols[i].kind = kGoneKind; }
    void RemoveNote(int32_t i) { notes[i].doubt = kGoneNote; }
    // Drops what was marked; answers how many records before index `keep` stayed.
    int32_t Compact(int32_t keep = 0);
    void Sort();
    // x of a note as the chord writer orders notes.
    int32_t NoteX(int32_t i, int32_t unit) const;
    // The column on stave `to` that stands above or below column x of stave `from`.
    int32_t Across(int32_t x, int32_t from, int32_t to) const { return x + LeanOf(to) - LeanOf(from); }
    int32_t LeanOf(int32_t inGroup) const { return inGroup >= 0 && inGroup < size ? lean[inGroup] : 0; }
};

// A bar line with the stave's codes, as the pass makes them.
SymbolRecord MakeBar(const Group& g, int32_t inGroup, int32_t kind, int32_t left, int32_t right);

// Step 18: moves the bar lines into per-stave tables and puts them back at common places in one style.
void AlignBarlines(Group& g);
// Step 20: the digits of a time signature kept together in the array.
void KeepTimeDigitsTogether(Group& g);

}  // namespace barline_pass
