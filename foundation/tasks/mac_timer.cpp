// The MacTimer table: timer identifiers to the event-loop timers that serve them.
#include "foundation/tasks/mac_timer.h"

#include <map>

#include "foundation/messages/messages.h"
#include "foundation/tasks/tasks.h"
#include "handwriting/handwriting_window.h"

namespace {

struct TimerTable {
    std::map<uint32_t, ToolboxTimer> timers;
};

TimerTable& Table() {
    static TimerTable table;
    return table;
}

}  // namespace

int MacTimer::SetTimer(void* window, uint32_t id, uint32_t intervalMs, ToolboxTimerProc procedure) {
    // The table belongs to the main event loop.
    if (!IsMainTask()) {
        return 0;
    }
    if (id == 0) {
        Error_ReportText(nullptr, u"MacTimer::SetTimer -- Calling SetTimer with null ID is not supported");
        return 0;
    }
    if (window != HandwritingWindow) {
        Error_ReportText(nullptr, u"MacTimer::SetTimer -- Window parameter not supported");
        return 0;
    }
    Toolbox& toolbox = Toolbox_Get();
    TimerTable& table = Table();
    // A timer left running under a replaced entry could never be killed again.
    auto old = table.timers.find(id);
    if (old != table.timers.end()) {
        toolbox.RemoveTimer(old->second);
        table.timers.erase(old);
    }
    ToolboxTimer timer = toolbox.InstallTimer(intervalMs, intervalMs, procedure, nullptr);
    if (timer != 0) {
        table.timers[id] = timer;
    }
    return 0;
}

int MacTimer::KillTimer(void* window, uint32_t id) {
    if (!IsMainTask()) {
        return 0;
    }
    TimerTable& table = Table();
    auto found = table.timers.find(id);
    if (found == table.timers.end()) {
        return 0;
    }
    Toolbox_Get().RemoveTimer(found->second);
    table.timers.erase(found);
    return 1;
}
