// Check-or-throw: a holding check answers, a failed one throws its failure record.
#include <gtest/gtest.h>

#include "foundation/messages/check_or_throw.h"

namespace {

TEST(CheckOrThrow, AnswersWhenTheCheckHoldsAndThrowsTheRecordOtherwise) {
    CheckFailure failure;
    EXPECT_TRUE(CheckOrThrow(true, CheckFailure_Make(&failure, 9, 9)));
    try {
        // The same storage is filled a second time, so 3 and 7 below can only come from this call,
        // not from the 9 and 9 of the check that held.
        CheckOrThrow(false, CheckFailure_Make(&failure, 3, 7));
        FAIL() << "no exception";
    } catch (const CNiffWriterError& error) {
        EXPECT_EQ(error.Code(), 3);
        EXPECT_EQ(error.Detail(), 7);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(error.Rect()[i], 0);
        }
    }
    EXPECT_EQ(&CheckFailure_Make(&failure, 1, 4), &failure);
    EXPECT_EQ(failure.Detail(), 4);
}

}  // namespace
