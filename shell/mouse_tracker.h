// The shell's window mouse tracker, as far as the foundation reaches into it: the button-pressed and
// dragging flags that every alert clears, and the callbacks of the drag in progress.
#pragma once

#include <cstdint>

#include "foundation/messages/messages.h"

struct MouseTrackerState {
    uint8_t buttonPressed = 0;
    uint8_t dragging = 0;
    DragCallback onMove = nullptr;
    DragCallback onEnd = nullptr;
};

// Touched on the main task only.
extern MouseTrackerState MouseTracker;
