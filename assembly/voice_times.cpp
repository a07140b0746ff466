// Voice alignment inside a bar. The voice-in-use flags remember which voices sounded at the last event, so
// a voice that enters later starts where the voices in use stand rather than at its own stale time.
#include "assembly/voice_times.h"

namespace {

// Lines up voices at the furthest in-use voice with a note next, and extends started voices to the
// bar's end. AlignVoiceTimes moves voices by the flags its previous call left and only then
// rewrites them, so calls must follow the order of events. RaiseVoicePositions uses its arguments
// alone.
struct VoiceTimesState {
    bool inUse[kVoiceCount] = {};
};
VoiceTimesState g_voices;

}  // namespace

int32_t AlignVoiceTimes(int32_t positions[kVoiceCount], const int32_t noteLengths[kVoiceCount],
                        const int32_t restLengths[kVoiceCount], int32_t adjust[kVoiceCount]) {
    int32_t* P = positions;
    const int32_t* N = noteLengths;
    const int32_t* R = restLengths;
    bool allAtStart = true;
    for (int v = 0; v < kVoiceCount; ++v) {
        allAtStart = allAtStart && P[v] <= 0;
    }
    if (allAtStart) {
        for (bool& flag : g_voices.inUse) {
            flag = false;
        }
    }
    int32_t result = 0;
    // Only a coming note counts here; an in-use voice with just a rest next does not set the
    // common position.
    if (N[0] > 0 && g_voices.inUse[0]) {
        result = P[0] < 0 ? 0 : P[0];
    }
    for (int v = 1; v < kVoiceCount; ++v) {
        if (N[v] > 0 && g_voices.inUse[v] && P[v] >= result) {
            result = P[v];
        }
    }
    // Zero also means that no voice qualified above, so the furthest of all four positions serves,
    // never below 0.
    if (result == 0) {
        result = P[0] < 0 ? 0 : P[0];
        for (int v = 1; v < kVoiceCount; ++v) {
            if (P[v] > result) {
                result = P[v];
            }
        }
    }
    for (int v = 0; v < kVoiceCount; ++v) {
        bool otherInUse = false;
        for (int o = 0; o < kVoiceCount; ++o) {
            otherInUse = otherInUse || (o != v && g_voices.inUse[o]);
        }
        // With voice 0 in use at 480 and voice 1 entering at 0, both with notes next, voice 1
        // moves to 480. The assignment can also move a voice back.
        if ((N[v] != 0 || R[v] != 0) && !g_voices.inUse[v] && otherInUse) {
            P[v] = result;
            if (adjust != nullptr && adjust[v] < 0) {
                adjust[v] = 0;
            }
        }
    }
    bool marked[kVoiceCount] = {};
    for (int v = 0; v < kVoiceCount; ++v) {
        if (N[v] > 0 || R[v] > 0) {
            g_voices.inUse[v] = true;
            continue;
        }
        g_voices.inUse[v] = false;
        for (int o = 0; o < kVoiceCount; ++o) {
            // A silent voice that is ahead of one in use keeps its flag, so its position still
            // counts next time.
            if (o != v && g_voices.inUse[o] && P[o] < P[v]) {
                marked[v] = true;
            }
        }
    }
    // Restored after the loop, so that a kept flag cannot affect the test of a later voice.
    for (int v = 0; v < kVoiceCount; ++v) {
        if (marked[v]) {
            g_voices.inUse[v] = true;
        }
    }
    return result;
}

void RaiseVoicePositions(int32_t times[kVoiceCount], int32_t barLength) {
    int32_t highest = times[0];
    for (int v = 1; v < kVoiceCount; ++v) {
        highest = times[v] > highest ? times[v] : highest;
    }
    if (highest > barLength) {
        return;
    }
    int full = -1;
    if (times[0] == barLength) {
        full = 0;
    } else if (times[1] == barLength) {
        full = 1;
    }
    if (full < 0) {
        return;
    }
    for (int v = 0; v < kVoiceCount; ++v) {
        // For a bar of 1920, {1920, 960, 0, 0} becomes {1920, 1920, 0, 0}.
        if (v != full && times[v] > 0) {
            times[v] = barLength;
        }
    }
}

void VoiceTimes_Flags(bool flags[kVoiceCount]) {
    for (int v = 0; v < kVoiceCount; ++v) {
        flags[v] = g_voices.inUse[v];
    }
}
