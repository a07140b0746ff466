// Pitch arithmetic of the score model: MIDI pitches against staff position codes, keys and clefs.
// Spelling a pitch in a key, the alteration that spelling carries, transposing a key signature and the
// running accidentals a key signature gives each position code. Chord re-spelling builds on these.
#pragma once

#include <cstdint>

// Position codes run from 1 to 31 (code = staff position + 12; 12 the bottom line of a five-line stave).
constexpr int kPositionCodeCount = 31;

// Position code of a pitch spelt as the key spells it. Clef kinds are clef code + 1 (1 French treble to
// 8 bass); octave variants as in the clef item (1 and 3 sound lower, so they are written higher).
int Pitch_SpellInKey(int pitch, int key, int clefKind, int octaveVariant);
// Alteration (-1, 0, +1 or +2) of the spelling Pitch_SpellInKey gives.
int Pitch_AccidentalInKey(int pitch, int key);
// Pitch_SpellInKey folded by whole octaves into the codes 1 to 31 that a head byte can hold.
int Pitch_StepInOctave(int pitch, int key, int clefKind, int octaveVariant);
// Whether the (sounding) pitch belongs to the key: a white-key pitch whose degree the signature leaves
// alone, or an altered pitch on one of the signature's altered degrees.
bool Pitch_FitsKey(int pitch, bool altered, int key);
// The alteration a note with alteration t should take after moving by the given semitones.
int Pitch_AlterAfterTranspose(int pitch, int alteration, int semitones);
// Position code (1 to 31) of the pitch moved by the semitones, spelt after Pitch_AlterAfterTranspose.
int Pitch_SpellTransposed(int pitch, int alteration, int semitones, int clefKind, int octaveVariant);
// Semitone number of a diatonic step counted from C (7 to an octave); accidental kind 0 sharp, 1 natural,
// 2 flat.
int Pitch_SemitoneOfStep(bool negate, int step, int accidentalKind);

// The key a signature becomes when the music moves by the semitones (downward negates them).
int KeySig_Transpose(int key, int semitones, bool downward);
// Running accidentals (+1, -1 or 0) that a key signature gives position codes 1 to 31 (entry k - 1) under
// clef codes 0 to 7; any other clef code gives none.
void KeySig_StepAccidentals(int16_t table[kPositionCodeCount], bool sharps, int count, int clefCode);
