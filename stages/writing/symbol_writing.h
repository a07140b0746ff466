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

// The clef kind that a clef's place on a five-line stave names, from its top and bottom position codes:
// the templates of a clef sign match on every line, so C clefs take their line from their middle (the
// C on the top line reads as the F clef on the middle line, which spells every note the same), F clefs
// below the usual place are on the middle line, and G clefs one line low are on the bottom line (the
// smaller clef of a change sits a line lower in its box). Other kinds are returned as they are.
int32_t ClefKindForPlace(int32_t kind, int32_t topCode, int32_t bottomCode, bool change);
