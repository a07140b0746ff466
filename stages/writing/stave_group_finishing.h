// The last stage of a stave group: its recognised records become score items of the recognition streams,
// stave by stave and left to right, each with its rectangle on the page image; every stream then closes
// the group with an end-of-bar byte so that the streams stay aligned system for system.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"

struct StaveGroupContext;

// Writes the group whose first stave is `first` of the page's staveCount staves. noWidening: chord
// rectangles are not widened by their attachments (the handwriting transcription). False when stream
// memory was not available (the reservation has shown "MGS_memtask"); the streams keep what was written.
bool FinishStaveGroup(PageArrays* arrays, const StaveRecord* staves, int32_t first, int32_t staveCount,
                      bool noWidening);

// The stave-group pipeline's form.
bool FinishStaveGroup_Stage(StaveGroupContext* group);

// The time signature in force for a new group, read back from the open score's streams and the page's
// streams (numerator and denominator code, -1 when none).
void StaveGroup_TimeSignatureInForce(int32_t streamCount, int32_t* numerator, int32_t* denominatorCode);
