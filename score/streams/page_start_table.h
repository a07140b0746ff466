// Where each page of the open score begins in each stream: one row of offsets per page, found by walking
// the streams to their page-break items. Editing keeps the rows of later pages in step.
#pragma once

#include <cstdint>

#include "score/streams/stream_tables.h"

constexpr int kMaxScorePages = 400;
constexpr int kPageStartColumns = 67;
// More page breaks in a stream than the table has rows.
constexpr const char* kErrTooManyPages = "ER_pgovld";

struct PageStartTableRecord {
    int32_t pageCount;
    // rows[p][s]: the offset at which page p + 1 begins in stream slot s; row 0 is all zeros.
    int32_t rows[kMaxScorePages][kPageStartColumns];
    int32_t currentPage;
};

extern PageStartTableRecord PageStartTable;

// Rebuilds the table from ScoreStreamTable. False, after reporting "ER_pgovld", when a stream holds a
// 400th page break; the slots not yet reached keep their old columns.
bool ScorePages_Index();
// Rebuilds the column of one stream slot; neither the page count nor the row limit changes (a break
// beyond the last row is not recorded).
void PageStartTable_IndexStave(int slot);
