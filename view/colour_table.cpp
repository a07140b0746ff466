// Storage of the program's colour table; the drawing start-up fills it.
#include "view/colour_table.h"

RGBColour ColourTable[kColourTableSize];
