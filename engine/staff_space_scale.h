// The page-wide staff space of the engine, in 1/1024 pixel, which the staff finder sets and every size
// measured in spaces reads.
#pragma once

#include <cstdint>

void Scale_SetSpace(int32_t space);
int32_t Scale_Space();
