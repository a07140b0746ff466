// Values of tablature notes that nothing on the page times: a tablature stave printed without stems, flags
// or rests, and with no normal stave whose notes it could follow. The numbers' spacing across the system is
// the only rhythm such a bar shows; it is read here so that the bar holds its whole time.
#pragma once

#include <cstdint>
#include <vector>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

// Units of a 128th: a whole note is 128.
constexpr int32_t kTabWholeNote = 128;

// For one bar: the widths between the onset columns of the system (the last one to the bar's end) and the
// bar's length, or 0 when the page does not say it. Answers the duration of each width, in 128ths, that
// orders the widths as the spacing does and fills the bar exactly; empty when no such durations exist. An
// unknown length tries common time, then three and two crotchets.
std::vector<int32_t> TabSpacingDurations(const std::vector<int32_t>& widths, int32_t barLength);

// Times the tablature notes of the group first's staves that no normal-stave note overlaps, bar by bar,
// where the stave has no rests of its own in the bar: each note lasts to its stave's next onset column,
// the last of the bar to the system's next onset column, and the rest of the bar gets rests unless the
// stave stands under a normal stave, whose rests the stave takes afterwards. The signature in force
// (numerator and denominator code, -1 when none) gives the bar's length unless the group prints one;
// bars whose spacing fits no such rhythm keep their values.
void TimeTabNotesBySpacing(const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                           int32_t noteCount, SymbolRecord* symbols, int32_t* symbolCount, int32_t group,
                           int32_t numerator, int32_t denominatorCode);
