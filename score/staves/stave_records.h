// The stave record of a page's stave table and its geometry: where a line or a staff position lies at a
// given x, the line spacing, and a stave's place in its system. Line offsets come from the line shapes
// kept in a page buffer (made by the line sampler) or, where none are kept, from the stave's ends.
#pragma once

#include <cstdint>
#include <cstdio>

#include "documents/page_store/page_buffer.h"

// One stave of a page (40 bytes on disc and in hand-overs, little-endian; int16 unless said).
struct StaveRecord {
    int16_t leftX;
    int16_t rightX;
    int16_t topY;     // top line at the left end
    int16_t bottomY;  // bottom line at the left end
    int16_t lines;
    int16_t valueB;  // line thickness in pixels
    int16_t valueA;
    int16_t system;
    int16_t indexInSystem;  // not stored with the page
    int16_t middleX;        // middle control point of the top line
    int16_t middleY;
    int16_t rightY;  // top line at the right end
    uint16_t kind;   // 0 ordinary, 1 tablature, 2 fewer than 4 lines
    // (2 bytes, not stored)
    double measuredSpacing;  // used when at least 1.0
    int16_t linkA;           // -1 when unset
    int16_t linkB;
};
constexpr int kStaveRecordSize = 40;

constexpr uint16_t kStaveOrdinary = 0;
constexpr uint16_t kStaveTablature = 1;
constexpr uint16_t kStaveFewLines = 2;

void StaveRecord_Encode(const StaveRecord& record, uint8_t out[kStaveRecordSize]);
StaveRecord StaveRecord_Decode(const uint8_t in[kStaveRecordSize]);
// Through the file layer; false when the stream ended or a write failed.
bool StaveRecord_Read(FILE* stream, StaveRecord* record);
bool StaveRecord_Write(FILE* stream, const StaveRecord& record);

// The page's form of the same values; the place in the system is not kept there and comes back as 0.
PageStaffRecord StaveRecord_ToPageStaff(const StaveRecord& record);
StaveRecord StaveRecord_FromPageStaff(const PageStaffRecord& record);

// Nearest integer, halves away from zero.
int32_t Round(double value);

// The sample of a stave's line shapes nearest to column x, for a stave from left to right; a stave
// without width reads its first sample.
int32_t Stave_ShapeColumn(int32_t left, int32_t right, int32_t x);
// The column that sample k of a stave's line shapes is taken at, for a stave from left to right.
int32_t Stave_SampleX(int32_t left, int32_t right, int32_t k);
// Offset of line `line` (0 the top line) from the stave's top y at x, in page pixels.
float Stave_LineY(const StaveRecord* staves, int32_t stave, int32_t line, int32_t x);
int32_t Stave_LineYRounded(const StaveRecord* staves, int32_t stave, int32_t line, int32_t x);
int32_t Stave_TopYAt(const StaveRecord* staves, int32_t stave, int32_t x);
// Distance between adjacent lines; a stave of kind 2 takes it from the other staves of the table.
double Stave_Gap(const StaveRecord* staves, int32_t count, int32_t stave);
int32_t Stave_GapRounded(const StaveRecord* staves, int32_t count, int32_t stave);
// y of a staff position in half spaces, 11 being the top line.
int32_t Stave_YOfStep(const StaveRecord* staves, int32_t count, int32_t stave, int32_t x, int32_t position);
// y of a staff position counted from 4 at the top line.
int32_t Stave_YOfQuarterStep(const StaveRecord* staves, int32_t count, int32_t stave, int32_t x,
                             int32_t position);
// Place of stave n within its system, from 0.
int32_t Stave_IndexInSystem(const StaveRecord* staves, int32_t count, int32_t n);
// y (absolute) of a line of a stave of the main page buffer at x.
int32_t PageStaff_LineY(const PageStaffRecord* record, int32_t stave, int32_t line, int32_t x);
int32_t PageStaff_TopYAt(const PageStaffRecord* record, int32_t stave, int32_t x);
