// A point of a found object on the page image: row, then column.
#pragma once

#include <cstdint>

struct ObjectPoint {
    int32_t row;
    int32_t column;
};
