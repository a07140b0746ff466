// The cells of the text line being read: the smallest pieces from which characters are assembled, left to
// right, with the strength of the cut and the white gap before each. The cut finder splits the line's
// vertical ink runs at thin joints, labels the connected pieces, cleans them up (specks joined to their
// neighbour, narrow slivers merged) and orders them.
#pragma once

#include <cstdint>

#include "engine/engine_array.h"

struct CutCell {
    int32_t label;
    int32_t firstRun, endRun;  // runs of the line picture that hold the cell (end exclusive)
    int32_t top, bottom;       // bottom exclusive
    int32_t left, right;       // right exclusive
    int32_t linkCount;         // -1 once merged into another cell
    int32_t linkBase;
    int32_t cutCost;     // strength of the cuts at the boundary before the cell
    int32_t gapMeasure;  // white gap before the cell (0 where the boundary was a cut)
};

// One vertical run of ink of the line picture: rows top to end - 1 of column x. The cut finder fills the
// label of the cell that holds it (0 for none) and sets cut when the run was cut from the column before.
struct TextRun {
    int32_t x;
    int32_t top;
    int32_t end;
    int32_t label;
    uint8_t cut;
};

// What the cut finder learnt about the line.
struct CutSummary {
    int32_t cells;          // N
    int32_t ink;            // I: black pixels
    int32_t inkedColumns2;  // D: twice the number of inked columns
    int32_t size;           // H: the character size
};

// Cuts the line whose runs (sorted by column, then top) fill a picture of width x height; fills the
// reader's column values (width entries: ink plus extent of each column) and the cell table, at most
// maxCells cells. A width of 0 is a fatal stop; a line without ink has no cells.
CutSummary Findcuts_Run(TextRun* runs, int32_t runCount, int32_t width, int32_t height, int32_t* columns,
                        int32_t maxCells);
// Frees the finder's own arrays and clears the summary; the cell table stays.
void Findcuts_Free();
// Frees the cell table as well (the end of the page's reading).
void Findcuts_FreeAll();
CutSummary Findcuts_Summary();
// Raises the cut cost of every boundary whose lowest column value between the two cells lies above half
// the mean column value m: ((lowest - m / 2) x 5120 / m + cut cost) / 2.
void Findcuts_GapInk(const int32_t* columns, int32_t width);

// The line's cell table; its accessor tests every index.
EngineArray<CutCell>& Findcuts_Cells();
