// Looking at a page picture as a whole and putting it upright: the grey-level histogram, the test for a
// negative picture and its inversion, the test whether the page lies on its side, and the turns by 90
// and 180 degrees. The histogram, inversion and side test read LoadedImage; the turns work on the shown
// page's sprite (and its grey copy); widths, heights and the resolution are those of ShownPageImage.
#pragma once

#include <cstdint>

// Fills table[0 .. levels - 1] with the share of sampled pixels (one in sixteen) at each level.
void Image_Histogram(double* table, int levels);
// Inverts LoadedImage in place when the histogram says it is a negative, then recomputes the table.
void Image_InvertIfNegative(double* table, int levels);
// True when the picture in the anchor's area lies on its side: its long dark runs go down the columns
// rather than across the rows. threshold is the level below which a grey pixel is dark; coarse looks at
// windows of several pixels.
bool Image_IsOnSide(void* const* anchor, int levels, int threshold, bool coarse);
// Turns the page sprite anticlockwise when it lies on its side; true when it was turned.
bool Image_TurnIfOnSide();
// Turns the page sprite (and the grey copy) by 90 degrees, clockwise when clockwise is non-zero.
void Image_Rotate90(uint8_t clockwise);
// Turns the page sprite (and the grey copy) by 180 degrees in place.
void Image_Turn180();
uint8_t Byte_ReverseBits(uint8_t byte);

// A two-peak threshold between the dark and the light peak of a histogram; low and high get the levels
// where the histogram's dark and light ends begin. keepLightPeak keeps the light peak of an earlier call.
int Image_CalcThreshold(const double* table, int levels, bool showProgress, bool keepLightPeak, int* low,
                        int* high);
// Histograms of a 256-level LoadedImage that count a dark stretch only when light follows it closely, so
// that large dark areas count as paper. The second looks at coarser windows.
void Image_HistogramPrePass(double* table, int levels);
void Image_HistogramPrePass2(double* table, int levels);
// Widens a 16-level LoadedImage to 8 bits a pixel (value x 17); other depths stay as they are. False when
// the new area cannot be had ("ER_mempi"; LoadedImage unchanged).
bool Image_Resample(int levels);
