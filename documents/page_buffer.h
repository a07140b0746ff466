// The in-memory data of one page: its stave lines with their sampled line shapes, the 1-bit page picture,
// the score page's stream slots and stave names. Two buffers exist: the main one for the page shown and
// edited, and the recognition run's one for the page being read. Only the fields the score model reads
// are here; the page data file that fills them belongs beside this header.
#pragma once

#include <cstdint>

#include "score/stream_tables.h"

constexpr int kPageMaxStaves = 64;
constexpr int kLineShapeLines = 6;
constexpr int kLineShapeColumns = 1024;
constexpr int kStaveNameUnits = 128;

// One stave line of a page (36 bytes on disc, little-endian int16 unless said).
struct PageStaffRecord {
    int16_t leftX;
    int16_t topY;
    int16_t rightX;
    int16_t bottomY;
    int16_t valueA;
    int16_t system;
    int16_t lines;
    int16_t valueB;  // line thickness in pixels
    int16_t middleX;
    int16_t middleY;
    int16_t rightY;
    int16_t kind;  // 0 ordinary, 1 tablature, 2 fewer than 4 lines
    // Kept and stored unchanged: the measured line spacing of the stave record, a float64 in these bytes
    // in little-endian order.
    uint8_t extra[8];
    int16_t linkA;
    int16_t linkB;
};
constexpr int kPageStaffRecordSize = 36;

void PageStaffRecord_Encode(const PageStaffRecord& record, uint8_t out[kPageStaffRecordSize]);
PageStaffRecord PageStaffRecord_Decode(const uint8_t in[kPageStaffRecordSize]);

// The page picture as the sprite lookup gives it: 1 bit a pixel, bit k of byte b is pixel 8b + k, 1 ink.
// rows is null when the page has no picture; a row is rowBytes long and holds at least width pixels.
struct PagePicture {
    const uint8_t* rows;
    int32_t rowBytes;
    int32_t width;
    int32_t height;
};

struct PageBuffer {
    int32_t resolution;  // dots per inch
    PagePicture picture;

    int32_t staveCount;  // 0 to 64
    PageStaffRecord staves[kPageMaxStaves];
    uint8_t sampled[kPageMaxStaves];  // the stave's line shapes are made
    uint8_t second[kPageMaxStaves];   // the stave's fitted lines are doubtful
    // Per stave and line, for each column across the stave, the line's y offset from the stave's top y.
    int16_t lineShapes[kPageMaxStaves][kLineShapeLines][kLineShapeColumns];

    // The score page: its stream table, the number of stream slots in use (slot 0 the page texts, 1 to
    // streamCount - 1 the staves), and per slot the stave's name (0-terminated within 128 units), its
    // number of lines and its tablature flag.
    StreamTable* streams;
    int32_t streamCount;
    char16_t staveNames[kStreamTableEntries][kStaveNameUnits];
    int32_t staveLineCounts[kStreamTableEntries];
    int16_t tablatureFlags[kStreamTableEntries];
};

extern PageBuffer MainPageBuffer;
extern PageBuffer RecogPageBuffer;
