// The one recognition state shared by the recognition task, the main thread and the stages. Only what is
// in use so far is here.
#pragma once

#include <cstdint>

struct RecogStateRecord {
    // The handwritten flag of the page that the recognition task started last.
    uint8_t pageIsHandwritten = 0;
};

extern RecogStateRecord RecogState;
