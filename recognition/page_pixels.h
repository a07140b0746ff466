// Shared only between the page preparation sources: the plain description of a picture's pixels that
// every step works on, the sprite-area helpers that make and replace the page's areas, and the progress
// lines of the steps. A picture's geometry always comes from its own sprite header, so no step reads past
// the rows it was given.
#pragma once

#include <cstdint>
#include <functional>

#include "recognition/page_image_holder.h"

// Pixels of one picture: one bit (8 to a byte, leftmost in bit 0, set = ink), four bits (two to a byte,
// leftmost in the high nibble) or eight bits (0 black, 255 white) a pixel.
struct PixelPlane {
    uint8_t* rows = nullptr;
    int32_t stride = 0;  // bytes a row
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;  // 1, 4 or 8
    int32_t resolution = 0;

    uint8_t* Row(int32_t y) const { return rows + int64_t(y) * stride; }
    bool Bit(int32_t x, int32_t y) const { return (Row(y)[x >> 3] >> (x & 7)) & 1; }
    void SetBit(int32_t x, int32_t y) const { Row(y)[x >> 3] |= uint8_t(1u << (x & 7)); }
    void ClearBit(int32_t x, int32_t y) const { Row(y)[x >> 3] &= uint8_t(~(1u << (x & 7))); }
    // The pixel's grey level: 0 or 1 for one bit, 0..15 for four, 0..255 for eight.
    int Level(int32_t x, int32_t y) const {
        const uint8_t* row = Row(y);
        if (bits == 1) {
            return (row[x >> 3] >> (x & 7)) & 1;
        }
        if (bits == 4) {
            return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
        }
        return row[x];
    }
    // Writes a four- or eight-bit pixel's grey level.
    void SetLevel(int32_t x, int32_t y, int level) const {
        uint8_t* row = Row(y);
        if (bits == 8) {
            row[x] = uint8_t(level);
        } else if (x & 1) {
            row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (level & 0x0F));
        } else {
            row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | ((level & 0x0F) << 4));
        }
    }
    // Dark: a set bit at one bit a pixel, a level below threshold otherwise.
    bool Dark(int32_t x, int32_t y, int threshold) const {
        return bits == 1 ? Bit(x, y) : Level(x, y) < threshold;
    }
};

// The bits a pixel of the grey levels the preparation steps are given (2, 16, 256), 0 for any other.
int32_t BitsOfLevels(int levels);
// The grey levels of a sprite mode (2, 16, 256), 0 for the colour modes and any other.
int LevelsOfMode(int32_t mode);

// The pixels of the first sprite of the area held by anchor, with the given resolution; false (and an empty
// plane) when the anchor holds no area or the area no sprite of a grey or one-bit mode.
bool Plane_OfArea(void* const* anchor, int32_t resolution, PixelPlane* plane);
// The pixels of the holder's page sprite, or of its grey copy.
bool Plane_OfPage(const PageImageHolder& holder, PixelPlane* plane);
bool Plane_OfGreyCopy(const PageImageHolder& holder, PixelPlane* plane);

// Rows that a caller hands over, described by the shown page's width, height and resolution (an empty
// plane when the rows are too short for that width).
PixelPlane Plane_OfRows(const uint8_t* rows, int32_t stride, int32_t bits);

// The grey that a grey copy stores for a pixel of level v: ink comes out light and paper dark, each
// side of the threshold stretched over 128 levels.
uint8_t GreyCopyLevel(int v, int threshold, int black, int white);

// Allocates blockBytes into anchor (which must be empty) for one sprite of that size and mode, reporting
// key when the block cannot be had; the area's size word becomes sizeWord and Sprite_Create makes the
// sprite under name, cleared to 0. False, with the anchor empty, on any failure.
bool Area_Create(void** anchor, int64_t blockBytes, int64_t sizeWord, const char* key, const char* name,
                 int32_t width, int32_t height, int32_t mode);
// Fills every row byte of the area's sprite with value (a grey copy starts white).
void Area_Fill(void* const* anchor, uint8_t value);
// Frees what old held and moves the new area into it.
void Area_Replace(void** old, void** fresh);
// Puts a new one-bit picture of width by height in place of the shown page's one-bit picture: draw gets
// the old picture and the new one, cleared, to fill from it. False when the new picture cannot be had
// ("ER_mempi"), the page left as it was.
bool Image_ReplacePage(int32_t width, int32_t height,
                       const std::function<void(const PixelPlane& old, const PixelPlane& fresh)>& draw);

// The step's text in the progress window, with the page file on the second line.
void Prep_ShowStep(const char* key);
// Moves the progress bar to value (0 to 100).
void Prep_Bar(int value);

// The cores that the holder's routines and their copies on a GreyImageView share. Each reads the plane
// at its own depth and does nothing (an empty table, a false answer) when levels does not match it.
template <typename Share>
void Pixels_Histogram(const PixelPlane& plane, Share* table, int levels);
bool Pixels_IsOnSide(const PixelPlane& plane, int levels, int threshold, bool coarse);
// The side test's answer, and whether the runs make the page plainly upright: on a page skewed by a few
// degrees the stave lines break into steps shorter than the runs the test counts, and its answer is no
// more than a guess. Plainly upright when, in the first pass, the runs across add up to at least
// kSideDecisiveLines lines the width of the page and their total is at least twice the one down.
inline constexpr int64_t kSideDecisiveLines = 4;
struct SideTest {
    bool onSide = false;
    bool plainlyUpright = false;
};
SideTest Pixels_SideTest(const PixelPlane& plane, int levels, int threshold, bool coarse);
// The side test's two totals for the window [left, right) x [top, bottom): the lengths of the dark runs
// of at least minimum windows of f pixels across every fourth row and down every fourth column, a window
// being dark when a pixel of it or of the lines beside it is (below threshold when grey).
struct SideRuns {
    uint32_t across = 0;
    uint32_t down = 0;
};
SideRuns Pixels_CountSideRuns(const PixelPlane& plane, const LongRect& window, int32_t f, int32_t minimum,
                              int threshold);
// The remembered light peak of one threshold calculator, and whether its search follows the view copy's
// rules (dark end searched up to levels / 4 - 1, light end down to level 1, an early answer when the ends
// cross).
struct ThresholdSearch {
    int lightPeak = 0;
    bool lightPeakSet = false;
    bool viewRules = false;
};
template <typename Share>
int Pixels_CalcThreshold(ThresholdSearch* search, const Share* table, int levels, bool showProgress,
                         bool keepLightPeak, int* low, int* high);
template <typename Share>
void Pixels_HistogramPrePass(const PixelPlane& plane, ThresholdSearch* search, Share* table, int levels,
                             bool second);

// The skew search on a plane (levels 2 reads bits, other levels grey bytes).
double Pixels_SkewLineSum(const PixelPlane& plane, double cosine, double sine, int32_t u, bool* end,
                          int32_t t0, bool steep, int levels);
double Pixels_SkewScore(const PixelPlane& plane, double cosine, double sine, int32_t t0, int32_t u0,
                        bool steep, int levels);
// cache holds kSkewCacheSlots scores (-1.0 where none is known yet).
constexpr int kSkewCacheSlots = 7296;
double Pixels_SkewBestAngle(const PixelPlane& plane, double centre, double halfRange, double step,
                            double* cache, int levels);

// Content bounds and the border of a one-bit plane.
bool Pixels_FindBounds(const PixelPlane& plane, LongRect* rect);
// The clean-up passes of Image_CleanUp on a one-bit plane of 100 dots per inch or more. They pass over
// bytes that are all white or all black eight at a time and pass over pixels no square can hold;
// everyByte looks at each byte in turn and tries every square, which must change the same pixels.
void Pixels_CleanUp(const PixelPlane& plane, bool everyByte);
void Pixels_ClearBorder(const PixelPlane& plane);
