// Where the voices of a stave stand in time inside a bar: lining the voices up at a common point before
// the next event, and completing the voices that have begun once one of them has filled the bar. The MIDI
// writer, the bar-timing check and the rhythm correction all time voices through these.
#pragma once

#include <cstdint>

constexpr int kVoiceCount = 4;

// positions: tick of each voice; noteLengths / restLengths: what each voice sounds next (0 for none);
// adjust (may be null) is raised to at least 0 for every voice that is moved. Answers the common position.
// The voice-in-use flags survive between calls and are shared by every caller; a call with all four
// positions at 0 or below clears them.
int32_t AlignVoiceTimes(int32_t positions[kVoiceCount], const int32_t noteLengths[kVoiceCount],
                        const int32_t restLengths[kVoiceCount], int32_t adjust[kVoiceCount]);
// When voice 0 (or else voice 1) has reached barLength and no voice is beyond it, every other voice that
// has begun is taken to barLength too.
void RaiseVoicePositions(int32_t times[kVoiceCount], int32_t barLength);
// The voice-in-use flags (tests).
void VoiceTimes_Flags(bool flags[kVoiceCount]);
