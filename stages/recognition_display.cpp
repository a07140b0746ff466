/*
 * Draws rectangles given in page coordinates or stave positions into the port held by the one
 * shared RecognitionDisplay state. Each drawing entry point first tests RecognitionDisplay_Active
 * and returns without drawing when the display is off or has no port. Coordinates are then scaled
 * by separate x and y percentages and offset from the origin, with y subtracted so that larger
 * page values land at smaller port values. Symbol boxes also need the stave records, which turn
 * position codes into heights.
 */
#include "stages/recognition_display.h"

#include <algorithm>
#include <cmath>

#include "foundation/screen.h"
#include "foundation/tasks/tasks.h"

RecognitionDisplayState RecognitionDisplay;

namespace {

// Widening to double before multiplying keeps value * percent from overflowing int32_t. Halves
// round away from zero: 25 at 50 percent gives 13, and -25 gives -13.
int32_t Scaled(int32_t value, int32_t percent) {
    return static_cast<int32_t>(std::lround(static_cast<double>(value) * percent / 100.0));
}

void DrawPositionBox(const StaveRecord* staves, int32_t staveCount, int32_t stave, const SymbolRecord& s,
                     int fillColour, bool frame) {
    const RecognitionDisplayState& d = RecognitionDisplay;
    const double h = Stave_Gap(staves, staveCount, stave) / 2.0;
    const int32_t top = Stave_YOfQuarterStep(staves, staveCount, stave, s.left, s.topCode);
    const int32_t x = d.originX + Scaled(s.left, d.scaleX);
    const int32_t y = d.originY - Scaled(top, d.scaleY);
    const int32_t width = Scaled(s.right - s.left, d.scaleX);
    // One code unit counts as half the stave gap, and rounding happens once, at the end. With a
    // gap of 20, topCode 6, bottomCode 2 and scaleY 50, the height is -(-4 * 10 * 0.5) = 20.
    const int32_t height =
        -static_cast<int32_t>(std::lround((s.bottomCode - s.topCode) * h * d.scaleY / 100.0));
    d.port->FillRect(x, y, width, height, fillColour);
    if (frame) {
        d.port->FrameRect(x, y, width, height, d.penWidth, kDisplayFrameColour);
    }
}

bool StaveOk(const StaveRecord* staves, int32_t staveCount, int32_t stave) {
    return staves != nullptr && stave >= 0 && stave < staveCount;
}

}  // namespace

bool RecognitionDisplay_Active() {
    return RecognitionDisplay.on && RecognitionDisplay.port != nullptr;
}

RecognitionDisplayLock::RecognitionDisplayLock() {
    // The result is kept so that the destructor unlocks only a mutex this object did acquire.
    held_ = LockMutex(&RecognitionDisplay.lock, kWaitForever) == 0;
}

RecognitionDisplayLock::~RecognitionDisplayLock() {
    if (held_) {
        UnlockMutex(&RecognitionDisplay.lock);
    }
}

void RecognitionDisplay_PageRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int fillColour,
                                 bool frame) {
    if (!RecognitionDisplay_Active()) {
        return;
    }
    const RecognitionDisplayState& d = RecognitionDisplay;
    const int32_t x = d.originX + Scaled(left, d.scaleX);
    const int32_t y = d.originY - Scaled(top, d.scaleY);
    const int32_t width = Scaled(right - left, d.scaleX);
    // Negated to match the flipped y: with originY 500, top 200, bottom 120 and scaleY 50, y is
    // 400 and height 40, ending at 440, which is where page y 120 maps.
    const int32_t height = -Scaled(bottom - top, d.scaleY);
    d.port->FillRect(x, y, width, height, fillColour);
    if (frame) {
        d.port->FrameRect(x, y, width, height, d.penWidth, kDisplayFrameColour);
    }
}

void RecognitionDisplay_OutlinePageBox(int32_t left, int32_t top, int32_t right, int32_t bottom, int colour) {
    if (!RecognitionDisplay_Active()) {
        return;
    }
    RecognitionDisplayLock lock;
    const RecognitionDisplayState& d = RecognitionDisplay;
    DrawingPort* const previousPort = Draw_SetPort(d.port);
    // Read after the port switch and restored before the port is, so both colour calls run with
    // d.port current.
    const RGBColour previousColour = Pen_CurrentColour();
    Pen_SelectColour(colour);
    // The + 1 treats right and bottom as inclusive: left 10 and right 19 at 100 percent give a
    // width of 10, where RecognitionDisplay_PageRect would give 9.
    Draw_FrameRect(d.originX + Scaled(left, d.scaleX), d.originY - Scaled(top, d.scaleY),
                   Scaled(right + 1 - left, d.scaleX), -Scaled(bottom + 1 - top, d.scaleY), d.penWidth,
                   nullptr);
    Pen_SetColour(previousColour);
    Draw_SetPort(previousPort);
}

void RecognitionDisplay_DrawSymbols(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                    const SymbolRecord* symbols, int32_t first, int32_t end) {
    if (!RecognitionDisplay_Active() || symbols == nullptr || !StaveOk(staves, staveCount, stave)) {
        return;
    }
    RecognitionDisplayLock lock;
    // A negative first is raised to 0, but end is exclusive and unchecked, so the caller must keep
    // it within the array.
    for (int32_t i = std::max(first, 0); i < end; ++i) {
        // Fill colours repeat every nine kinds; kind 20 uses kDisplayFrameColour + 2.
        DrawPositionBox(staves, staveCount, stave, symbols[i], kDisplayFrameColour + symbols[i].kind % 9,
                        true);
    }
}

void RecognitionDisplay_PaintSymbols(const StaveRecord* staves, int32_t staveCount, int32_t stave,
                                     const SymbolRecord* symbols, int32_t first, int32_t end, uint16_t code,
                                     int colour) {
    if (!RecognitionDisplay_Active() || symbols == nullptr || !StaveOk(staves, staveCount, stave)) {
        return;
    }
    RecognitionDisplayLock lock;
    for (int32_t i = std::max(first, 0); i < end; ++i) {
        // Symbols of other kinds are skipped, leaving whatever was drawn for them before.
        if (symbols[i].kind == code) {
            DrawPositionBox(staves, staveCount, stave, symbols[i], colour, false);
        }
    }
}
