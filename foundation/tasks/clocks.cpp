// The system's three clocks: hundredths of a second and milliseconds since the process started, both
// cut to 31 bits so that they wrap as callers expect (compare differences of close readings only), and
// calendar seconds since 1970 for time stamps.
#include "foundation/tasks/clocks.h"

#include <time.h>

#include "platform/clock/process_clock.h"

namespace {

constexpr uint64_t kTickMask = 0x7FFFFFFF;
constexpr uint64_t kMicrosecondsPerHundredth = 10000;
constexpr uint64_t kMicrosecondsPerMillisecond = 1000;

// The process clock never goes below 0, but a test's source might; such a reading still gives some
// 31-bit value instead of undefined arithmetic.
uint32_t Ticks(uint64_t microsecondsPerTick) {
    const uint64_t microseconds = static_cast<uint64_t>(Clock_Microseconds());
    return static_cast<uint32_t>((microseconds / microsecondsPerTick) & kTickMask);
}

}  // namespace

uint32_t Time_Monotonic() {
    return Ticks(kMicrosecondsPerHundredth);
}

uint32_t Time_Milliseconds() {
    return Ticks(kMicrosecondsPerMillisecond);
}

double Time_SecondsSince1970() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
