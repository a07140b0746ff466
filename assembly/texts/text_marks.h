// What the text readers share when they tie a text to the music: the notes and rests that may take one
// more mark, the nearest stave of a text, and the mark that names the text.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"

struct StaveRecord;

// Rest symbols are of these kinds.
constexpr uint16_t kRestKindFirst = 64;
constexpr uint16_t kRestKindLast = 74;
// Starting value of a search for the least distance.
constexpr int32_t kFarAway = 65536;

// Mark kinds that point at a text (the mark's link holds the text id).
constexpr int16_t kMarkChordSymbol = 16;
constexpr int16_t kMarkExpression = 20;
constexpr int16_t kMarkTechnique = 21;
constexpr int16_t kMarkTempo = 22;
constexpr int16_t kMarkNoteText = 24;

// A live note or rest of stave s of the group (0 the first) with room for one more mark.
bool IsCandidateNote(const NoteRecord& note, int32_t s);
bool IsCandidateRest(const SymbolRecord& symbol, int32_t s);

// Writes kind and text id into the next free mark (cleared first) and counts it.
void AttachTextMark(NoteRecord* note, int16_t kind, int32_t textId);
void AttachTextMark(SymbolRecord* rest, int16_t kind, int32_t textId);

// Integer centres, truncated toward zero.
inline int32_t CentreOf(int32_t a, int32_t b) {
    return (a + b) / 2;
}
int32_t StaveCentreY(const StaveRecord& stave);
// The stave whose centre lies nearest centreY (ties to the later stave), skipping `except`; -1 for none.
// distance receives |stave centre - centreY|.
int32_t NearestStaveByCentre(const StaveRecord* staves, int32_t count, int32_t centreY, int32_t except,
                             int32_t* distance);
// True when stave i lies in the same group (system) as stave first.
bool SameGroup(const StaveRecord* staves, int32_t count, int32_t i, int32_t first);
