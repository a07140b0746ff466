// The main event queue: a mutex-guarded list in posting order with a condition for waiters, and the
// handler table that the main thread dispatches through.
#include "platform/toolbox/event_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace {

struct HandlerEntry {
    ToolboxEventHandler handler = nullptr;
    void* userData = nullptr;
};

// One lock guards both the events and the handlers; hold it for any access to either.
struct EventQueueState {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<ToolboxEvent> events;
    std::map<uint32_t, HandlerEntry> handlers;
};

EventQueueState& State() {
    // Made on first use, which C++ does once even when several threads arrive together.
    static EventQueueState state;
    return state;
}

}  // namespace

bool EventQueue_Post(const ToolboxEvent& event, int) {
    EventQueueState& state = State();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        // A failed push_back leaves the list as it was, so false means that the event was not
        // queued at all.
        try {
            state.events.push_back(event);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // Notifies after the lock is released, so that a woken waiter can take it at once.
    state.arrived.notify_all();
    return true;
}

bool EventQueue_Take(ToolboxEvent* event) {
    return EventQueue_Wait(event, 0);
}

bool EventQueue_Wait(ToolboxEvent* event, int timeoutMs) {
    EventQueueState& state = State();
    std::unique_lock<std::mutex> guard(state.lock);
    if (state.events.empty() && timeoutMs > 0) {
        // The condition is tested again after each wake-up: all waiters are woken for one event,
        // and those that find the list empty go on waiting for the rest of their time.
        state.arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                               [&state] { return !state.events.empty(); });
    }
    if (state.events.empty()) {
        return false;
    }
    *event = state.events.front();
    state.events.pop_front();
    return true;
}

int EventQueue_Count() {
    EventQueueState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return static_cast<int>(state.events.size());
}

void EventQueue_Flush() {
    EventQueueState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.events.clear();
}

void EventQueue_InstallHandler(uint32_t eventClass, ToolboxEventHandler handler, void* userData) {
    EventQueueState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (handler == nullptr) {
        state.handlers.erase(eventClass);
    } else {
        state.handlers[eventClass] = HandlerEntry{handler, userData};
    }
}

int32_t EventQueue_Dispatch(const ToolboxEvent& event) {
    // The entry is copied so that the lock can be released before the call. Another thread may
    // remove the handler meanwhile and it still runs once, so its userData must outlive that call.
    HandlerEntry entry;
    {
        EventQueueState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        auto found = state.handlers.find(event.eventClass);
        if (found == state.handlers.end()) {
            return kEventNotHandledErr;
        }
        entry = found->second;
    }
    // The handler runs without the lock: it may post events of its own.
    return entry.handler(event, entry.userData);
}

int EventQueue_DispatchAll() {
    int handled = 0;
    ToolboxEvent event;
    // Takes one event at a time, so a handler may post, flush or take events itself. The loop ends
    // only when the queue is empty.
    while (EventQueue_Take(&event)) {
        EventQueue_Dispatch(event);
        ++handled;
    }
    return handled;
}
