// Taking a stave's lines out of the recognition task's working copies before the stages read them, so that
// symbols and words stand free of the lines. Pages read as handwritten music go to the handwritten
// method; on printed pages a line pixel goes where the column's ink there is no taller than the line.
#pragma once

#include <cstdint>

#include "score/staves/stave_records.h"

// Answers 0, or the handwritten method's answer (0x10000 when its memory failed, which ends the page).
// copy: one bit a pixel in rows of rowWordsMinus1 + 1 words; second: the grey copy, one byte a pixel in rows
// of secondRowWordsMinus1 + 1 words, or null.
int32_t Stave_EraseLines(const uint8_t* pixels, uint8_t* copy, uint8_t* second, int32_t rowWordsMinus1,
                         int32_t secondRowWordsMinus1, StaveRecord* staves, int32_t count, int32_t stave);
