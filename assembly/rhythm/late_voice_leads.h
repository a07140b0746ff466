// A voice that begins later than its bar: its first event lies in a later time slot than the bar's first,
// and the events of the other voices before it would push it past the bar's end (a second voice entering
// on the second beat under a semibreve, with no rest printed before it). Its start is read from where its
// first event stands across the bar, and the rhythm correction writes a hidden rest of that length in
// front of it.
#pragma once

#include <cstdint>

#include "assembly/rhythm/voice_times.h"

// The hidden rest a voice needs before its first event: ticks 0 when it needs none.
struct VoiceLead {
    int32_t ticks = 0;
    int valueCode = 0;
    int dots = 0;
};

// The leads of the four voices of a corrected bar. barLength is the bar's length in ticks; startColumn and
// endColumn the columns across the page of the bar's first time slot and its closing bar line. Answers
// whether any voice needs one. A voice gets a lead only when all of this holds: its first timed event is
// not in the first slot; the other voices' events in the slots before it end later than the bar can hold
// the voice from there; its place between the two columns, in steps of its first event's length, gives a
// start from which the whole voice still fits the bar and that lies after every start of the other voices'
// events in the slots before it; and that start is one rest value, with at most one dot.
bool LateVoiceLeads(const CandidateTable& table, const int32_t counts[kCandidateRows], int rows,
                    int32_t barLength, int32_t startColumn, int32_t endColumn, VoiceLead leads[kVoiceCount]);
