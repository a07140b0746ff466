// Texts of the score read for playback: the dictionary of performance words (tempo words, dynamics,
// articulations, instrument changes, swing styles) and metronome marks.
#pragma once

#include <cstdint>

enum PlaybackWordMatch : uint8_t { kMatchPhrase, kMatchPrefix };

enum PlaybackWordCategory : uint8_t {
    kWordDynamic = 1,        // a MIDI velocity
    kWordColour = 2,         // relative: mutes, una corda, solo
    kWordHairpin = 3,        // relative change of a crescendo or diminuendo word
    kWordAccent = 4,         // relative boost
    kWordArticulation = 5,   // percentage of the written length
    kWordTempo = 6,          // beats per minute
    kWordRelativeTempo = 7,  // percentage
    kWordInstrument = 8,     // MIDI programme from 0; -1 back to the stave's own
    kWordSwing = 9,          // 0 straight .. 5 dotted eighths
};

constexpr int kPlaybackWordUnits = 32;
constexpr int kPlaybackWordCount = 129;

struct PlaybackWord {
    char16_t text[kPlaybackWordUnits];
    PlaybackWordMatch match;
    uint8_t category;
    int32_t value;
};

extern const PlaybackWord kPlaybackWords[kPlaybackWordCount];

// String resources whose words stand for an eighth, a quarter, a half and a whole note and a dot.
constexpr int kNoteWordResourceFirst = 1296;

// True when a playback word occurs in the text, with its category and value.
bool Tempo_FromWord(const char16_t* text, uint8_t* category, int32_t* value);
// True when the text holds a metronome number from 10 to 999. With beatUnit, gives the beat unit code and
// the number as written; without, the tempo in quarter notes per minute.
bool Tempo_ParseMark(const char16_t* text, int32_t* value, int32_t* beatUnit);
// The value clamped into 1 to 127.
int32_t Midi_ClampValue(int32_t value);
