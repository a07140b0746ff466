// A C clef that neither the templates nor the engine read, told from its two bars. On a grey scan the
// blur can run the clef's bars and the left side of its two lobes into one another, so that its shape
// reads as nothing and the bars as bar lines; the stave would then take the clef a first system takes for
// one not read, and every note of the system would read a seventh out. The bars stay plain: a thick one
// and a thin one beside it, each as tall as four spaces and centred on the clef's line, with the lobes'
// ink to their right in every space they cover.
#pragma once

#include <cstdint>

#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

struct BarsClef {
    uint16_t kind = 0;  // a C clef's record kind (tenor 4, alto 5, mezzo-soprano 6); 0 for none found
    int32_t left = 0;   // the thick bar's first column
    int16_t topCode = 0;
    int16_t bottomCode = 0;
};

// The C clef of five-line stave `stave` whose thick bar starts in columns [from, to], or kind 0.
BarsClef CClef_FromBars(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t stave,
                        int32_t from, int32_t to);
