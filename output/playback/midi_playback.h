// Playing the open score: the play command writes the score from a start point into the temporary MIDI
// file "Temp0001", plays it on the synthesiser and follows it in the score window from the 50 ms timer;
// the same command pauses and resumes at the bar where it stopped. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/midi_synth.h"
#include "score/streams/stream_tables.h"

constexpr const char* kErrPlayNoMidiFile = "ER_noplaymidi3";
constexpr const char* kErrPlayNoSynthesiser = "ER_noplaymidi4";
constexpr const char* kErrPlayFileRefused = "ER_noplaymidi5";
constexpr const char* kErrPlayNoOutput = "ER_noplaymidi6";
constexpr const char16_t* kPlaybackMidiName = u"Temp0001";
constexpr const char16_t* kPlaybackMovieName = u"Temp0002";
constexpr const char16_t* kPlaybackSystemsSetting = u"Playback systems";

// Play commands closer together than this (hundredths of a second) are ignored.
constexpr uint32_t kPlayToggleGap = 50;
// The full-screen view's next- and previous-screen commands.
constexpr int32_t kCommandNextScreen = 10414;
constexpr int32_t kCommandPreviousScreen = 10415;

constexpr int kPlayButtonStopped = 0;
constexpr int kPlayButtonPaused = 1;
constexpr int kPlayButtonPlaying = 2;
// The images of the play button in a tool strip, one per state.
constexpr int32_t kPlayImageStopped = 23610;
constexpr int32_t kPlayImagePaused = 23611;
constexpr int32_t kPlayImagePlaying = 23612;

struct PlaybackStateRecord {
    std::unique_ptr<MidiSynthPlayer> movie;  // the player of the file being played, or none
    int16_t movieFile = 0;
    int32_t kind = 0;  // 1 the score, 2 the handwriting score
    float pausedAt = -1.0f;
    uint32_t lastToggle = 0;  // hundredths; 0 after a stop
    uint32_t startTime = 0;
    int32_t startPage = 0;  // from 1
    int32_t startSystem = 0;
    int32_t startBarCount = 0;
    int32_t currentSystem = -1;
    int32_t currentBarCount = -1;
    uint8_t stavePlayFlags[kStreamTableEntries] = {};
    // Whether the synthesiser can be used at all (set at start-up).
    bool available = true;
};
extern PlaybackStateRecord Playback;

// The play button images of one window's tool strip, and how that window is invalidated.
struct PlayButtonStrip {
    int32_t* images = nullptr;
    int32_t count = 0;
    void (*invalidate)() = nullptr;
};

// What playback asks of the score window, the full-screen view and the event loop. Left null, each does
// nothing, or what its comment says.
struct PlaybackServiceState {
    // True when the score window slot holds a window; null answers true.
    bool (*scoreWindowExists)() = nullptr;
    // The layout entries [first, end) of the systems on screen in the full-screen view; false when none.
    bool (*fullScreenEntries)(int32_t* first, int32_t* end) = nullptr;
    // Once the full-screen view's screens are laid out: the systems of its first and last stave rows.
    bool (*fullScreenSystems)(int32_t* firstSystem, int32_t* lastSystem) = nullptr;
    void (*scoreWindowCommand)(int32_t command) = nullptr;
    void (*redrawWindowNow)() = nullptr;
    // Shows a page (from 1) in the score window; null uses the score view's page change.
    void (*goToPage)(int32_t page) = nullptr;
    void (*setStandardOrigin)() = nullptr;
    void (*invalidateStaveLabel)(int32_t row) = nullptr;
    // Null uses the document's score window invalidation.
    void (*invalidateScoreWindow)() = nullptr;
    // The repeating 50 ms callback; null uses a timer of the event loop.
    void (*registerRepeat)(void (*callback)()) = nullptr;
    void (*unregisterRepeat)(void (*callback)()) = nullptr;
    PlayButtonStrip scoreStrip;
    PlayButtonStrip scrivletStrip;
};
extern PlaybackServiceState PlaybackServices;

void MidiPlayback_Start();
void MidiPlayback_Stop();
bool MidiPlayback_IsActive(bool countPaused);
bool MidiPlayback_IsRunning();
void MidiPlayback_Poll();
void MidiPlayback_InvalidateSystem(int32_t system);
void PlayButton_SetState(int state);
void ScrivletPlayButton_SetState(int state);

// The walk of a stream from an offset that counts systems and bar lines as playback follows them.
struct PlaybackCount {
    int32_t systems = 0;
    int32_t bars = 0;
    bool noteSeen = false;
    bool barSeen = false;
};
// Counts the items of slot's stream from `from` up to (not including) `to`.
PlaybackCount Playback_CountTo(int32_t slot, int32_t from, int32_t to);
// The offset of the item after the one that completes (systems, bars) walking from `from`; from itself
// when both are 0; the stream's end when the counts are never reached.
int32_t Playback_FindStart(int32_t slot, int32_t from, int32_t systems, int32_t bars);
// The start and end offsets of every stream and the playing staves for a play command that is no
// resume, from the editing state of the current page; sets the start page, system and bar count.
void Playback_ChooseStart(int32_t* starts, int32_t* ends);
// The same after a resume: every playing stave from the remembered start point.
void Playback_ResumeStart(int32_t* starts, int32_t* ends);
