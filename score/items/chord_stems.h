// The stem-direction rule that editing re-runs after every change to a chord: a beam group, or a lone
// chord, whose noteheads lie on average below the middle line gets its stems up, else down, unless the
// bar holds more than one voice.
#pragma once

#include <cstdint>

#include "score/streams/score_items.h"

// Applies the stem rule to the chord at position (an item offset in the stream). Changes stem bits and
// tie curve bits in place and never fails: anything that is not a chord of a half note or shorter, and
// any part of a damaged stream, is left alone.
void ChordItem_Rearrange(ScoreStream stream, int32_t used, int32_t position);
// Applies the stem rule to every chord of the stave's score stream from position on; nothing happens on
// a tablature stave (by the main page buffer's tablature flags).
void ScoreStream_FixChordsFrom(int stave, int32_t position);
