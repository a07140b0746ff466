// The recognition display: while it is on, the stages draw what they have just found over the page in the
// image window, so that a developer can watch a read. It is off unless something sets it (nothing in the
// program does); drawing goes to the port that the image window lends while it is open, under the
// display lock, and with no port nothing is drawn.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "view/drawing.h"

// The image window's drawing port. Coordinates are the window's, y counting upwards; a negative height
// reaches upwards from y. Colours are indexes of the program's colour table: the port selects them itself,
// as the pen colour belongs to the main task. The debug outlines of the searches come as a drawing port's
// outlines, in the colour the pen had.
class RecognitionDisplayPort : public DrawingPort {
public:
    virtual void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, int colour) = 0;
    virtual void FrameRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth,
                           int colour) = 0;
};

struct RecognitionDisplayState {
    bool on = false;
    // Where page pixel (0, 0) lands in the port, and the scale factors in percent.
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t scaleX = 100;
    int32_t scaleY = 100;
    int32_t penWidth = 1;
    RecognitionDisplayPort* port = nullptr;
    void* lock = nullptr;  // the display lock, made on first use
};
extern RecognitionDisplayState RecognitionDisplay;

constexpr int kDisplayFrameColour = 7;
constexpr int kDisplayHighlightColour = 11;

// Whether drawing would reach a port now.
bool RecognitionDisplay_Active();

// A page rectangle (x from left to right, rows from top to bottom) filled in one colour and, when frame is
// set, outlined in the frame colour; the caller holds the display lock.
void RecognitionDisplay_PageRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int fillColour,
                                 bool frame);

// The debug outline of a box a search looked at (left to right and top to bottom, both inclusive, in page
// pixels): outlined in the colour with Draw_FrameRect on the display's port, placed by the display's origin
// and scale, under the display lock. The pen and the current port are given back after; the search's
// results never depend on it.
void RecognitionDisplay_OutlinePageBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int colour);

// The symbols [first, end) of the stave: each filled in colour 7 + code mod 9 from the y of its top
// position down by its height in positions, framed in colour 7.
void RecognitionDisplay_DrawSymbols(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                    const SymbolRecord* symbols, int32_t first, int32_t end);
// The symbols [first, end) of one code painted in one colour, without a frame.
void RecognitionDisplay_PaintSymbols(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                     const SymbolRecord* symbols, int32_t first, int32_t end, uint16_t code,
                                     int colour);

// Holds the display lock (waiting for ever) for a block of drawing.
class RecognitionDisplayLock {
public:
    RecognitionDisplayLock();
    ~RecognitionDisplayLock();
    RecognitionDisplayLock(const RecognitionDisplayLock&) = delete;
    RecognitionDisplayLock& operator=(const RecognitionDisplayLock&) = delete;

private:
    bool held_ = false;
};
