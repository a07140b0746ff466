// The program's table of RGB colours, indexed from 0, that the pen routines select from. It stays black
// until the drawing start-up fills it with the palette.
#pragma once

#include <cstdint>

struct RGBColour {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

constexpr int kColourTableSize = 64;

extern RGBColour ColourTable[kColourTableSize];

// Fills the table with the palette as a screen of 16-bit or deeper colour shows it (each 8-bit value v
// stored as v × 257). The drawing start-up does this; tools that draw without it (the recognition's step
// dumps) call it themselves.
void ColourTable_Fill();
