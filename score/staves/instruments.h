// What plays a stave: the General MIDI programme, transposition, clefs, polyphony and drum map that the
// instrument table "GeneralMIDI.txt" gives for a stave's name, and the standard form of an instrument
// name from the instrument name lists.
#pragma once

#include <cstdint>

constexpr int kInstrumentMaxClefs = 4;
constexpr int kPercussionMapSize = 32;  // entries 1 to 31 are position codes 1 to 31
constexpr int kGetLineCapacity = 4096;
// Instrument table lines from this number are percussion entries for staves of (number - 1000) lines.
constexpr int32_t kPercussionEntryBase = 1000;
// The alert text of a table line too long for the line buffer.
constexpr const char* kGetLineAlert = "getLine() - Could not fit whole line into buffer.";

// Clef kinds (clef code + 1; 12 a treble and bass pair, 11 percussion) and octave variants.
struct InstrumentClefList {
    uint8_t kinds[kInstrumentMaxClefs];
    uint8_t variants[kInstrumentMaxClefs];
    int32_t count;
};

constexpr uint8_t kClefKindTrebleAndBass = 12;
constexpr uint8_t kClefKindPercussion = 11;

// The number of the table line that matches the name (a programme below 1000 or a percussion entry), or
// Instrument_DefaultProgram(stave). stave is a stream slot, or -1 for none. Outputs may be null.
int32_t Instrument_Lookup(const char16_t* name, int8_t* transposition, int32_t stave, uint8_t* percussionMap,
                          InstrumentClefList* clefs, uint8_t* polyphony);
// 1 for an ordinary stave or none; for a tablature stave 33 with 4 lines, else 26.
int32_t Instrument_DefaultProgram(int32_t stave);
// When the name holds a known instrument name, replaces it (within capacity units, terminator included)
// by that instrument's standard name and answers true.
bool Instrument_StandardName(char16_t* name, int capacity);
// Reads the fields after a quoted name of a table line, from *position (just after the closing quote).
void Instrument_ParseLine(int32_t number, const char* line, int32_t* position, int8_t* transposition,
                          uint8_t* percussionMap, InstrumentClefList* clefs, uint8_t* polyphony);
// The next line of text from *position into line (at most 4,095 characters and a terminator); false at
// the end of the text.
bool getLine(int32_t length, const char* text, int32_t* position, char line[kGetLineCapacity]);
// Forgets the loaded instrument table so that the next lookup reads the file again (tests).
void Instrument_ResetTable();
