// Texts, chord names and guitar chord frames as kind-7 items: the texts attached to a chord or rest go
// into the owner's stave stream after it, page texts (titles and the like) into stream 0, and a tempo mark
// read as a bare note sign gets the default metronome text of the time signature in force.
#pragma once

#include <cstdint>

#include "stages/writing/group_writer.h"

// Attached text codes of the writers.
constexpr int kTextCodeChordSymbol = 16;
constexpr int kTextCodeTuplet = 17;
constexpr int kTextCodeTempo = 22;
constexpr int kTextCodeFingering = 31;

// Writes every pending page text and page text line of the page-text types into stream 0, in array
// order (text items first) and marks each written. False, with nothing written, when stream 0 cannot
// take count x 80 + line count x 600 bytes.
bool TextItems_Collect(TextItem* texts, const int32_t* count, TextLine* lines, const int32_t* lineCount);

// Replaces the text of a tempo mark made of a note sign with the metronome text of the time signature
// (numerator, denominator code); other denominator codes leave it.
void TempoMark_DefaultText(TextItem* text, int32_t numerator, int32_t denominatorCode);

// The first byte of the score-text item of an attached text code 19 to 28; 0 for other codes.
uint8_t AttachedTextFirstByte(int code);

// Writes the attached text (code 16 chord symbol, 19 to 28 score texts) of the owner at ownerLeft into the
// stream being written, adds its rectangle and marks the text written. ownerIsNote: a chord's text (a
// chord name from a text line then rounds its dy). Other codes write nothing. False when the stream
// could not grow.
bool WriteAttachedText(GroupWriter& w, int code, int32_t reference, int32_t ownerLeft, bool ownerIsNote);

// Writes the chord-symbol item of chord frame record `frame` owned by the object at ownerLeft.
bool WriteChordFrameItem(GroupWriter& w, int32_t frame, int32_t ownerLeft);

// The two name bytes of a chord name (root, suffix kind, bass); 0, 0 for none.
void ChordNameBytes(const char16_t* name, int32_t capacity, uint8_t* n1, uint8_t* n2);
