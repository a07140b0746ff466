// Adding a notehead to a chord item being prepared in an item buffer. The head count is five bits of the
// chord's first byte, so a chord holds at most 31 noteheads; one more is refused rather than wrapped into
// a chord of none (which a store would take as a deletion).
#pragma once

#include <cstdint>

#include "score/streams/score_items.h"

constexpr int kChordMaxHeads = 31;
// The chord already holds 31 noteheads.
constexpr const char* kErrChordFull = "ER_chordfull";

// Appends the head byte to the chord item (whose buffer holds room for 31 heads) and counts it in the
// chord's first byte. False, after reporting kErrChordFull and with the chord unchanged, when it is full;
// false without a report when the item is not a chord.
bool ChordItem_AddHead(ScoreItem* chord, uint8_t head);
