// The cancel poll: stopRequested first, then, at most once a hundredth of a second and only while no
// recognition task runs, the cancel keys (Esc, Command-period).
#include "recognition/reading/user_cancel.h"

#include <atomic>
#include <cstdint>

#include "foundation/tasks/clocks.h"
#include "platform/toolbox/toolbox.h"
#include "recognition/recog_state.h"

namespace {

constexpr int kKeyEscape = 0x35;
constexpr int kKeyCommand = 0x37;
constexpr int kKeyPeriod = 0x2F;

struct CancelPollState {
    std::atomic<uint32_t> nextTest{0};
    std::atomic<bool> latched{false};
};
CancelPollState g_cancel;

}  // namespace

int PollUserCancel(int check) {
    if (check == 0) {
        g_cancel.latched = false;
        g_cancel.nextTest = Time_Monotonic() + 5;
        return 1;
    }
    if (RecogState.stopRequested) {
        return 0;
    }
    if (RecogState.running) {
        return 1;
    }
    const uint32_t now = Time_Monotonic();
    if (static_cast<int32_t>(now - g_cancel.nextTest.load()) < 0) {
        return 1;
    }
    g_cancel.nextTest = now + 1;
    const Toolbox& toolbox = Toolbox_Get();
    const bool pressed =
        toolbox.IsKeyDown(kKeyEscape) || (toolbox.IsKeyDown(kKeyCommand) && toolbox.IsKeyDown(kKeyPeriod));
    if (pressed && !g_cancel.latched) {
        g_cancel.latched = true;
        RecogState.stopRequested = true;
        return 0;
    }
    if (!pressed) {
        g_cancel.latched = false;
    }
    return 1;
}
