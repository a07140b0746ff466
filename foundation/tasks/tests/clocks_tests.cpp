// The hundredths and millisecond clocks over a clock of the test's own, their 31-bit wrap, and the
// calendar clock.
#include <gtest/gtest.h>
#include <time.h>

#include "foundation/tasks/clocks.h"
#include "platform/clock/process_clock.h"

namespace {

constexpr uint32_t kTickMask = 0x7FFFFFFF;

class Clocks : public ::testing::Test {
protected:
    void SetUp() override {
        Clock_SetSource([this] { return now_; });
    }
    void TearDown() override { Clock_SetSource({}); }
    int64_t now_ = 0;
};

TEST_F(Clocks, OneSecondApart) {
    struct Case {
        int64_t start;  // microseconds
    };
    // Plain readings, readings that do not fall on a tick, and pairs that straddle each clock's wrap.
    const Case kCases[] = {
        {0},
        {5'000'000},
        {123'456'789},
        {(int64_t{1} << 31) * 10'000 - 500'000},
        {(int64_t{1} << 31) * 1'000 - 500'000},
        {(int64_t{1} << 40) + 3},
    };
    for (const Case& c : kCases) {
        now_ = c.start;
        const uint32_t hundredths = Time_Monotonic();
        const uint32_t milliseconds = Time_Milliseconds();
        now_ += 1'000'000;
        EXPECT_EQ((Time_Monotonic() - hundredths) & kTickMask, 100u) << c.start;
        EXPECT_EQ((Time_Milliseconds() - milliseconds) & kTickMask, 1000u) << c.start;
        EXPECT_LE(Time_Monotonic(), kTickMask);
        EXPECT_LE(Time_Milliseconds(), kTickMask);
    }
}

TEST_F(Clocks, CountsAndWrapsAt31Bits) {
    struct Case {
        int64_t microseconds;
        uint32_t hundredths;
        uint32_t milliseconds;
    };
    const Case kCases[] = {
        {0, 0, 0},
        {9'999, 0, 9},
        {10'000, 1, 10},
        {int64_t{0x7FFFFFFF} * 1'000, 0x7FFFFFFF / 10, 0x7FFFFFFF},
        {int64_t{0x80000000} * 1'000, 0x80000000u / 10, 0},
        {int64_t{0x80000000} * 1'000 + 2'500, 214748365, 2},
        {int64_t{0x7FFFFFFF} * 10'000, 0x7FFFFFFF, 0x7FFFFFFFu * 10u & kTickMask},
        {int64_t{0x80000000} * 10'000 + 30'000, 3, 30 & kTickMask},
    };
    for (const Case& c : kCases) {
        now_ = c.microseconds;
        EXPECT_EQ(Time_Monotonic(), c.hundredths) << c.microseconds;
        EXPECT_EQ(Time_Milliseconds(), c.milliseconds) << c.microseconds;
    }
}

TEST(CalendarClock, SecondsSince1970AreNow) {
    const double seconds = Time_SecondsSince1970();
    const double now = static_cast<double>(time(nullptr));
    EXPECT_NEAR(seconds, now, 2.0);
    // After 1 January 2001 (978,307,200) by any clock that is running today.
    EXPECT_GT(seconds, 978307200.0 + 20 * 365.25 * 86400);
}

}  // namespace
