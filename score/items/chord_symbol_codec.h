// Chord symbols above a stave: a text item of sub-kind 14 that holds no text, only a packed root,
// quality, bass and optional guitar chord frame in five payload bytes. The dialog and drawing side reads
// and writes them without checks; the exporter side checks what it reads and raises the export check.
#pragma once

#include <cstdint>

#include "score/streams/score_items.h"

constexpr int kChordSymbolNotes = 17;  // C, C sharp, D flat, ... B flat, B
constexpr int kChordSymbolMaxNote = 16;
constexpr int kChordSymbolQualities = 50;
constexpr int kChordFrameStrings = 6;
// A frame string value: 0 open, 1 to 6 the fret base + value, 7 not played.
constexpr int kChordFrameUnplayed = 7;

// ---- Dialog and drawing side: 0 for an item that is not a chord symbol -------------------------------
// Offset of the first payload byte: 4 below stream version 3, 5 from version 3; 0 unless byte 0 is 0x77
// and byte 1 is 7.
int ChordSymbolItem(const ScoreItem* item);
int ChordSymbolItem_Root(const ScoreItem* item);
int ChordSymbolItem_Quality(const ScoreItem* item);
int ChordSymbolItem_Bass(const ScoreItem* item);
int ChordSymbolItem_HasFrame(const ScoreItem* item);
// Whether the chord name is shown.
int ChordSymbolItem_Flag2(const ScoreItem* item);
// frame: base fret, then strings 1 (lowest) to 6. Answers the payload offset.
int ChordSymbolItem_GetFrame(const ScoreItem* item, uint8_t frame[7]);
// Sets or clears the frame flag and packs the frame; the chord-name flag is kept. Each value is cut to
// its field's width. Answers the payload offset.
int ChordSymbolItem_SetFrame(ScoreItem* item, bool hasFrame, const uint8_t frame[7]);
// Sets or clears the chord-name flag and packs root, quality and bass; the frame is kept.
int ChordSymbolItem_SetChord(ScoreItem* item, bool showName, int root, int quality, int bass);

// ---- Exporter side ---------------------------------------------------------------------------------
// These take the bytes available from the item to its stream's used length. An item whose body is too
// short for the payload, or that runs past the available bytes, fails the export check, as do the value
// checks named below.
void ChordSymbol_Fields(const ScoreItem* item, int32_t available, int* root, int* bass, int* quality);
// Root and bass spelt as a letter 'A' to 'G' and an alteration -1, 0 or +1; an index above 16 fails.
void ChordSymbol_Root(const ScoreItem* item, int32_t available, char* rootLetter, int* rootAlteration,
                      char* bassLetter, int* bassAlteration, int* quality);
// A string value of 7 gives fret 0 and not played. Answers the base fret.
int ChordSymbolItem_ReadFrame(const ScoreItem* item, int32_t available, int frets[kChordFrameStrings],
                              bool played[kChordFrameStrings], int* baseFret);
// An unplayed string is stored as 7; a value of 8 or more, a base fret outside 0 to 15 and an item
// without the frame flag fail. The flags are kept.
void ChordSymbolItem_WriteFrame(ScoreItem* item, int32_t available, const int frets[kChordFrameStrings],
                                const bool played[kChordFrameStrings], int baseFret);
// Root and bass above 16 fail; the flags and the frame are kept.
void ChordSymbolItem_WriteChord(ScoreItem* item, int32_t available, int root, int bass, int quality);
bool ChordSymbolItem_HasChordName(const ScoreItem* item, int32_t available);
bool ChordSymbolItem_HasFrameBit(const ScoreItem* item, int32_t available);
