// The exception of the score readers' and exporters' consistency checks. Its failure record is a code,
// a detail (4 marks a tuplet span whose time values cannot be used) and a rectangle, zero unless a
// check fills it; the record a check builds is the exception's own contents (CheckFailure).
#pragma once

#include <cstdint>

class CNiffWriterError {
public:
    CNiffWriterError() = default;
    CNiffWriterError(uint8_t code, uint8_t detail) : code_(code), detail_(detail) {}

    uint8_t Code() const { return code_; }
    uint8_t Detail() const { return detail_; }
    // Left, top, right, bottom.
    const int32_t* Rect() const { return rect_; }

private:
    uint8_t code_ = 0;
    uint8_t detail_ = 0;
    int32_t rect_[4] = {0, 0, 0, 0};
};

// The failure record that CheckFailure_Make fills and CheckOrThrow raises.
using CheckFailure = CNiffWriterError;
