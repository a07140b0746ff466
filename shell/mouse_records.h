// Where the shell's event handlers leave the last mouse position (window pixels, y counting down) and
// the window under the last click.
#pragma once

#include <cstdint>

struct MouseRecordsState {
    int32_t x = 0;
    int32_t y = 0;
    void* clickWindow = nullptr;
};

extern MouseRecordsState MouseRecords;
