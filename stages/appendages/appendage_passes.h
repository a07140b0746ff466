// The record passes of the appendage stage: they settle what the accidental and dot search attached to
// the notes (accidentals claimed twice, compound accidentals seen from two notes, marks under symbols)
// and remove what the marks show to be no note or rest at all. They read and change the arrays only;
// the bar-line pass and the pipeline call some of them on their own.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Mark codes of accidentals and dots.
constexpr int16_t kMarkNatural = 128;
constexpr int16_t kMarkSharp = 129;
constexpr int16_t kMarkFlat = 130;
constexpr int16_t kMarkDoubleSharp = 131;
constexpr int16_t kMarkFlatFlat = 132;
constexpr int16_t kMarkNaturalSharp = 133;
constexpr int16_t kMarkNaturalFlat = 134;
constexpr int16_t kMarkDots = 31;  // + the note's dots

// Whether a mark's code is an accidental's.
inline bool IsAccidentalMark(int16_t code) {
    return code >= kMarkNatural && code <= kMarkNaturalFlat;
}
// Whether accidental mark m is one the engine gave head n without naming its ink: it stands on the head's
// own box, and its ink lies in the space left of the head.
bool Mark_OnItsHead(const NoteRecord& n, const NoteMark& m);
// Whether live head o is another head of n's chord that may set its sign in a column beside n's: on n's
// stave, a third to a seventh from it, its left end within reach of n's.
bool StackedChordHead(const NoteRecord& n, const NoteRecord& o, double reach);

// Removes mark k of note i, moving the later marks down; an impossible k changes nothing.
void NoteRecord_RemoveHead(NoteRecord* notes, int32_t i, int32_t k);

void DropFarAccidentals(NoteRecord* notes, int32_t* count);
void SplitCompoundAccidentals(NoteRecord* notes, int32_t* count);
void MergeSharedAppendages(NoteRecord* notes, int32_t* count);
// A chord's accidental that the engine gave one head, with no box of its own (it lies on that head), stands
// in the space left of that head, or of the chord's head set against its left side, and reaches a third or
// more up and down: the search for a partner a second to a fourth away finds the same sign, and may read it
// as another. The partner's accidental found on that ink goes.
void DropPartnersAccidentals(NoteRecord* notes, int32_t* count);
void RemoveRestsOnAppendages(SymbolRecord* symbols, int32_t* symbolCount, NoteRecord* notes, int32_t* count);
void RemoveStemsInMarks(NoteRecord* notes, int32_t* count, const StaveRecord* staves, int32_t staveCount,
                        int32_t first);
void RemoveAppendagesUnderSymbols(SymbolRecord* symbols, int32_t* symbolCount, NoteRecord* notes,
                                  int32_t* count);
void RemoveNotesOnAppendages(NoteRecord* notes, int32_t* count);
// Two voices on one head, stemmed up and down, of different values (a dotted minim and a quaver): the one
// dot after the head is found by both notes, though it is often one voice's only. The bar's voices, each
// chord counted once, must last alike: when they do with the dot on one note alone and not with it on both,
// the other note loses it. A bar with a rest, whose voice the stage cannot tell, is left as it is.
void SettleDotsOfSharedHeads(NoteRecord* notes, int32_t* count, const SymbolRecord* symbols,
                             const int32_t* symbolCount);
// Makes the dot counts of notes that share a chord or a stem agree.
void AverageDotCount(NoteRecord* notes, int32_t* count, const StaveRecord* staves, int32_t staveCount,
                     int32_t first);
