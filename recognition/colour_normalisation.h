// The palette-to-grey table of the picture loader: indexed-colour pictures of up to 8 bits a pixel are
// turned into packed grey levels (or, at one bit a pixel, into ink bits) one byte at a time.
#pragma once

#include <cstdint>

// One palette entry as the loader passes it: each component is the file's 8-bit value x 256.
struct PaletteEntry {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

// palette holds 2^bits entries. Answers the program's one 256-byte table that maps a byte of packed palette
// indices to the byte of packed grey levels (for one bit a pixel: 1 for a dark entry); null, after
// reporting "ER_normcol", for more than 8 bits a pixel. The next call rebuilds the same table.
const uint8_t* Image_NormaliseColours(const PaletteEntry* palette, int bits);
