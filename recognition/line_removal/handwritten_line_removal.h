// Removing a stave's lines from the recognition task's working copy of the page when the run reads
// handwritten music: the pixels of strokes that cross or leave a line stay, bare line goes. Pages the
// user marked handwritten are followed line by line in stretches of clean line; other pages go through a
// pixel map of the whole page and a clean-up walk. Pixels: 1 is ink, the leftmost pixel of a byte in
// bit 0, rows of (rowWords + 1) x 4 bytes; the page's size and resolution are those of the recognition
// page buffer, whose line shapes give the stave's line rows.
#pragma once

#include <cstdint>

struct StaveRecord;

// The answer when no memory could be had for the band (or the method's own working memory); nothing
// was changed.
constexpr int32_t kLineRemovalNoMemory = 0x10000;
constexpr const char* kErrLineRemovalMemory = "ER_mempi";

// The entry: the marked-page method on a page marked handwritten, else the pixel map and the clean-up
// walk. bandAnchor null: the working copy is worked on whole and *rowsOut gets the page height (answer
// 0); otherwise a band of the page round the stave is made in *bandAnchor, worked on instead, and its
// first page row answered with its row count in *rowsOut.
int32_t Stave_EraseLinesHandwritten(const uint8_t* pagePixels, uint8_t* workingCopy, int32_t rowWords,
                                    void** bandAnchor, const StaveRecord* staves, int32_t count,
                                    int32_t stave, int32_t* rowsOut);
int32_t Stave_EraseLinesMarked(const uint8_t* pagePixels, uint8_t* workingCopy, int32_t rowWords,
                               void** bandAnchor, const StaveRecord* staves, int32_t count, int32_t stave,
                               int32_t* rowsOut);
int32_t Stave_EraseLinesPixelMap(const uint8_t* pagePixels, uint8_t* workingCopy, int32_t rowWords,
                                 void** bandAnchor, const StaveRecord* staves, int32_t count, int32_t stave,
                                 int32_t* rowsOut);

struct StaveStripRequest;

// The recognition run's own stave strip routine in its handwritten-music mode (the stave strip hook):
// the strip is the band round the stave, cut from a one-bit working copy of the page from which the
// handwritten methods above removed the stave's lines; the line pixels they removed are cleared in the
// byte-per-pixel page as well. Answers the band's first page row, or 0x10000 (after "ER_mempi") when no
// memory could be had, with nothing changed.
int32_t Stave_CutStripHandwritten(const StaveStripRequest& request);
