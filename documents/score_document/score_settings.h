// The open score's per-stave settings and size values that no other table holds: the three stave values
// and the small-stave flag of each stream slot, the global tablature option, and the stave size and second
// size values. The score document stores them; the stave lines, tablature flags and names of the slots
// live in the main page buffer, the hidden flags with the score view's services.
#pragma once

#include <cstdint>

#include "score/streams/stream_tables.h"

constexpr int kStaveValues = 3;
// A new document's second size value; nothing reads it.
constexpr int32_t kNewDocumentSecondSize = 1;

struct ScoreSettingsRecord {
    // Per stream slot: three 5-bit values that only pass through documents (moved with their stave, 0 for
    // a new one), and the small-stave drawing flag.
    uint8_t staveValues[kStreamTableEntries][kStaveValues];
    uint8_t smallStave[kStreamTableEntries];
    // Tablature staves are drawn with their tablature features while this is set.
    uint8_t tablatureOption;
    // The value the score view divides 24, 48 and 120 by for its metrics; set by whoever builds the score.
    int32_t staveSize;
    int32_t secondSize;
};
extern ScoreSettingsRecord ScoreSettings;
