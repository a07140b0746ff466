// Storage of the program's colour table and its palette; the drawing start-up fills it.
#include "view/colour_table.h"

RGBColour ColourTable[kColourTableSize];

namespace {

struct Rgb8 {
    uint8_t r, g, b;
};

// Entries 22, 23, 29 and 31 are never given a colour and stay black; 32 to 63 are the second group of
// the palette.
// clang-format off
constexpr Rgb8 kPalette[kColourTableSize] = {
    {255, 255, 255}, {216, 216, 216}, {170, 170, 170}, {153, 153, 153}, // 0 to 3
    {119, 119, 119}, {85, 85, 85},    {51, 51, 51},    {0, 0, 0},       // 4 to 7
    {0, 0, 80},      {238, 238, 0},   {34, 153, 34},   {221, 0, 0},     // 8 to 11
    {242, 229, 218}, {85, 136, 0},    {255, 187, 0},   {180, 170, 250}, // 12 to 15
    {221, 221, 221}, {255, 255, 255}, {153, 153, 153}, {232, 232, 232}, // 16 to 19
    {0, 0, 0},       {153, 153, 153}, {0, 0, 0},       {0, 0, 0},       // 20 to 23
    {255, 255, 187}, {0, 187, 255},   {255, 0, 255},   {224, 224, 239}, // 24 to 27
    {85, 85, 85},    {0, 0, 0},       {237, 237, 237}, {0, 0, 0},       // 28 to 31
    {255, 255, 255}, {192, 192, 192}, {160, 160, 160}, {160, 160, 160}, // 32 to 35
    {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {0, 0, 0},       // 36 to 39
    {0, 0, 128},     {255, 255, 0},   {0, 255, 0},     {255, 0, 0},     // 40 to 43
    {237, 229, 218}, {0, 128, 0},     {128, 128, 0},   {180, 170, 250}, // 44 to 47
    {128, 0, 0},     {219, 139, 119}, {120, 130, 200}, {122, 105, 249}, // 48 to 51
    {128, 128, 128}, {64, 64, 64},    {255, 160, 160}, {144, 0, 0},     // 52 to 55
    {60, 110, 255},  {51, 200, 0},    {255, 153, 0},   {255, 123, 219}, // 56 to 59
    {14, 14, 140},   {32, 113, 0},    {160, 96, 0},    {128, 0, 128},   // 60 to 63
};
// clang-format on

constexpr uint16_t kEightToSixteen = 257;

}  // namespace

void ColourTable_Fill() {
    for (int i = 0; i < kColourTableSize; ++i) {
        ColourTable[i] = RGBColour{static_cast<uint16_t>(kPalette[i].r * kEightToSixteen),
                                   static_cast<uint16_t>(kPalette[i].g * kEightToSixteen),
                                   static_cast<uint16_t>(kPalette[i].b * kEightToSixteen)};
    }
}
