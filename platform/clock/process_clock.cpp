// The process clock: microseconds on the monotonic clock since the process started. The start is taken
// during static initialisation, before main, so every reading of the program counts from the same origin.
// Tests may install a source of their own; the real clock is read without a lock while none is installed.
#include "platform/clock/process_clock.h"

#include <time.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace {

int64_t MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// A function-local static, so that a reader in another file's static initialiser still finds the origin.
int64_t ProcessStart() {
    static const int64_t start = MonotonicMicroseconds();
    return start;
}

struct ClockState {
    std::mutex lock;  // guards source
    std::function<int64_t()> source;
    std::atomic<bool> replaced{false};
};

ClockState& State() {
    static ClockState state;
    return state;
}

[[maybe_unused]] const int64_t g_originTaken = ProcessStart();

}  // namespace

int64_t Clock_Microseconds() {
    ClockState& state = State();
    if (state.replaced.load(std::memory_order_acquire)) {
        std::function<int64_t()> source;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            source = state.source;
        }
        if (source) {
            return source();
        }
    }
    return MonotonicMicroseconds() - ProcessStart();
}

void Clock_SetSource(std::function<int64_t()> source) {
    ClockState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    const bool replaced = static_cast<bool>(source);
    state.source = std::move(source);
    state.replaced.store(replaced, std::memory_order_release);
}
