// The bar lines the engine reads where a head it does not read stands with its stem: the second line of a
// double bar line that is a stem just after a bar line or just before one, and a single bar line that is a
// stem across the stave.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"

// The engine reads no fa, nor an outline head of another shape (HeadOfAnotherShape), so the stem and upright
// side of one standing by a bar line (a stem down just after it, a stem up just before it) read to it as the
// second line of a double bar line, and the head then lies under that symbol. Each double bar line (kind 54)
// whose right end is the left side of a live fa or outline head (kHeadOutline), or whose left end its right
// side, on the same stave, becomes the single bar line (kind 48) of its other end, 5 pixels wide.
void Shapes_SplitDoubleBarsAtStems(const NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                                   int32_t symbolCount);

// The stem of such a head (a fa's or an outline head's) down from its left end or up from its right one,
// across the stave, reads to the engine as a bar line too, the head again under it: a single bar line
// (kind 48) that lies on it, within a third of a gap of the head's end, goes; but not by a head that lies a
// third of its width or more in a clef, a key or a time signature the engine read (kinds under 48), whose
// paper a bar line just before it closes as an outline's.
void Shapes_DropBarLinesAtStems(const NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                                int32_t* symbolCount);
