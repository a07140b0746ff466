// The page lists of the open score: one entry per score page tying it to a page of the page store and to
// its page data file. The score's page count and current page are those of the page start table
// (score/streams/page_start_table.h). Only the lists that the page store and the page data files use are
// here; the operations on whole score pages come with the score document.
#pragma once

#include <cstdint>

#include "score/streams/page_start_table.h"

struct ScorePageEntry {
    int16_t number;  // names the page's data files; 0xFFFF none
    int16_t value;   // resolution of the page's picture, dots per inch
    int32_t id;      // id of the page store record the page was read from
};

struct ScorePagesRecord {
    ScorePageEntry table[kMaxScorePages];
    int32_t pageIds[kMaxScorePages];  // the page store id linked to the score page; -1 none
    int32_t dataIds[kMaxScorePages];  // the data id last written into the page's data file; -1 none
    uint8_t pageLinked;               // the current score page has a stored picture that can be shown
    int32_t pageWidth;                // the score's page size, tenths of a millimetre
    int32_t pageHeight;
};
extern ScorePagesRecord ScorePages;
