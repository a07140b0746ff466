// What the layout, caret, tidying and undo code of the score model asks of the score view and the
// application shell: the view's drawing scale, last click, hidden staves and flags, and the window
// operations it calls. Those subsystems set these as they arrive; left as they start, each hook does
// nothing (or what its comment says), so the score model also runs without windows.
#pragma once

#include <cstdint>

#include "score/streams/stream_tables.h"
#include "view/long_rect.h"

// The last click: its place in page pixels and in the score window.
struct ClickPositionRecord {
    int32_t pageX = 0;
    int32_t pageY = 0;
    int32_t windowX = 0;
    int32_t windowY = 0;
};

struct ScoreViewServiceState {
    // The score window's scale in percent: drawing units per page pixel x 100.
    double DrawingScale = 100.0;
    ClickPositionRecord ClickPosition;
    // Non-zero for a stream slot whose stave is not shown; the caret never lands on its items.
    int16_t StaveHidden[kStreamTableEntries] = {};
    // Set when a page is shown anew or changed in place: its next drawing runs the tidying pass.
    uint8_t PageTidyFlag = 0;
    // Set while the page drawer measures: its drawing calls add layout entries instead of drawing.
    uint8_t MeasuringMode = 0;
    // The score view's two scale factors in percent, set when a score page's data is loaded.
    double scaleFactorX = 100.0;
    double scaleFactorY = 100.0;
    // The page-image view's integer scales (page pixels to view pixels).
    int32_t imageViewScaleX = 1;
    int32_t imageViewScaleY = 1;
    // The scroll value that Zoom_Set also resets, and the score window's cached layout value.
    int32_t scrollValue = 0;
    int32_t cachedLayout = 0;
    // The score window's zoom options.
    bool fitToWindow = false;
    bool fullScreen = false;
    // The score window's horizontal and vertical scroll bar values.
    int32_t horizontalScroll = 0;
    int32_t verticalScroll = 0;

    // Draws the current score page (in measuring mode: adds its layout entries and per-line lists).
    void (*ScorePage_Draw)(int32_t x, int32_t y, void* context, const LongRect& area, bool printing,
                           const void* printSettings) = nullptr;
    // A bracket or brace joins stave line `line` to a neighbour; null answers false.
    bool (*Stave_IsInGroup)(int32_t line) = nullptr;
    // The zoom that fits the page into the score window; null answers 1.0.
    double (*Zoom_FitToWindow)() = nullptr;
    void (*Zoom_Set)(double factor, bool refresh) = nullptr;
    void (*UpdateScoreWindowLayout)(int32_t a, int32_t b) = nullptr;
    void (*InvalidateScoreWindow)() = nullptr;
    void (*InvalidateRhythmWindow)() = nullptr;
    void (*View_UpdateSideMargin)(bool apply) = nullptr;
    // Applies a scroll bar value as after a drag of its thumb (part code 129).
    void (*TrackWindowControl)(bool vertical, int32_t value) = nullptr;
    // Shows another page of the open score (from 1), without deferral or other options.
    void (*GoToPage)(int32_t page) = nullptr;
    void (*UpdateKeypadButtons)() = nullptr;
};
extern ScoreViewServiceState ScoreViewServices;
