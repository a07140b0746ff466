// Small pieces that the page-text readers share: stave geometry by centre line, the stave numbers that
// notes and symbols carry within a group, the candidate rules for notes and symbols, and adding a text
// mark to one of them.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "assembly/texts/text_marks.h"
#include "assembly/texts/text_records.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

namespace pagetexts {

inline int32_t StaveCentre(const StaveRecord& s) {
    return CentreOf(s.topY, s.bottomY);
}

inline int32_t TextCentreY(const TextRef& t) {
    return CentreOf(t.Top(), t.Bottom());
}

inline int32_t TextCentreX(const TextRef& t) {
    return CentreOf(t.Left(), t.Right());
}

// A damaged record that fills its buffer loses its last unit, so that routines reading up to the 0 stay
// inside the record.
inline void Terminate(const TextRef& t) {
    t.Text()[t.Capacity() - 1] = 0;
}

// The stave whose centre line lies nearest y; on a tie the later stave. -1 without staves.
inline int32_t NearestStaveByCentreY(const StaveRecord* staves, int32_t count, int32_t y) {
    int32_t distance = 0;
    return ::NearestStaveByCentre(staves, count, y, -1, &distance);
}

// The stave number that the notes and symbols of a stave carry: its number within its system, less one
// (once the page's texts are read, the number is the stream slot the stave feeds).
inline int32_t NumberInGroup(const StaveRecord* staves, int32_t stave) {
    return staves[stave].indexInSystem - 1;
}

inline bool InGroupOf(const StaveRecord* staves, int32_t count, int32_t stave, int32_t first) {
    return first >= 0 && first < count && stave >= first && stave < count &&
           staves[stave].system == staves[first].system;
}

inline bool LiveNote(const NoteRecord& n) {
    return n.doubt <= kDoubtValid;
}

inline bool LiveSymbol(const SymbolRecord& s) {
    return s.doubt <= kDoubtValid;
}

inline bool HasRoomForMark(const NoteRecord& n) {
    return n.markCount >= 0 && n.markCount <= kMarksBeforeFull;
}

inline bool HasRoomForMark(const SymbolRecord& s) {
    return s.markCount >= 0 && s.markCount <= kMarksBeforeFull;
}

// A live note or symbol of stave number s in its group with room for one more mark.
inline bool Candidate(const NoteRecord& n, int32_t s) {
    return LiveNote(n) && n.staveInGroup == s && HasRoomForMark(n);
}

inline bool Candidate(const SymbolRecord& r, int32_t s) {
    return LiveSymbol(r) && r.staveInGroup == s && HasRoomForMark(r);
}

inline bool IsRestKind(int32_t kind) {
    return kind >= 64 && kind <= 74;
}

inline bool IsBarlineKind(int32_t kind) {
    return kind >= 48 && kind <= 57;
}

// Kinds of texts that stand for a musical sign (coda, segno, ending, pedal and ornament marks).
inline bool IsSymbolTextKind(uint8_t kind) {
    return (kind >= 19 && kind <= 21) || (kind >= 50 && kind <= 99);
}

// Adds a text mark to a note or a symbol that has room for one; false when it has none.
inline bool AddTextMark(NoteRecord* n, int16_t kind, int32_t textId) {
    if (!HasRoomForMark(*n)) {
        return false;
    }
    NoteMark& m = n->marks[n->markCount++];
    m = NoteMark{};
    m.code = kind;
    m.reference = textId;
    return true;
}

inline bool AddTextMark(SymbolRecord* s, int16_t kind, int32_t textId) {
    if (!HasRoomForMark(*s)) {
        return false;
    }
    SymbolMark& m = s->marks[s->markCount++];
    m = SymbolMark{};
    m.kind = kind;
    m.link = textId;
    return true;
}

}  // namespace pagetexts
