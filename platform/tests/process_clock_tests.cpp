// The process clock: counts from the start of the process, and a test's own source replaces it until
// it is taken away again.
#include <gtest/gtest.h>
#include <time.h>

#include "platform/clock/process_clock.h"

namespace {

TEST(ProcessClock, CountsFromTheStartAndCanBeReplaced) {
    const int64_t first = Clock_Microseconds();
    EXPECT_GE(first, 0);

    Clock_SetSource([] { return int64_t{42}; });
    EXPECT_EQ(Clock_Microseconds(), 42);
    Clock_SetSource({});

    const int64_t later = Clock_Microseconds();
    EXPECT_GE(later, first);
    timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
    EXPECT_GE(Clock_Microseconds() - later, 5'000);
}

}  // namespace
