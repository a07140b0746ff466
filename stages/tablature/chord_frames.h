// Guitar chord frames: the small grids of five fret lines and six strings printed above a stave. Each one
// found is read (dots, crosses, base fret), what earlier stages made of its ink is cleared away, it is
// named from the chord symbol above it and tied by a mark to the nearest note or rest.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

constexpr int16_t kChordFrameMark = 176;
// Bytes of ChordFrameRecord::strings.
constexpr uint8_t kStringCrossed = 7;

// Always true. group: the group's first stave.
bool RecogniseGuitarFrames(const BitPage& image, const StaveRecord* staves, int32_t staveCount,
                           NoteRecord* notes, int32_t* noteCount, SymbolRecord* symbols, int32_t* symbolCount,
                           TextItem* textItems, const int32_t* textItemCount, TextLine* textLines,
                           const int32_t* textLineCount, ArcRecord* arcs, const int32_t* arcCount,
                           LineRecord* lines, const int32_t* lineCount, ChordFrameRecord* frames,
                           int32_t* frameCount, int32_t group);

// Reads the grid in the frame's box into baseFret and strings; false when the box holds no grid.
bool ReadChordFrame(const BitPage& image, ChordFrameRecord* frame);

// box: left, right, top, bottom with right and bottom one past the figure.
bool IsCrossMark(const BitPage& image, const int32_t* box);

// Share of set pixels in the columns x .. x + width - 1 of rows y .. y + height - 1; 0 for an empty box.
float InkDensity(const BitPage& image, int32_t x, int32_t y, int32_t width, int32_t height);
