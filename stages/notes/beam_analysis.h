// Beam and flag counts of the note-value stage: one side of one stem at a time from a stem scan, a
// cross-check that short beams meet a neighbour's beam, and two services for the driver's later passes.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/notes/stem_scans.h"

constexpr int kMaxLongBeams = 5;
constexpr int kMaxSolidBeams = 10;

struct StemCornerSide {
    uint8_t count = 0;       // beams when the side's beam bit is set, flag strokes when clear
    uint8_t solidCount = 0;  // beams counted from the solid runs alone
    uint8_t longCount = 0;   // beam entries counted from the long runs alone
    int16_t firstRow[kMaxLongBeams] = {};
    int16_t lastRow[kMaxLongBeams] = {};
    int16_t solidFirstRow[kMaxSolidBeams] = {};
    int16_t solidLastRow[kMaxSolidBeams] = {};
    int16_t flagTop = 0;
    int16_t flagBottom = 0;
    int16_t beamLength[kMaxLongBeams] = {};
    int32_t slope = 0;  // rows per 4,096 columns along x, whatever the side
};

struct StemCorner {
    StemCornerSide side[2];
    uint8_t flags = 0;
};
constexpr uint8_t kCornerCross1 = 0x01;
constexpr uint8_t kCornerBeams0 = 0x02;
constexpr uint8_t kCornerBeams1 = 0x04;
constexpr uint8_t kCornerCross0 = 0x10;

// The number of beams a run of this thickness stands for.
int32_t BeamCountForThickness(int32_t thickness, double h, bool small);

// The k-th (1 to 4) of four arrays; none for any other k.
StemCorner* NoteValues_CornerArray(StemCorner* a1, StemCorner* a2, StemCorner* a3, StemCorner* a4, int32_t k);

// Turns the runs of one scanned side into the side block of `corner` and the note's extent.
void NoteValues_AnalyseStemSide(const StemScan& scan, int32_t side, StemCorner* corner, double h,
                                NoteRecord* note);

// Removes beams that are short and meet no beam of a neighbouring note. stave is the group's first stave.
void NoteValues_CrossCheckBeams(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                NoteRecord* notes, const int32_t* noteCount, StemCorner* upLeft,
                                StemCorner* upRight, StemCorner* downLeft, StemCorner* downRight);

// The cross-check as above, then, while the recognition display is on, every beam that stays painted on
// the image window along its slope. Nothing in the note-value stage calls it.
void NoteValues_CrossCheckBeamsShown(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                     NoteRecord* notes, const int32_t* noteCount, StemCorner* upLeft,
                                     StemCorner* upRight, StemCorner* downLeft, StemCorner* downRight);

// Removes note i and its four corner records.
void NoteValues_RemoveNote(NoteRecord* notes, int32_t* noteCount, StemCorner* upLeft, StemCorner* upRight,
                           StemCorner* downLeft, StemCorner* downRight, int32_t i);

// Whether a beam of owner passes over target's head; side and thickness of that beam (and, when asked,
// the corner that carries it) when it does.
bool NoteValues_BeamOverHead(const StaveRecord* staves, int32_t staveCount, const NoteRecord* notes,
                             const StemCorner* upLeft, const StemCorner* upRight, const StemCorner* downLeft,
                             const StemCorner* downRight, int32_t stave, int32_t* side, int32_t* thickness,
                             int32_t owner, int32_t target, int32_t parity, int32_t* carrier = nullptr);
