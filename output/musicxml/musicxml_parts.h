// The routines that write one part: the measure walk with its attributes, bar lines and voice
// positioning (musicxml_measures.cpp), notes and rests (musicxml_notes.cpp), and what stands in front of
// or inside a note: directions, texts, wedges, lyrics, slurs and tuplets (musicxml_directions.cpp).
#pragma once

#include <cstdint>

#include "output/musicxml/musicxml_writer.h"
#include "output/readers/indexers.h"

// A stave's MIDI settings as the part list and the part use them.
struct StaveMidi {
    int32_t program = 1;
    int32_t channel = 1;
    int8_t transposition = 0;
    bool drums = false;
    uint8_t drumKeys[32] = {};
};
// The next channel counter starts at 1 for each export; channel 10 stays free for drums.
StaveMidi StaveMidiSettings(int32_t stave, int32_t* nextChannel);

// ---- Measures ----
void WritePart(CMXMLWriter& w, int32_t stave, const CTSReaderIndexer& index);
void MoveToVoice(CMXMLWriter& w, int voice, bool aligned);
void FlushAttributes(CMXMLWriter& w);
void CloseBar(CMXMLWriter& w, int code);
int WriteBarline(CMXMLWriter& w, int code, bool left);
void ScanForEnding(CMXMLWriter& w, int32_t from, bool write);

// ---- Notes ----
void WriteRest(CMXMLWriter& w, int32_t offset);
void WriteChord(CMXMLWriter& w, int32_t offset);
// (letter, octave) of a staff position + 12 under the current clef; out of range keeps the last head's.
void PitchOfPosition(CMXMLWriter& w, int p, char* letter, int32_t* octave);
CBeatCounter TupletLength(const CMXMLWriter& w, const CBeatCounter& length, int voice);
void WriteTimeModification(CMXMLWriter& w, int voice);

// ---- Directions and spans ----
void HandleSpanItem(CMXMLWriter& w, int32_t offset);
void RecordWedge(CMXMLWriter& w, int32_t offset, int type);
void ReadMarksAhead(CMXMLWriter& w, int32_t offset);
void WriteDirection(CMXMLWriter& w);
void WriteTexts(CMXMLWriter& w, int32_t offset);
void WriteLyrics(CMXMLWriter& w, int32_t offset);
void WriteSlurs(CMXMLWriter& w, int voice, int32_t length1024);
void WriteTuplets(CMXMLWriter& w, int voice, int32_t length1024);

// The duration of a length in divisions (the numerator over 4 x divisions), never below 1 for a length
// that is not 0: MusicXML has no note of duration 0.
int32_t DurationOf(const CMXMLWriter& w, const CBeatCounter& length);
// The stave's stream, and a checked item length at an offset (the export check fails past the used length).
const ScoreItem* StaveBytes(const CMXMLWriter& w);
int32_t StaveItemLength(const CMXMLWriter& w, int32_t offset);
