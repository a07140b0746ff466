// The Standard MIDI File writer: the score's staves as a format-1 file of 256 ticks to the quarter, played
// in performance order, with the playback timing tables rebuilt on every call. The stave walk, play order
// and performance touches live beside it in output/midi/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "score/streams/stream_tables.h"

constexpr int kMidiTicksPerQuarter = 256;
constexpr const char* kErrExportMidi = "ER_exportmidi";
constexpr const char* kErrNoBytesStored = "ER_nobytesstored";
constexpr const char* kErrNoClose = "ER_noclose";
constexpr const char* kMsgProducedBy = "MGS_prodbyqts";

// The settings the writer reads, with their defaults. Start-up and the playback dialog fill them; the
// reverb pair lives only here until that dialog exists.
struct MidiWriterSettingsRecord {
    bool optimiseForPlayback = true;  // "Optimise MIDI for playback" ("Global settings")
    bool oneVoicePerTrack = false;    // "One voice per MIDI track" ("Global settings")
    bool ignoreRepeats = false;       // "Playback Ignores repeats" ("General settings")
    bool reverbOn = true;
    int32_t reverbLevel = 60;    // the preset 48 times 1.27
    int32_t defaultTempo = 100;  // beats per minute when the score gives none
};
extern MidiWriterSettingsRecord MidiWriterSettings;
// Reads the three switches from the settings store.
void MidiWriterSettings_Load();

// Writes the score (null: the open score's stream table) to path. starts / ends: a stream position per
// slot (null: 0 / each stream's length); selection: a byte per slot, non-zero to write (null: all).
// False, leaving nothing at path and an earlier file there untouched, on any failure; the message key is
// reported and kept for LastMidiExportError.
bool WriteScoreMidiFile(const char16_t* path, const int32_t* starts, const int32_t* ends,
                        const uint8_t* selection, bool forPlayback, const StreamTable* score);
// The same into memory (tests and the benchmark): no bar-timing check, no document changes.
bool WriteScoreMidiToBytes(std::vector<uint8_t>* out, const int32_t* starts, const int32_t* ends,
                           const uint8_t* selection, bool forPlayback, const StreamTable* score);
const char* LastMidiExportError();

// Appends value 7 bits a byte, most significant group first; answers the byte count (1 to 5).
int WriteMidiVarLen(std::vector<uint8_t>* file, uint32_t value);
// MIDI clocks per metronome click of a time signature (the FF 58 field).
int Midi_ClocksPerClick(int numerator, int denominatorCode);
// The 24-bit FF 51 value of a tempo in quarter notes per minute (kept at 4 or more).
int Midi_TempoMicroseconds(int quartersPerMinute);

// The pseudo-random source of the random velocity spread (tests put a fixed one in; null restores it).
void MidiWriter_SetRandom(uint32_t (*source)());

// tessarelle --export-midi OUT.mid SCORE.opt: opens the score document without windows and exports the
// whole score. Answers the exit status: 0, or 1 after the message key and its text on standard error.
int ExportMidiCommand(const std::string& out, const std::string& in);
