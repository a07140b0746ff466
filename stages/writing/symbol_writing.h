// Symbols other than notes as score items: clefs, keys, time signatures (stacked digits and the two signs),
// bar lines with the bar's bookkeeping, and rests with their attachments and texts.
#pragma once

#include <cstdint>

#include "stages/writing/group_writer.h"

// Writes symbol `index` into the stream being written and marks it written (also when it makes no item).
// False when the stream could not grow.
bool WriteSymbol(GroupWriter& w, int32_t index);

// The candidate combination over the bar [bar start, stream length) of the stream being written; open
// spans of the bar are found again afterwards, since the rewrite may move them.
void Writer_CombineBar(GroupWriter& w);

// The denominator code of a denominator: 7 - log2 x, truncated toward zero.
int Log2Level(int32_t x);
