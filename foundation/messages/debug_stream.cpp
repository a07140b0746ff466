// The global debug stream and its switch. Nothing in the system writes to it and the output goes
// nowhere; it stays so that code written against a debug stream has one.
#include "foundation/messages/debug_stream.h"

namespace {

struct DebugStreamState {
    bool enabled = false;
};

DebugStreamState g_debugState;

}  // namespace

void DebugStream_Output(const std::string& text) {}

void DebugStream_SetEnabled(bool on) {
    g_debugState.enabled = on;
}

bool DebugStream_Enabled() {
    return g_debugState.enabled;
}

dostream g_DebugStream;
