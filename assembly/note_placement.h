// Which heads of a stave group can stand where they were found: heads far off their stave without a stem
// that reaches it, and heads that duplicate or overlap better ones (small over normal, open over filled,
// two reads of one head), are removed. The staff band tests that other stages share live here too.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// The band of a stave of `lines` lines: positions lines - high + 25 .. lines - low + 25 (11..21 on five
// lines: the stave and one step beyond each outer line).
void StaffBandBounds(int32_t lines, int32_t* low, int32_t* high);
bool PositionInStaffBand(int32_t position, int32_t lines);
bool PositionBelowStaffBand(int32_t position, int32_t lines);
bool PositionAboveStaffBand(int32_t position, int32_t lines);

// How a note leaves the array. The note-value stage passes its own removal, which takes the note's stem
// evidence along; without one the note is simply taken out.
struct NoteRemoval {
    void (*remove)(NoteRecord* notes, int32_t* noteCount, int32_t i, void* context) = nullptr;
    void* context = nullptr;
};

// What the placement may ask of the page: whether an open head off the stave stands on the ledger lines
// between it and the stave (stave is the head's index in the stave table). It is asked of an open head
// whose stem points away from the stave, which stays if so; without the test such a head goes, for a letter
// d over the stave or p under it looks so.
struct LedgerTest {
    bool (*onLedgerLines)(const NoteRecord& n, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                          const void* context) = nullptr;
    const void* context = nullptr;
};

// Runs the placement rules over the group's notes; group is the index of the group's first stave.
void PlaceNotesOnStaves(NoteRecord* notes, int32_t* noteCount, const StaveRecord* staves,
                        const int32_t* staveCount, int32_t group, NoteRemoval removal = {},
                        LedgerTest ledgers = {});
