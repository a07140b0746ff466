// The stave-group pipeline: when the per-stave stages have run over the last stave of a group (a
// system), the group stages run in a fixed order, with clean-up passes between them that settle
// conflicts between the group's notes, noteheads and symbols. After it the group's note, symbol, arc and
// line lists are empty for the next group; texts and chord frames stay for the page.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

struct StaveGroupContext {
    const uint8_t* pixels = nullptr;
    uint8_t* copy = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    StaveRecord* staves = nullptr;
    int32_t* staveCount = nullptr;
    PageArrays* arrays = nullptr;
    int32_t first = 0;  // the group's first stave
};

// An object's extent (x0, x1, y0, y1); x0 = -1 when it has none.
struct ObjectExtent {
    int32_t x0 = -1;
    int32_t x1 = -1;
    int32_t y0 = 0;
    int32_t y1 = 0;
};

// The group stages of the recognition stages and the score assembly, and the few measures the passes
// take from them. An unset stage does nothing and succeeds; unset measures use the records' own boxes.
struct StaveGroupHooks {
    using Stage = bool (*)(StaveGroupContext* group);
    Stage noteRestToSymbols = nullptr;
    Stage recogniseNoteValues = nullptr;
    Stage removeClashesWithRests = nullptr;
    Stage findBarlines = nullptr;
    Stage resolveNoteSymbolOverlaps = nullptr;
    Stage markDuplicateHeads = nullptr;
    Stage recogniseArticulations = nullptr;
    Stage recogniseAppenditures = nullptr;
    Stage recogniseSlursTiesHairpins = nullptr;
    Stage addHandwrittenTupletTexts = nullptr;
    Stage classifyGroupTexts = nullptr;
    Stage averageNoteFlag = nullptr;
    Stage interpretGroupTexts = nullptr;
    Stage recogniseGuitarFrames = nullptr;
    Stage fixTabStaveNotes = nullptr;
    Stage pairTabStaveSymbols = nullptr;
    Stage combineBarRests = nullptr;
    Stage checkRestsAgainstNotes = nullptr;
    Stage finishStaveGroup = nullptr;
    // SymbolExtent: type 1 a symbol, 2 a note, 3 a note's stem.
    ObjectExtent (*symbolExtent)(const StaveGroupContext* group, int type, int32_t index) = nullptr;
    int32_t (*symbolContextScore)(const SymbolRecord* symbols, int32_t count, int32_t i) = nullptr;
    int32_t (*countLinkedNotes)(const StaveGroupContext* group, int32_t i) = nullptr;
    int32_t (*noteX)(const NoteRecord* notes, int32_t i, int32_t unit) = nullptr;
    bool (*nearLedgerBelow)(int32_t position, int32_t lines) = nullptr;
    // ReadTextNearNotes of the default tempo text, with the interpretation's forcing switch set.
    void (*readTempoText)(StaveGroupContext* group, TextItem* text) = nullptr;
    // The score's current page (0 before the first page is in).
    int32_t (*currentScorePage)() = nullptr;
};
extern StaveGroupHooks StaveGroupStages;

bool StaveGroup_Run(const uint8_t* pixels, uint8_t* copy, int32_t width, int32_t height, StaveRecord* staves,
                    int32_t* staveCount, PageArrays* arrays, int32_t first);

void StaveGroup_ResolveNeighbourStaveNotes(StaveGroupContext* group, bool stemTest);
void StaveGroup_DropBarlinesOnStems(StaveGroupContext* group);
void StaveGroup_DropRestsOverNotes(StaveGroupContext* group);
void StaveGroup_DropNotesUnderSymbols(StaveGroupContext* group);
void StaveGroup_ResolveOverlaps(StaveGroupContext* group);
void StaveGroup_MarkArcsBeyondTexts(StaveGroupContext* group);
void StaveGroup_AddDefaultTempo(StaveGroupContext* group);
void StaveGroup_DropFromStave(SymbolRecord* symbols, int32_t* symbolCount, NoteRecord* notes,
                              int32_t* noteCount, int32_t stave);

// The resolver's objects: 1 a symbol, 2 to 5 a note in four roles, 6 a notehead (all heads in note order).
int32_t StaveGroup_ObjectCount(const StaveGroupContext* group, int kind);
int32_t StaveGroup_ObjectStave(const StaveGroupContext* group, int kind, int32_t index);
bool StaveGroup_StavesNear(const StaveGroupContext* group, int kindA, int32_t a, int kindB, int32_t b);
int32_t StaveGroup_ObjectCost(const StaveGroupContext* group, int kind, int32_t index);
bool StaveGroup_ObjectsClash(const StaveGroupContext* group, int kindA, int32_t a, int kindB, int32_t b);
// Removes the object: a head leaves its note; a clef or kind-56 symbol takes the key signature after it
// along.
void StaveGroup_RemoveObject(StaveGroupContext* group, int kind, int32_t index);
