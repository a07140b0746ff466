// The in-memory data of one page: its stave lines with their sampled line shapes, the rectangles of its
// drawn items, its size and origin, its pictures, and the score page's stream slots and stave names. Two
// buffers exist: the main one for the page shown and edited, and the recognition run's one for the page
// being read. The page data file that fills and keeps them is page_data_files.h.
#pragma once

#include <cstdint>

#include "score/streams/stream_tables.h"
#include "view/long_rect.h"

constexpr int kPageMaxStaves = 64;
constexpr int kLineShapeLines = 6;
constexpr int kLineShapeColumns = 1024;
constexpr int kStaveNameUnits = 128;
// The item tables have room for the layout table's 4,112 entries; a page data file fills at most 4,096.
constexpr int kPageItemEntries = 4112;
constexpr int kPageItemsLoaded = 4096;
constexpr int kPictureNameBytes = 12;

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
    int16_t linkA;  // -1 when unset
    int16_t linkB;
};
constexpr int kPageStaffRecordSize = 36;

void PageStaffRecord_Encode(const PageStaffRecord& record, uint8_t out[kPageStaffRecordSize]);
PageStaffRecord PageStaffRecord_Decode(const uint8_t in[kPageStaffRecordSize]);

// The score page's stave line table, as the page's data file holds it (without the origin). The working
// stave line table, the same records with the page's origin applied, is the main page buffer's staves.
struct StaffLineTable {
    int32_t count;  // 0 to 64
    PageStaffRecord records[kPageMaxStaves];
};
extern StaffLineTable ScorePageStaffTable;

// The page picture as the sprite lookup gives it: 1 bit a pixel, bit k of byte b is pixel 8b + k, 1 ink.
// rows is null when the page has no picture; a row is rowBytes long and holds at least width pixels.
struct PagePicture {
    const uint8_t* rows;
    int32_t rowBytes;
    int32_t width;
    int32_t height;
};

// Where a drawn item lies on the page picture, in page pixels; a left below 0: no place on the picture.
struct PageItemRect {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

// Width and height in pixels and the sprite mode of the page picture.
struct PagePictureInfo {
    int32_t width;
    int32_t height;
    int32_t mode;
};

struct PageBuffer {
    int32_t resolution;  // dots per inch
    PagePicture picture;
    // The page sprite's name ("NoScan" for a score page with no stored picture) and its information.
    char pictureName[kPictureNameBytes];
    PagePictureInfo pictureInfo;
    // Where the page's content lies on its picture, found when a stored page is loaded (-1 in an edge
    // that was not found).
    LongRect contentBounds;

    // The page store index of the page the buffer holds: the shown page for the main buffer, the page
    // being read for the recognition buffer; -1 when none.
    int32_t storeIndex;
    // The score page (from 1) whose data a buffer other than the main one holds; 0 when none.
    int32_t scorePage;

    // Per layout item: its rectangle on the page picture and one value kept beside it.
    int16_t itemCount;
    PageItemRect itemRects[kPageItemEntries];
    float itemValues[kPageItemEntries];

    int32_t pageWidth;  // tenths of a millimetre
    int32_t pageHeight;
    int32_t originX;  // offset of the page's content on the picture, page pixels
    int32_t originY;

    // The page's stave lines with the origin applied (for the main buffer: the working stave line table).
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

// Points the main buffer's picture at the 1-bit page sprite area (PageSpriteArea), or clears it when the
// area holds no 1-bit sprite. Called whenever the page sprite area is replaced.
void PageBuffer_AttachPicture(PageBuffer* buffer, void* const* spriteArea);
