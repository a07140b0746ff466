// The note-value stage, the first stage of each stave group of a printed page: which stem each head
// carries, in which direction and on which side, how many beams or flags hang on it, and from that the
// head's value. It removes heads that are pieces of beams, open heads on other notes' stems and symbols
// under beams, and splits a head that carries two voices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// image: one bit a pixel, ink set, the leftmost pixel of a byte in its least significant bit, rows of
// 4 * (imageWords + 1) bytes; group: the group's first stave. False when the page is to be given up
// (the user cancelled, or the stage's working storage could not be had).
bool RecogniseNoteValues(const uint8_t* image, int32_t imageWords, StaveRecord* staves, int32_t* staveCount,
                         NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount,
                         int32_t group, TextItem* texts, int32_t textCount, LineRecord* lines,
                         int32_t lineCount);

struct StaveGroupContext;
// The stave-group pipeline's entry.
bool NoteValues_GroupStage(StaveGroupContext* group);

// Where the stage takes its five blocks from; tests put a failing allocator here. nullptr: no memory.
struct NoteValuesMemory {
    void* (*allocate)(size_t bytes) = nullptr;  // the standard allocator when unset
    void (*release)(void* block) = nullptr;
};
extern NoteValuesMemory NoteValuesAllocator;
