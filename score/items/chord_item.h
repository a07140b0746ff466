// The packed chord (item kind 4): a 5-byte head with value, dots, voice, stem, beam and marks, then one
// byte per notehead (position code and accidental, or fret and string on a tablature stave). Decoders
// for the score readers, the tablature fret view and its rewrite in the stave's stream.
#pragma once

#include <cstdint>

#include "output/beat_counter.h"
#include "score/streams/score_items.h"

constexpr int kChordMaxHeads = 31;
constexpr int kChordMaxValue = 8;  // the breve
constexpr int kChordMaxFret = 31;
constexpr int kTabMaxStrings = 6;

// What a chord decoder needs of the stave that holds the chord: its stream slot (for the read-ahead
// walks), whether it is a tablature stave and its number of lines (which picks the tuning).
struct ChordStave {
    int slot = 0;
    bool tablature = false;
    int lines = 5;
};

// One decoded notehead (6 bytes in the readers' records). The engine's notehead finder has a record of
// the same name; this one lives in its own namespace so that the two stay distinct types in one program
// (one name for two layouts would make the allocators of one free the other's arrays).
namespace score_heads {
struct HeadRecord {
    int8_t position;     // staff position, code - 12
    uint8_t string;      // 0xFF on a normal stave
    uint8_t fret;        // 0 on a normal stave
    uint8_t accidental;  // NIFF accidental shape
    uint8_t accidental2;
    uint8_t tie;  // filled only when ties are asked for
};
}  // namespace score_heads
using score_heads::HeadRecord;

// Mark flag bits (ChordItem_MarkFlags) and the MusicXML word of each.
enum ChordMarkFlag {
    kMarkStrongAccent = 1 << 0,
    kMarkAccent = 1 << 1,
    kMarkTenuto = 1 << 2,
    kMarkStaccato = 1 << 3,
    kMarkDownBow = 1 << 4,
    kMarkUpBow = 1 << 5,
    kMarkOpenString = 1 << 6,
    kMarkFermata = 1 << 7,
    kMarkStopped = 1 << 10,
    kMarkStaccatissimo = 1 << 11,
};
// Byte 2 bit 0 of a chord with a fermata (mark code 1 to 4): the fermata stands under the chord. Readers
// that know no side see the upright fermata they always wrote.
constexpr uint8_t kChordFermataBelow = 0x01;
// Not a flag of ChordItem_MarkFlags: the exporters add it to the flags of a chord whose fermata is inverted.
constexpr int32_t kMarkFermataInverted = 1 << 12;
inline bool ChordItem_FermataBelow(const ScoreItem* item) {
    const int code = item[2] >> 5;
    return code >= 1 && code <= 4 && (item[2] & kChordFermataBelow) != 0;
}
// "strong-accent/", "accent/", ... for flag bits 0 to 11; "" for the bits that carry no mark.
const char* ChordMark_MusicXmlWord(int bit);
// "double-flat" to "natural-sharp" for NIFF accidental shapes 1 to 7; "" otherwise.
const char* Accidental_MusicXmlWord(int niffShape);

// ---- Head fields, read in place ---------------------------------------------------------------------
inline int ChordItem_HeadCount(const ScoreItem* item) {
    return item[0] >> 3;
}
inline int ChordItem_Value(const ScoreItem* item) {
    return (item[1] >> 2) & 0x0F;
}
inline int ChordItem_Dots(const ScoreItem* item) {
    return item[1] >> 6;
}
inline int ChordItem_Voice(const ScoreItem* item) {
    return (item[4] >> 3) & 3;
}
inline int ChordItem_HeadStyle(const ScoreItem* item) {
    return item[4] & 3;
}
inline int ChordItem_CrossStave(const ScoreItem* item) {
    return (item[2] >> 3) & 3;
}
inline bool ChordItem_StemDown(const ScoreItem* item) {
    return (item[4] & 0x20) != 0;
}
inline bool ChordItem_Beamed(const ScoreItem* item) {
    return (item[4] & 0x40) != 0;
}
inline bool ChordItem_StartsBeam(const ScoreItem* item) {
    return (item[4] & 0x80) != 0;
}
inline bool ChordItem_NoTime(const ScoreItem* item) {
    return (item[4] & 0x04) != 0;
}
// Whether the whole chord, head bytes included, lies within the bytes available from the item on.
bool ChordItem_Fits(const ScoreItem* item, int32_t available);

// ---- Decoders for the score readers -----------------------------------------------------------------
// Every decoder takes the bytes available from the item to its stream's used length and answers false,
// with nothing filled, when the chord's head bytes do not all lie within them (the caller reports
// kErrItemDamaged). Values that cannot be exported fail the export check.

// A value other than 0 to 8 or a notehead style of 3 fails the export check.
bool ChordItem_Decode(const ScoreItem* item, int32_t available, const ChordStave& stave, int* voice,
                      CBeatCounter* length, int* headShape, int* value, int* dots, int* headCount,
                      bool* sharesColumn, bool* stemDown, bool* small, bool* noTime);
// NIFF notehead shape of a value and notehead style; a style of 3 fails the export check.
int ChordItem_HeadShape(int value, int style);
bool ChordItem_MarkFlags(const ScoreItem* item, int32_t available, int32_t* flags);
// beamed: byte 4 bit 6; groupStart: bits 6 and 7. With groupSize given and a reader, the group that
// starts here is counted by the reader's beam walk, and a group of fewer than 2 chords is reported as
// neither beamed nor starting; without a reader the size is 0 and the flags stand. A chord that takes no
// time reports no beam.
bool ChordItem_BeamState(const ScoreItem* item, int32_t available, const ChordStave& stave, int voice,
                         ScoreReadAhead* reader, bool* groupStart, bool* beamed, int* groupSize);
// Every head into records (room for headCount), sorted by staff position, highest first. A headCount
// other than the chord's own is refused (false).
bool ChordItem_Heads(const ScoreItem* item, int32_t available, const ChordStave& stave, int headCount,
                     int voice, ScoreReadAhead* reader, HeadRecord* records, bool wantTies);
// Position and NIFF accidental (shape and second byte) of a head on a normal stave; a tablature stave
// fails the export check. tie (may be null) is asked of the reader's tie walk.
bool ChordItem_HeadPitch(const ScoreItem* item, int32_t available, const ChordStave& stave, int head,
                         int voice, ScoreReadAhead* reader, int* position, int* accidental, int* accidental2,
                         bool* tie);
// Fret, string and the position and accidental of the sounding pitch of a tablature head. A normal
// stave, a string beyond the stave's strings and a pitch outside 1 to 42 diatonic steps fail the export
// check. With cap, a position code of 32 or more is lowered to 31.
bool ChordItem_HeadTab(const ScoreItem* item, int32_t available, const ChordStave& stave, int head, int voice,
                       ScoreReadAhead* reader, int* position, int* accidental, int* fret, int* string,
                       bool* tie, bool cap);
// MIDI note number of a tablature head for the MIDI writer; -1 for a damaged chord, a head index outside
// the chord or a string the stave does not have (the MIDI writer does not take the export check).
int TabHead_MidiPitch(const ScoreItem* item, int32_t available, const ChordStave& stave, int head);
// frets[string] and played[string] for each head; the others not played. The string count must be 4 or 6
// and not smaller than the head count, and every string below it (export check). headStyleOk is cleared
// for cross noteheads (style 1).
bool ChordItem_TabFrets(const ScoreItem* item, int32_t available, int frets[kTabMaxStrings],
                        bool played[kTabMaxStrings], int stringCount, bool* headStyleOk);

// ---- Rewriting a tablature chord --------------------------------------------------------------------
// Rewrites the chord at item, which lies in the stave's stream of ScoreStreamTable, with one head per
// played string; with a played count of 0 it only shows cross noteheads. The tail of the stream and the
// later page starts of the stave move by the change of length. The stream may move: re-read the item from
// the stream's base afterwards. False, changing nothing, when the item does not lie within the stave's
// stream or the stream cannot grow (the reserve has alerted). A string count other than 4 or 6, a played
// count that does not match the played flags and a fret of 32 or more fail the export check.
bool ChordItem_Encode(ScoreItem* item, const int frets[kTabMaxStrings], const bool played[kTabMaxStrings],
                      int stringCount, int playedCount, int stave);
