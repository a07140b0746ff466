// The streams a read writes into, emptied for tests that read or append pages: the recognised page's
// stream of each slot and the score's, as a fresh score has them.
#pragma once

#include "assembly/stave_group_lookups.h"
#include "score/streams/stream_tables.h"

inline void ClearReadStreams() {
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        RecogStream_Clear(slot);
        ScoreStream_Free(slot);
        ScoreStreamTable.used[slot] = 0;
    }
}
