// The vertical ink runs of a text-line picture, the form in which the cut finder and the span images
// read the line: sorted by column, then by top.
#pragma once

#include <cstdint>

#include "engine/engine_array.h"
#include "engine/text/character_cuts.h"

// Replaces the run table by the runs of the one-bit picture block.
void TextRead_ExtractRuns(const uint8_t* picture);
EngineArray<TextRun>& TextRead_Runs();
void TextRead_FreeRuns();
