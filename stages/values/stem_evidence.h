// What the passes of the note-value stage share: the evidence record of one stem corner (the beam and
// flag analysis fills it), the four arrays of them that move with the note array, and the small readings
// of a note's stem that every pass makes the same way.
#pragma once

#include <algorithm>
#include <cstdint>

#include "assembly/stave_group_lookups.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/notes/beam_analysis.h"

// One corner of one note: the elements left and right of its stem.
using StemEvidence = StemCorner;
// Records per array: one per note and the array's margin.
constexpr int32_t kEvidenceRecords = kNotesAllocated;

// The four arrays by corner: 0 up-left, 1 up-right, 2 down-left, 3 down-right; record i belongs to note i.
struct EvidenceArrays {
    StemEvidence* corner[4] = {};
};

// The doubt that marks a head settled by its beam, and the one that marks a head whose stem crosses
// another's.
constexpr int16_t kDoubtBeamSettled = -4096;
constexpr int16_t kDoubtCrossingStems = 4660;
constexpr int16_t kDoubtDropped = 100;

// The two bytes of beamFlags: the value was read from a beam; the beams or flags stand right of the stem.
constexpr int kBeamed = 0;
constexpr int kElementsRight = 1;

namespace note_values {

inline bool Live(const NoteRecord& n) {
    return n.doubt <= kDoubtValid;
}
// May carry a stem at all: breves and shorter, and fret numbers.
inline bool Stemmable(const NoteRecord& n) {
    return n.value < 8 || n.value == 15;
}
// Stemmed values and fret numbers: the notes that make chords and beam groups.
inline bool ChordKind(const NoteRecord& n) {
    return n.value < 7 || n.value == 15;
}
// The notes that come settled from the engine's description.
inline bool Settled(const NoteRecord& n) {
    return n.support >= kCertain;
}
inline int32_t ChosenCorner(const NoteRecord& n) {
    return ChosenStemCorner(n);
}
inline bool LeftCorner(int32_t k) {
    return k == kStemUpLeft || k == kStemDownLeft;
}
inline int32_t StemOffset(const NoteRecord& n, int32_t k) {
    return n.stemShape[k] & 0xff;
}
inline int32_t StemLimit(const NoteRecord& n, int32_t k) {
    return (n.stemShape[k] >> 8) & 0xff;
}
inline void SetStemLimit(NoteRecord& n, int32_t k, int32_t limit) {
    n.stemShape[k] = static_cast<int16_t>((n.stemShape[k] & 0xff) | ((limit & 0xff) << 8));
}
inline bool HasStem(const NoteRecord& n, int32_t k) {
    return n.stemLength[k] >= 1;
}
// The stem length a corner's measurement vouches for.
inline int32_t EffectiveLength(const NoteRecord& n, int32_t k) {
    return n.stemLength[k] < StemLimit(n, k) - 1 ? n.stemLength[k] : StemLimit(n, k) - 1;
}
// x of corner k's stem, unit being the stave's scale unit.
inline int32_t StemX(const NoteRecord& n, int32_t k, int32_t unit) {
    return LeftCorner(k) ? n.left + StemOffset(n, k) - 4 * unit : n.right - StemOffset(n, k) + 4 * unit;
}
inline bool OverlapX(const NoteRecord& a, const NoteRecord& b) {
    return a.left < b.right && b.left < a.right;
}

// The stave index of a note of the group; -1 when its stave is not in the group.
inline int32_t NoteStave(const StaveRecord* staves, int32_t staveCount, int32_t group, const NoteRecord& n) {
    return FindStaveInGroup(staves, staveCount, group, n.staveInGroup);
}

// The engine's notes keep their stems, except its semibreves, whose stems the engine does not read.
inline bool Changeable(const NoteRecord& n) {
    return !Settled(n) || n.value == 7;
}
inline bool OpenToChange(const NoteRecord& n) {
    return Live(n) && Changeable(n);
}
// Breves excepted: value at most 7, or a fret number.
inline bool UpToSemibreve(const NoteRecord& n) {
    return n.value <= 7 || n.value == 15;
}
inline void DropCorner(NoteRecord& n, int32_t k) {
    n.stemLength[k] = 0;
    SetStemLimit(n, k, 0);
}
// Cuts corner k back to the length its measurement vouches for; a limit of 1 or less leaves no stem.
inline void CutToLimit(NoteRecord& n, int32_t k) {
    n.stemLength[k] = static_cast<int16_t>(std::max(0, EffectiveLength(n, k)));
}
// Removes note i and its four evidence records.
inline void RemoveNote(NoteRecord* notes, int32_t* noteCount, const EvidenceArrays& e, int32_t i) {
    NoteValues_RemoveNote(notes, noteCount, e.corner[0], e.corner[1], e.corner[2], e.corner[3], i);
}

}  // namespace note_values
