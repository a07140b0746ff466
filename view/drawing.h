// The drawing dispatch's rectangle primitives: they draw on the current port in the current pen colour
// (Pen_SelectColour, Pen_SetColour). A port is whatever surface lends itself for drawing: a window, or
// the recognition display while it is on.
#pragma once

#include <cstdint>

#include "view/colour_table.h"

class DrawingPort {
public:
    virtual ~DrawingPort() = default;
    // The outline, penWidth pixels wide and lying inside, of the rectangle from x to x + width and from y
    // to y + height in the port's coordinates (y counting upwards); either size may be negative.
    virtual void OutlineRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth,
                             RGBColour colour) = 0;
};

// Makes port the current one (null: none, and drawing does nothing) and answers the one it replaces, for
// the caller to put back. There is one current port for the process, as there is one pen: a task that
// draws holds the lock of what it draws on.
DrawingPort* Draw_SetPort(DrawingPort* port);
DrawingPort* Draw_CurrentPort();

// Outlines the rectangle in the current colour on the current port; a pen width below 1 draws 1 wide.
// graphics is the vector layer's context, which no caller has yet: with one the call draws nothing.
void Draw_FrameRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth, void* graphics);
