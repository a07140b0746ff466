// The records of the text pass: the character boxes found around the staves, the lines they are grouped
// into and the words the OCR kit reads from each line, with the fixed capacities of one page.
#pragma once

#include <cstdint>

constexpr int kMaxCharBoxes = 6000;
constexpr int kCharBoxBlockBytes = 48000;  // 6,000 boxes of 8 bytes, as the tracer writes them
constexpr int kMaxOcrLines = 300;
constexpr int kMaxOcrWords = 6000;
constexpr int kOcrWordUnits = 15;

// One traced ink shape; right and bottom exclusive.
struct CharBoxRecord {
    int32_t left = 0;
    int16_t right = 0;
    int16_t top = 0;
    int16_t bottom = 0;
    uint8_t density = 0;  // percent of ink
    uint8_t spare = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    int32_t CentreY() const { return (top + bottom) / 2; }
};

// One line of text: of boxes before the kit reads it, of the kit's words after.
struct OcrLineRecord {
    int16_t baseLine = -1;
    int16_t descenderLine = -1;
    int16_t upperTopLine = -1;
    int16_t lowerTopLine = -1;
    int16_t tolerance = 0;
    int16_t effectiveBase = 0;
    int16_t effectiveTop = 0;
    int16_t endIndex = 0;  // one past the line's last word or box
    int16_t height = 0;
    uint8_t underStave = 0;  // a row of lyrics under a stave
};

constexpr uint16_t kWordHas31 = 0x0001;
constexpr uint16_t kWordSpaceBefore = 0x0010;
constexpr uint16_t kWordBold = 0x0080;
constexpr uint16_t kWordItalic = 0x0100;
constexpr uint16_t kWordUnderline = 0x0200;
constexpr uint16_t kWordHoldsText = 0x0400;
constexpr uint16_t kWordStyleBits = kWordBold | kWordItalic | kWordUnderline;

struct OcrWordRecord {
    int16_t left = 0;
    int16_t right = 0;
    int16_t top = 0;
    int16_t bottom = 0;
    char16_t chars[kOcrWordUnits] = {};
    int16_t length = 0;
    uint8_t textType = 16;
    uint16_t flags = 0;

    // Holds text without the kit's character 31.
    bool PlainText() const { return (flags & (kWordHoldsText | kWordHas31)) == kWordHoldsText; }
};
