// Clocks in hundredths of a second and in milliseconds since the process started (31 bits, wrapping),
// calendar seconds since 1970, and the table of event-loop timers.
#pragma once

#include <cstdint>

uint32_t Time_Monotonic();
uint32_t Time_Milliseconds();
double Time_SecondsSince1970();
