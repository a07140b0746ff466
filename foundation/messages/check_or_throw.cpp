// Check-or-throw: the consistency checks of the readers and exporters raise their failure record.
#include "foundation/messages/check_or_throw.h"

bool CheckOrThrow(bool ok, const CheckFailure& failure) {
    if (!ok) {
        throw CNiffWriterError(failure);
    }
    return ok;
}

CheckFailure& CheckFailure_Make(CheckFailure* record, uint8_t code, uint8_t detail) {
    *record = CNiffWriterError(code, detail);
    return *record;
}
