// Line shapes of a stave: a start shape from the stave's geometry (a Bezier curve through its top line)
// or from the recognition engine's staff lines, then fitted column by column to the ink of the 1-bit page
// picture, with a second flag for staves whose fitted lines are doubtful.
#pragma once

#include <cstdint>

#include "documents/page_store/page_buffer.h"
#include "score/staves/stave_records.h"

// A line that leaves the ink for this many columns makes the stave doubtful; on a shown page that was
// marked when it was prepared, more are allowed.
constexpr int kWeakColumnLimit = 129;
constexpr int kWeakColumnLimitMarkedPage = 641;
constexpr uint32_t kPageFlagPrepared = 0x1000;

// Fills the stave's line shapes in the buffer; nothing while a stave group is being read. The recognition
// buffer samples from the engine unless fromGeometry is set.
void StaveLines_Sample(const StaveRecord& stave, int32_t index, PageBuffer* buffer, bool fromGeometry);
void StaveLines_SampleFromEngine(const StaveRecord& stave, int32_t index, PageBuffer* buffer);
