// The one exception the system raises itself: a failed consistency check of the score readers, the
// exporters and the glyph table throws a CNiffWriterError, which the export entry points catch.
#pragma once

#include <cstdint>

#include "view/niff_writer_error.h"

// Answers ok when it holds; otherwise throws a copy of failure.
bool CheckOrThrow(bool ok, const CheckFailure& failure);
// Fills record with code and detail and a zero rectangle, and answers it (the second argument above).
CheckFailure& CheckFailure_Make(CheckFailure* record, uint8_t code, uint8_t detail);
