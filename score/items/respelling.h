// Re-spelling notes so that they keep their pitch when the clef, its octave variant or the key signature
// in force changes, or when the stave's instrument (and so its transposition) changes. One chord at a
// time (ChordItem_Respell) and the walk over a stave from a position on (ScoreStream_RespellFrom).
#pragma once

#include <cstdint>

#include "score/items/pitch_spelling.h"
#include "score/streams/score_items.h"

struct PageBuffer;

// In a clef, variant, key or transposition argument: take the value in force (or the instrument's).
constexpr int kRespellKeep = 100;
// As a key: keep the key in force and allow key signatures to be transposed.
constexpr int kRespellKeepTransposeKeys = 101;

// Re-spells every head of the chord at position so that it sounds, under the new clef, variant and key,
// the pitch it sounded under the old ones moved by semitones - interval (the stave's written-to-sounding
// transposition, then the target's). Both running-accidental tables are updated head by head; with
// fixStems the stem rule runs after each head. Nothing happens when either clef code is above 7, when
// position is not a chord lying wholly within the used length, or to a head of position code 0.
void ChordItem_Respell(ScoreStream stream, int32_t used, int32_t position, bool fixStems, int semitones,
                       int oldClef, int oldVariant, int16_t oldAccidentals[kPositionCodeCount], int oldKey,
                       int interval, int newClef, int newVariant, int16_t newAccidentals[kPositionCodeCount],
                       int newKey);

// The clef code, clef variant and key in force at position in the stave's stream (the items before it;
// hidden key signatures do not count), starting from a treble clef, no variant and no key. Any of the
// outputs may be null. page: the page buffer whose streams are read, null for the main one. False, with
// the state found up to there, when the stave is not a stream slot or its stream is damaged before
// position.
bool ScoreStream_StateAt(int stave, int32_t position, int8_t* key, int32_t* clef, int32_t* variant,
                         const PageBuffer* page = nullptr);

// Re-spells the stave's chords from position to the end of its stream for the new clef, variant and key
// (each may be kRespellKeep; key may be kRespellKeepTransposeKeys) and the target transposition
// (kRespellKeep: the transposition Instrument_Lookup gives for the stave's name). oldKey, oldClef and
// oldVariant (may be null) override the state in force at position and receive the old state at the end;
// clef, variant and key receive the new state in force at the end. page: the page buffer whose streams,
// stave names and tablature flags are used, null for the main one. A tablature stave or a new clef above
// 7 is left alone (true). A damaged stream is reported by its message key before anything changes, and
// the answer is false.
bool ScoreStream_RespellFrom(int stave, int32_t position, bool fixStems, bool transposeKeys,
                             int targetTransposition, int32_t* clef, int32_t* variant, int8_t* key,
                             int8_t* oldKey, int32_t* oldClef, int32_t* oldVariant,
                             PageBuffer* page = nullptr);
