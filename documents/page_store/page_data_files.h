// Page data files: the stave lines of a page (with their sampled line shapes) and, for score pages, the
// rectangles and values of its drawn items, its size and its origin, kept beside the page picture in the
// page store ("Dir....") or in the temporary working folders ("TDir...."). Readers check every count and
// length against the table it fills and against the file's length.
#pragma once

#include <cstdint>

#include "documents/page_store/page_buffer.h"

// Format codes of the file head (stave count + 256 x code).
constexpr int kPageDataCodeEmpty = 1;  // the 12-byte empty file
constexpr int kPageDataCodeStaves = 6;
constexpr int kPageDataCodeItems = 7;
// A volume with this many free bytes or fewer is reported as nearly full before a code-7 write.
constexpr uint32_t kLowDiscSpace = 0x3FFFFF;

// "Dir"/"TDir" + HexName(number / 32) + "/Data" + HexName(number), in the documents folder.
void PageDataPath(char16_t* out, int32_t number, bool working);

// Code 6: the buffer's staves (the main buffer when null) and no items, for the shown page (main buffer)
// or the buffer's storeIndex page. Answers false, after a report by message key, when the file could
// not be written whole; an earlier file is then left as it was.
bool WriteEmptyPageData(bool toWorking, PageBuffer* buffer);
// Code 7: the current score page (main buffer) or the buffer's scorePage. Answers the data id written,
// or -1 when nothing was written.
int32_t WritePageData(bool newDataId, bool toWorking, PageBuffer* buffer);
// Reads a page's data file into the buffer (main buffer when null): by store index (the page store
// record index, or the shown page when index is null) or by the current score page. Answers 1 when a
// file was read, 0 when none was (no page, no file, or a damaged file reported by message key).
int32_t LoadPageData(bool byStoreIndex, bool keepScoreTable, PageBuffer* buffer, int32_t* index);
// Reads only the staves and origin of a page store page (the shown page when index is null) into the
// buffer; a missing or damaged file gives 0 staves.
void ReadPageDataFile(PageBuffer* buffer, int32_t* index);
// Copies the score page's stave line table into the working one, moved by the origin unless clearOrigin.
void ResetStaffTable(bool clearOrigin);
// Finds the staves of the shown page's picture and writes its page data.
void FindStavesOfShownPage(bool report);
