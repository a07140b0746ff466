// A table of event-loop timers in the shape of a set-timer/kill-timer interface, for the handwriting
// window (the only window it accepts). Main task only.
#pragma once

#include <cstdint>

#include "platform/toolbox/toolbox.h"

class MacTimer {
public:
    // Installs a timer that first runs after intervalMs and then every intervalMs; a timer already set
    // under id is replaced. Answers 0.
    static int SetTimer(void* window, uint32_t id, uint32_t intervalMs, ToolboxTimerProc procedure);
    // 1 when a timer with that id existed and was removed, else 0.
    static int KillTimer(void* window, uint32_t id);
};
