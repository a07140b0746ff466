// The toolbox in use and the facts every back end shares about alert button sets.
#include "platform/toolbox/toolbox.h"

#include <atomic>
#include <mutex>

#include "platform/toolbox/headless_toolbox.h"

namespace {

// Holds the one toolbox in use, hands it out, and counts the buttons of an alert's set. A lookup
// reads the atomic pointer without the lock; only when that is null does it take the lock and, if
// there is still no owner, make a headless toolbox. Installing replaces pointer and owner under
// the same lock.
struct ToolboxState {
    std::mutex lock;
    std::unique_ptr<Toolbox> installed;
    std::atomic<Toolbox*> current{nullptr};
};

ToolboxState& State() {
    static ToolboxState state;
    return state;
}

}  // namespace

int AlertButtons_Count(AlertButtons buttons) {
    switch (buttons) {
        case AlertButtons::kOk:
            return 1;
        case AlertButtons::kOkCancel:
        case AlertButtons::kYesNo:
            return 2;
        case AlertButtons::kYesNoCancel:
            return 3;
    }
    return 1;
}

Toolbox& Toolbox_Get() {
    ToolboxState& state = State();
    Toolbox* toolbox = state.current.load(std::memory_order_acquire);
    if (toolbox != nullptr) {
        return *toolbox;
    }
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.installed) {
        state.installed = std::make_unique<HeadlessToolbox>();
        state.current.store(state.installed.get(), std::memory_order_release);
    }
    return *state.installed;
}

void Toolbox_Install(std::unique_ptr<Toolbox> toolbox) {
    ToolboxState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!toolbox) {
        toolbox = std::make_unique<HeadlessToolbox>();
    }
    // The pointer moves to the new toolbox first, because the next assignment destroys the old one
    // and lookups read the pointer without the lock.
    state.current.store(toolbox.get(), std::memory_order_release);
    state.installed = std::move(toolbox);
}
