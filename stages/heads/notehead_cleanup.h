// Thinning out what the notehead search found on one stave: the search keeps every head class it rates
// highly, so one printed head is often found several times. The compaction for a full note array, the
// confidence filter that turns confidence into doubt, the voice reset and the clean-up post-pass, all over
// the stave's new records from `first` to the end of the array.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// The notehead stage stops appending while the compaction leaves at least this many records.
constexpr int32_t kNoteheadCompactLimit = 4095;

// Removes duplicate heads among the live records from first; true when fewer than kNoteheadCompactLimit
// records remain.
bool NotesCompactDuplicates(const StaveRecord* staves, NoteRecord* notes, int32_t* count, int32_t first);

// The heads rated inside a wider head are its own, read without the rest of it. A live record that owns
// does not take goes when its middle lies between the left and right of a live record that owns takes,
// found from first on, on the same stave, at its position or a step from it: the engine's records of the
// stave (from entry to first) are marked gone, the search's removed.
void NotesTakeHeadsInside(NoteRecord* notes, int32_t entry, int32_t first, int32_t* count,
                          bool (*owns)(const NoteRecord&));

// Removes the records from first whose confidence is below the low threshold and gives the others their
// doubt; values 5 to 7 use 92 and 96 in place of the thresholds passed.
void FilterNoteheadConfidence(NoteRecord* notes, int32_t first, int32_t* count, int32_t low, int32_t high);

void ClearNoteVoices(NoteRecord* notes, int32_t first, const int32_t* count);

// Measures the four stems of the records from first (fills stemLength and stemShape).
using NoteStemMeasure = void (*)(const uint8_t* image, int32_t imageWords, NoteRecord* notes, int32_t* count,
                                 int32_t group, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                 int32_t first, float halfSpace);

// The clean-up post-pass over the records from first: small heads under normal ones, heads between two
// real ones, stacks of one parity, seconds of the wrong kind, duplicates on one and on neighbouring
// positions, the stem measurement (when measure is set), stemless heads beside stemmed ones and open heads
// that are the white between two curves leaving a head. halfGap is half the stave gap. The stave's records
// from stemmedFrom to first (the engine's notes of the stave) are left as they are but stand as the stemmed
// heads beside which a stemless new one goes, and as the heads the curves leave.
void CleanUpNewNoteheads(const uint8_t* image, int32_t imageWords, NoteRecord* notes, int32_t* count,
                         const StaveRecord* staves, const int32_t* staveCount, int32_t stave, int32_t group,
                         float halfGap, int32_t stemmedFrom, int32_t first, NoteStemMeasure measure);

// Routines of the clean-up unit that no pass calls.
// True when v reaches limit; otherwise false only when v + a2 (+ a1 when n < 3) and v + b1 (+ b2 when
// n < 3) both stay below it.
bool Notehead_ReachesLimit(int32_t v, int32_t a1, int32_t b1, int32_t a2, int32_t b2, int32_t limit,
                           int32_t n);
// The first sure symbol (doubt 0 or less) of stave-in-group stave whose x range overlaps x0 .. x1 by more
// than a quarter of the smaller width gives its right x less that quarter; x0 when none does.
int32_t Notehead_XAfterSymbol(const SymbolRecord* symbols, int32_t symbolCount, int32_t stave, int32_t x0,
                              int32_t x1);
// Finds the largest jump between neighbouring values and removes the notes listed from there on, the
// later listed indices following the removals. Answers how many notes were removed.
int32_t Notehead_RemoveAfterLargestJump(NoteRecord* notes, int32_t* count, const int32_t* values,
                                        int32_t* indices, int32_t n);
// True when a row within the first eighth of the box's rows holds more ink pixels than an eighth of the
// box's width. The box is inclusive; pixels outside the image are paper.
bool Notehead_InkInTopEighth(const uint8_t* image, int32_t rowBytes, int32_t width, int32_t height,
                             int32_t left, int32_t top, int32_t right, int32_t bottom);
// Levels 0 to 3 from a stroke length and its angle (degrees), and from an angle and two lengths.
int32_t Notehead_RateStroke(int32_t length, int32_t angle);
int32_t Notehead_RateAngle(int32_t angle, int32_t lengthA, int32_t lengthB);
