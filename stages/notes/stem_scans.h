// Stem scans of the note-value stage: for one side of one stem, find where the stem ends, then walk along
// it and record, per beam angle and per flag angle, the runs of stem rows at which ink leaves the stem at
// that angle. The beam and flag analysis turns these runs into counts.
#pragma once

#include <cstdint>

#include "assembly/angle_tables.h"
#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// A one-bit page: set bits are ink, the leftmost pixel of a byte in its least significant bit. Reads
// outside the page see paper.
struct NotePageBits {
    const uint8_t* bits = nullptr;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
};
bool NotePage_Ink(const NotePageBits& page, int32_t x, int32_t y);

constexpr int kMaxStemRuns = 255;
// A run that collects more rows than this ends the scan of the side.
constexpr int kMaxRunRows = 254;
// A long run thinner than this share of half a gap (of a small note's, for a small one) is a slur or a tie
// crossing the stem, no beam: a beam is about half a gap thick, and even a worn scan keeps half of that.
constexpr double kThinnestBeam = 0.45;

struct StemScan {
    int32_t start = 0;
    int16_t beamStart[kBeamAngles][256] = {};
    int16_t beamEnd[kBeamAngles][256] = {};
    int32_t beamLength[kBeamAngles][256] = {};
    int16_t beamRuns[kBeamAngles] = {};
    int16_t solidStart[kBeamAngles][256] = {};
    int16_t solidEnd[kBeamAngles][256] = {};
    int16_t solidRuns[kBeamAngles] = {};
    int16_t flagStart[kFlagAngles][256] = {};
    int16_t flagEnd[kFlagAngles][256] = {};
    int16_t flagRuns[kFlagAngles] = {};
    uint8_t crossMark[kBeamAngles] = {};
    bool down = false;
    int32_t endOffset = -1;  // where the stem ends, as an offset from start; -1 before a scan
};

// What a scan needs beyond its own arguments: the staves of the page and the first stave of the group
// being read (notes name their stave by staveInGroup).
struct StemScanContext {
    NotePageBits page;
    const StaveRecord* staves = nullptr;
    int32_t staveCount = 0;
    int32_t group = 0;
};

int32_t RoundHalfAway(double x);
// The mean of the largest cluster of lengths (in units, tolerance 2), in pixels.
int32_t NoteValues_TypicalLength(const int32_t* values, int32_t n);

// side 0 looks left of the stem, side 1 right; stemLength in pixels; stemX the stem's column. The scan
// fills `scan` (clearing its counts and marks first).
void NoteValues_ScanStemDown(const StemScanContext& context, NoteRecord* notes, int32_t* noteCount, int32_t i,
                             int32_t stave, StemScan* scan, int32_t side, int32_t stemLength, int32_t stemX);
void NoteValues_ScanStemUp(const StemScanContext& context, NoteRecord* notes, int32_t* noteCount, int32_t i,
                           int32_t stave, StemScan* scan, int32_t side, int32_t stemLength, int32_t stemX);

// The row where the stem ends (step 1 of a scan), for the down or up direction.
int32_t NoteValues_StemEnd(const NotePageBits& page, int32_t headTop, double h, int32_t stemLength,
                           int32_t stemX, bool down);
// Moves the head-side end y of a stem across the other heads of the chord of note i.
void NoteValues_ChordEnd(int32_t left, int32_t right, int32_t stave, int32_t* y, bool up,
                         const StemScanContext& context, const NoteRecord* notes, const int32_t* noteCount,
                         int32_t i);

// Point tests. side is -U or +U; the search for the first ink reaches 1.5 |side| from stemX.
int32_t NoteValues_SlopedInkLength(const NotePageBits& page, int32_t stemX, int32_t y, int32_t side,
                                   int32_t angle);
int32_t NoteValues_SegmentCoverage(const NotePageBits& page, int32_t stemX, int32_t y, int32_t side,
                                   int32_t angle);
int32_t NoteValues_SegmentSolid(const NotePageBits& page, int32_t stemX, int32_t y, int32_t side,
                                int32_t angle, bool negatedSine);

// Run filters over the scan's lists.
void NoteValues_DropThinRuns(int16_t* starts, int16_t* ends, int32_t* lengths, int16_t* runs, int32_t limit);
void NoteValues_DropThinFlagRuns(StemScan* scan, int32_t limit, int32_t earliest);
// Removes short long runs that reach no other stem; marks angles whose runs reach only a neighbouring
// stave's stems.
void NoteValues_KeepLinkedRuns(const StemScanContext& context, const NoteRecord* notes, int32_t noteCount,
                               int32_t i, int32_t stave, StemScan* scan, int32_t side, int32_t stemX);
void NoteValues_DropFlagRunsOnHeads(const StemScanContext& context, const NoteRecord* notes,
                                    int32_t noteCount, StemScan* scan, int32_t stemX);
// Removes the flag runs on a dynamic that the engine's description holds for the stave: one set under a
// note whose stem goes down reaches up to the stem's end, and its top reads as a flag there.
void NoteValues_DropFlagRunsOnDynamics(const StemScanContext& context, int32_t stave, StemScan* scan,
                                       int32_t stemX);
// Removes the solid and flag runs that are strokes drawn across the stem (a tremolo's strokes): their ink
// goes on past the stem on the other side, in a band thicker than a stave line (lineThickness, pixels)
// and shorter than a beam reaching on to the next stem. Flag runs go too where they are a line's stub
// between such strokes, or where nothing beside the stem on their rows holds them to it (a flag reading
// that fell onto a stroke further along). step and endOffset are the scan's row step and its last offset.
// A small head's (a grace note's) slash crosses the stem beside its flags: the ink beyond the stem is then
// judged only in the rows beside each run. otherSideRoom is how far the stave goes on past the stem on the
// other side: a stave line there ends at the stave's end, and reaching it is running on through the stem.
void NoteValues_DropStrokesAcrossStem(const NotePageBits& page, StemScan* scan, int32_t side, int32_t stemX,
                                      int32_t headWidth, int32_t step, int32_t endOffset,
                                      int32_t lineThickness, bool smallHead = false,
                                      int32_t otherSideRoom = INT32_MAX);
// Whether the ink at (x, y) joins, within two spaces of the point, ink beside the stem (at stemX + 1): the
// flag that a run reads leaves the stem as one piece with it, while a fingering set close beside the stem's
// end stands apart from it. A point on paper reaches nothing.
bool NoteValues_InkReachesStem(const NotePageBits& page, int32_t x, int32_t y, int32_t stemX, int32_t space);
// Removes the flag runs right of the stem whose sloped segment ends on ink that does not reach the stem.
void NoteValues_DropDetachedFlagRuns(const NotePageBits& page, StemScan* scan, int32_t stemX, int32_t space);
// Removes every flag run when none, at any angle, is more than `thickest` rows thick (the scan's row step,
// or an eighth of a space where that is more): a flag leaves the stem as a wedge, while a digit's stroke
// set against the stem's end is a pen's width.
void NoteValues_DropHairlineFlagRuns(StemScan* scan, int32_t thickest);
void NoteValues_DropRunsUnderSlurs(const StemScanContext& context, int32_t stave, StemScan* scan,
                                   int32_t side, int32_t stemX);
// Removes long runs whose box (the stem column to the run's typical length along its angle, the run's
// rows) is overlapped by a recognised text item or line: a word's strokes beside a stem are no beam.
// Nothing in the scan calls it.
void NoteValues_DropRunsUnderText(StemScan* scan, int32_t side, int32_t stemX, const TextItem* items,
                                  int32_t itemCount, const TextLine* lines, int32_t lineCount);
