// The palette-to-grey table of the picture loader, rebuilt for every picture that has a palette.
#include "recognition/colour_normalisation.h"

#include "foundation/messages/messages.h"

namespace {

constexpr int kTableBytes = 256;
constexpr int kMaxIndexedBits = 8;

uint8_t greyTable[kTableBytes];

}  // namespace

const uint8_t* Image_NormaliseColours(const PaletteEntry* palette, int bits) {
    if (bits > kMaxIndexedBits) {
        Msgs_Report(0, "ER_normcol");
        return nullptr;
    }
    for (uint8_t& entry : greyTable) {
        entry = 0;
    }
    if (palette == nullptr || bits < 1) {
        return greyTable;
    }
    const uint32_t entries = 1u << bits;
    const uint32_t mask = entries - 1;
    const int slots = kMaxIndexedBits / bits;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t sum = uint32_t(palette[i].red) + palette[i].green + palette[i].blue;
        // The top bits of the mean component are the grey level of this depth.
        uint32_t grey = ((sum / 3) << bits) >> 16;
        // At one bit a pixel a dark entry is ink, which is a set bit.
        const uint32_t value = bits == 1 ? 1 - grey : grey;
        for (int b = 0; b < kTableBytes; ++b) {
            for (int k = 0; k < slots; ++k) {
                if (((uint32_t(b) >> (k * bits)) & mask) == i) {
                    greyTable[b] = uint8_t(greyTable[b] + (value << (k * bits)));
                }
            }
        }
    }
    return greyTable;
}
