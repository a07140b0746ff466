// Reading a run of events of one voice as a tuplet: where one can start, how far it reaches, its count,
// its note length and what it costs the rhythm correction; and the sounding length of a tuplet.
#pragma once

#include <cstdint>

#include "assembly/rhythm/voice_times.h"

// The time signature of the bar being corrected: numerator and denominator as a value code (5 for a
// quarter); -1 in either for none.
struct BarMetre {
    int32_t numerator = -1;
    int32_t denominatorCode = -1;
};

// A tuplet's cost carries this mark when the reading is doubtful; the search itself takes the cost without
// it.
constexpr int32_t kTupletDoubtMark = 4096;

// The sounding length of count notes of the given total written length. Counts 0 and 1 (a damaged item)
// give the length unchanged.
int32_t TupletRatio(int32_t count, int32_t length);

// Whether an earlier event of the voice of (row, entry), or another in its row, starts a tuplet that
// reaches row; count 0 matches any count.
bool FindTupletStart(const CandidateTable& table, const int32_t counts[], int row, int entry, int count);

struct TupletFound {
    int32_t cost = 0;  // may carry kTupletDoubtMark; -1 when another voice has the same tuplet there
    int32_t count = 0;
    int32_t unitLength = 0;  // 128th notes
    int32_t span = 0;        // 128th notes
    int32_t lastRow = 0;
};

// Whether a tuplet can start at (row, entry). With strict an event inside an earlier tuplet refuses, and
// a text that names the tuplet is marked as used (no longer to be written back on its own).
bool TupletCandidate(CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                     const BarMetre& metre, TupletFound& found, bool strict);

// Stores a tuplet in the event that starts it; its mark is cleared so the write-back places a new one.
void ApplyTuplet(CandidateRecord& record, int32_t count, int32_t unitLength, int32_t span, int32_t lastRow,
                 bool bracket);

// Examines every tuplet start of the bar again after other edits and clears those no longer found.
void RecheckTuplets(CandidateTable& table, const int32_t counts[], int rows, const BarMetre& metre,
                    int depth);
