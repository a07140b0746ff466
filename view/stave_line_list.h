// The stave lines shown on the current page, in drawing order, as the drawing pass lists them: the stave
// slot each line shows and the number of its system on the page. A count of 0 makes the next drawing pass
// rebuild the list.
#pragma once

#include <cstdint>

#include "documents/page_store/page_buffer.h"

constexpr int kStaveLineListCapacity = 998;

struct StaveLineListRecord {
    int32_t count;
    int32_t slots[kStaveLineListCapacity];
    int32_t systems[kStaveLineListCapacity];
    int32_t current;  // the line at the caret
};

extern StaveLineListRecord StaveLineList;

// True when line continues the line before it: both show staves of the same name, kind and line count.
bool Stave_SameAsPrevious(int32_t line, const PageBuffer* page);
