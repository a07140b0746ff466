// Shared only between the score document's reader and writer (and their tests): the item conversions of
// the document format. Positions are stored at half resolution, items written for an older stream version
// lose what that version cannot hold, and documents of early versions get their old bits repaired on
// reading. Every routine works on one item in place and never changes its length.
#pragma once

#include <cstdint>
#include <vector>

// The text item head is 2 bytes in streams of versions 1 and 2, 3 bytes from version 3.
int ScoreDocItems_TextHeadSize(int version);

// Halves (writing) or doubles (reading) the position fields of a text item of length bytes; doubling
// saturates at the field's largest magnitude and keeps flag and sign bits. Other kinds are left alone.
void ScoreDocItems_HalvePositions(uint8_t* item, int32_t length, int headSize);
void ScoreDocItems_DoublePositions(uint8_t* item, int32_t length, int headSize);

// The conversions of an item written for version `version` (below the current one).
void ScoreDocItems_ConvertForVersion(uint8_t* item, int32_t length, int version, int headSize);

// The repairs of an item read from a "Manscrpt" document of version 3 or below.
void ScoreDocItems_RepairOldItem(uint8_t* item, int32_t length);

// What a pass over a stream does to each item.
enum class ScoreDocPass { kWrite, kRead };
struct ScoreDocPassOptions {
    ScoreDocPass pass;
    int version;     // the version written or read
    int headSize;    // of the text items in the stream
    bool repairOld;  // reading only: apply the repairs of old documents
};
// Applies the pass to every item of the stream up to its end marker, under the current stream version's
// item lengths. False when an item runs past the end of the bytes (the items before it are converted).
bool ScoreDocItems_ConvertStream(std::vector<uint8_t>* stream, const ScoreDocPassOptions& options);

// The pages a stream gives: 1 plus each page break that is followed by more than the end of the stream,
// walking up to the end marker. An item running past the end ends the walk.
int32_t ScoreDocItems_PagesOfStream(const std::vector<uint8_t>& stream);
