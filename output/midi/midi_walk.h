// The pieces that the MIDI writer's files share: the state of a stave at a place, the play marks and the
// walk of one stave in performance order (through repeats, endings and jumps), the tempo helpers and the
// decoding of text items. Only output/midi/ uses this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "score/streams/stream_tables.h"

// ---- Tempo and texts --------------------------------------------------------------------------------
// Tempi are kept at 4 quarters a minute or more: below that FF 51 leaves its 24 bits, and relative
// changes that compound towards 0 would divide by zero.
constexpr int kMinimumTempo = 4;
int ClampTempo(int64_t tempo);
float Tempo_QuarterFromBeat(int bpm, int numerator, int denominatorCode);
float Midi_TicksToSeconds(int64_t ticks, int quartersPerMinute);
// Text of a kind-7 item (head of 5 bytes, 6 for endings; units 1..7 become note words); strip removes
// control characters. StreamLyricToWide: the page-text layout (7-byte head), always stripped.
std::u16string StreamTextToWide(const ScoreItem* item, int32_t length, bool strip);
std::u16string StreamLyricToWide(const ScoreItem* item, int32_t length);
bool ContainsNoCase(const std::u16string& text, const char* word);
bool EqualsNoCase(const std::u16string& text, const char* word);
// Ticks of a note value code and its dots.
int32_t ValueTicks(int value, int dots);

// ---- Stave state and places -------------------------------------------------------------------------
struct StaveState {
    int numerator = 4;
    int denominatorCode = 5;
    int clef = 1;
    int clefVariant = 0;
    bool keySharps = false;
    int keyCount = 0;
    int32_t BarLength() const { return numerator * (8 << denominatorCode); }
};

struct PlaceKey {
    int32_t barLines = 0;
    int32_t system = 0;
    int32_t page = 0;
    bool operator==(const PlaceKey& o) const {
        return barLines == o.barLines && system == o.system && page == o.page;
    }
};

struct WalkState {
    int32_t position = -1;
    PlaceKey key;
    StaveState stave;
};

struct PlayMark {
    int type = 0;  // 9 coda / To Coda / style-9 line, 10 sign or instruction, 12 ending
    std::u16string text;
    int endingLength = 0;
    PlaceKey key;
    WalkState resume[kStreamSlots];  // position -1 when the stave never met the place
    int timesTaken = 0;
};

// ---- The walk ---------------------------------------------------------------------------------------
// What a walk hands out. Items are whole (their length checked before the walk).
class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // Clef, key, time signature, rest, chord, span and text items.
    virtual void Item(const ScoreItem* item, int32_t length, int32_t position, const StaveState& state) = 0;
    // The bar ends; a multi-bar rest in it is the visitor's own business.
    virtual void BarEnd(const StaveState& state, const PlaceKey& key) = 0;
    // A system this stave leaves out lasts ticks.
    virtual void Silence(int32_t ticks) = 0;
    // A page break was passed: later items lie on that page (from 1).
    virtual void Page(int32_t page) {}
    // The walk jumped to a place where the stave stands in state.
    virtual void Jumped(const StaveState& state) {}
    // Items from here on come from another stave's system that this stave leaves out: only time advances
    // (and texts take effect) until the call with false.
    virtual void Borrowed(bool borrowed) {}
    // Whether a rest or chord has been met since the last bar end.
    virtual bool BarHasContent() const = 0;
};

struct WalkSetup {
    const StreamTable* table = nullptr;
    int32_t streamCount = 0;
    int slot = 1;
    int32_t start = 0;
    int32_t end = 0;
    StaveState state;
    bool playOrder = false;
    std::vector<PlayMark>* marks = nullptr;
};

// Walks one stave from start to end, in play order when asked.
void WalkStave(const WalkSetup& setup, WalkVisitor* visitor);

// Collects the play marks of every stave in range (two passes).
void CollectPlayMarks(const StreamTable& table, int32_t streamCount, const int32_t* starts,
                      const int32_t* ends, std::vector<PlayMark>* marks);

// Ticks of the system that holds position in the slot's stream, measured in the first other stave that
// has music there; 0 when none does.
int32_t FindBarInStream(const StreamTable& table, int32_t streamCount, int slot, int32_t position);

// ---- Performance touches ------------------------------------------------------------------------------
// The melodic contour of one track: velocities follow the rise and fall of the top line.
class MelodicContour {
public:
    // -1 forgets the previous pitch and answers the current value; otherwise answers 91..179.
    int Next(int pitch);

private:
    int value_ = 115;
    int previous_ = -1;
};

// The General MIDI name of a programme 1..128 from "GeneralMIDI.txt", else "Unknown".
const char16_t* ProgramNameFromTable(int program);

// ---- Start state ------------------------------------------------------------------------------------
struct ScoreStartState {
    StaveState staves[kStreamSlots];
    int dynamic[kStreamSlots];
    int articulation[kStreamSlots];
    int programWord[kStreamSlots];
    bool pickupFlag = false;
    int tempo = 100;
    int swing = 0;
};
// The state of every stave at its start position, and the score's time signature, tempo and swing there.
void NoteEventsFromStream(const StreamTable& table, int32_t streamCount, const int32_t* starts,
                          int defaultTempo, ScoreStartState* out);

// ---- Tracks -----------------------------------------------------------------------------------------
// One point of the conductor's tempo list, made absolute: from tick on, the tempo (quarters a minute) or,
// for a swing entry, the swing level.
struct TempoPoint {
    int64_t tick = 0;
    int value = 0;
    bool swing = false;
};
struct TempoMap {
    int startTempo = 100;
    int startSwing = 0;
    std::vector<TempoPoint> points;  // in tick order
    int TempoAt(int64_t tick) const;
    int SwingAt(int64_t tick) const;
};

struct TrackSetup {
    WalkSetup walk;
    uint8_t voiceMask = 15;
    int channel = 1;
    int program = 1;  // 1-based
    bool percussion = false;
    bool tablature = false;
    int lines = 5;
    int transposition = 0;
    uint8_t percussionMap[32] = {};
    const ScoreStartState* start = nullptr;
    const TempoMap* tempo = nullptr;
    bool performance = false;
    bool multiRestIsOneBar = false;
    bool fillBarTable = false;
    uint32_t (*random)() = nullptr;
};

// Writes the events of one track (after its head, up to and including the end of track).
void WriteTrackEvents(const TrackSetup& setup, std::vector<uint8_t>* out);
void AppendVarLen(std::vector<uint8_t>* out, uint32_t value);
// Ticks taken off the end of a note of length L (after grace time).
int32_t Midi_NoteGap(int32_t length, int byte2, int byte3, bool performance, bool legato);

// ---- Small stream questions -------------------------------------------------------------------------
// From position to end, skips to the first kind-0 item and counts it (a bar line, an end of system or a
// page break); false when there is none.
bool Stream_CountBarItems(const ScoreItem* stream, int32_t used, int32_t position, int32_t end,
                          int32_t* barLines, int32_t* system, int32_t* page);
// Half the ticks of the next chord of the voice after position that is not a grace note; 0 when a kind-0
// item comes first.
int32_t NextChordHalfLength(const ScoreItem* stream, int32_t used, int32_t position, int voice);
// The voice of the first chord between start and end, or -1.
int Stream_FirstChordVoice(const ScoreItem* stream, int32_t used, int32_t start, int32_t end);
// The stave's counters and state just before position, read from the stream's start; false when the
// stream ends first.
bool StaveStateAt(const StreamTable& table, int slot, int32_t position, WalkState* out);
