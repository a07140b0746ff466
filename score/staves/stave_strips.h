// A stave's strip of the page picture for the recognition stages: the stave's rows with one stave height
// of margin, and the stave's line ink cleared from the recognition task's byte-per-pixel page copy so that
// the stages see the symbols without the lines that cross them.
#pragma once

#include <cstdint>

#include "score/staves/stave_records.h"

// A strip that cannot be allocated answers this; its text is shown as an error.
constexpr int32_t kStaveStripFailed = 0x10000;
constexpr const char* kErrStripMemory = "ER_mempi";

// Copies the stave's strip (one stave height of margin above and below) out of the 1-bit page picture
// (rowBytes a row, pageHeight rows) into the memory anchor strip (rows beyond the picture are blank),
// gives its row count, and clears the stave's line ink in the byte-per-pixel page copy (bytePageWidth
// bytes a row, pageHeight rows; may be null). Answers the page row of the strip's first row, or
// kStaveStripFailed after reporting kErrStripMemory.
int32_t StaveStrip_Cut(const uint8_t* pageRows, int32_t rowBytes, int32_t pageHeight, void** strip,
                       const StaveRecord* staves, int32_t count, int32_t stave, int32_t* rowCount,
                       uint8_t* bytePage, int32_t bytePageWidth);
