// The main event queue: worker tasks post events (class, kind) from any thread, the main thread takes
// them out in posting order and hands each to the handler installed for its class. Nothing else crosses
// from a worker task to the main thread.
#pragma once

#include <cstdint>

// The platform's result for an event that a handler leaves to others.
constexpr int32_t kEventNotHandledErr = -9874;
constexpr int32_t kNoErr = 0;
// The only priority the program posts at.
constexpr int kEventPriorityStandard = 1;

struct ToolboxEvent {
    uint32_t eventClass = 0;
    uint32_t kind = 0;
    double time = 0.0;
};

// Answers kNoErr when it handled the event, kEventNotHandledErr to pass it on.
using ToolboxEventHandler = int32_t (*)(const ToolboxEvent& event, void* userData);

// Appends the event to the main queue; safe from any thread. False when no event could be made.
bool EventQueue_Post(const ToolboxEvent& event, int priority = kEventPriorityStandard);
// Takes the oldest event; false when the queue is empty (never waits).
bool EventQueue_Take(ToolboxEvent* event);
// Like EventQueue_Take, waiting up to timeoutMs for an event to arrive.
bool EventQueue_Wait(ToolboxEvent* event, int timeoutMs);
int EventQueue_Count();
// Drops every waiting event.
void EventQueue_Flush();

// Installs the handler of a class (one a class; a later one replaces it). A null handler removes it.
void EventQueue_InstallHandler(uint32_t eventClass, ToolboxEventHandler handler, void* userData);
// Hands the event to its class's handler; kEventNotHandledErr when there is none.
int32_t EventQueue_Dispatch(const ToolboxEvent& event);
// Dispatches every waiting event, including those that handlers post meanwhile; the number handled.
int EventQueue_DispatchAll();
