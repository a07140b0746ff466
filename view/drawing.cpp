// The current port of the drawing dispatch and the primitives that draw on it.
#include "view/drawing.h"

#include <algorithm>

#include "foundation/screen.h"

namespace {

struct DrawingState {
    DrawingPort* port = nullptr;
};

DrawingState& State() {
    static DrawingState state;
    return state;
}

}  // namespace

DrawingPort* Draw_SetPort(DrawingPort* port) {
    DrawingPort* previous = State().port;
    State().port = port;
    return previous;
}

DrawingPort* Draw_CurrentPort() {
    return State().port;
}

void Draw_FrameRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t penWidth, void* graphics) {
    DrawingPort* port = State().port;
    if (port == nullptr || graphics != nullptr) {
        return;
    }
    port->OutlineRect(x, y, width, height, std::max(penWidth, 1), Pen_CurrentColour());
}
