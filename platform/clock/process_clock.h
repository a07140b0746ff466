// The process clock: microseconds since the process started, 64 bits. Tests can put a clock of their own
// in its place; every clock of the system reads through here.
#pragma once

#include <cstdint>
#include <functional>

int64_t Clock_Microseconds();
// Replaces the clock (an empty function restores the real one).
void Clock_SetSource(std::function<int64_t()> source);
