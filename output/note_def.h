// Spelled pitches and the intervals between them: a letter position on the diatonic scale plus an
// alteration in semitones, so C sharp and D flat stay apart. Also reads and writes pitches in chord
// heads, key signatures and chord symbols of the score streams.
#pragma once

#include <cstdint>

class CInterval;

class CNoteDef {
public:
    CNoteDef() = default;
    CNoteDef(int32_t step, int32_t alteration, int32_t octave, bool shown);
    CNoteDef(const CNoteDef& other) = default;
    CNoteDef& operator=(const CNoteDef& other) = default;
    virtual ~CNoteDef() = default;

    // Step 0..6 (C..B) and octave; an interval answers truncated towards zero instead.
    virtual int32_t Step() const;
    virtual int32_t Octave() const;

    void SetStepOctave(int32_t step, int32_t alteration, int32_t octave);
    void Assign(const CNoteDef& other) { *this = other; }

    int32_t Diatonic() const { return diatonic_; }
    int32_t Alteration() const { return alteration_; }
    bool Shown() const { return shown_; }
    void SetDiatonic(int32_t diatonic) { diatonic_ = diatonic; }
    void SetAlteration(int32_t alteration) { alteration_ = alteration; }
    void SetShown(bool shown) { shown_ = shown; }

    // Sounding pitch in semitones from the C of octave 0.
    int32_t Semitones() const;
    int32_t PitchClass() const;
    static bool SameNote(const CNoteDef& a, const CNoteDef& b);

    void AddInterval(const CInterval& interval, bool mark);
    void LimitAlteration(int32_t limit);
    // Leaves at most one sharp or flat and the plainer spelling of B#, Cb, E#, Fb, D#, G# and A#.
    void Respell();
    void TransposeAndRespell(const CInterval& interval);
    static CInterval IntervalTo(const CNoteDef& from, const CNoteDef& to);
    static CInterval IntervalBetween(const CNoteDef& a, const CNoteDef& b);

    // Chord heads: accidental index 1 natural, 2 sharp, 3 flat, 4 double sharp, 5 double flat.
    void SetFromSpelling(int32_t diatonic, int index);
    // Head i of a chord item, its position counted from the reference diatonic. available: the bytes
    // from the item to its stream's used length. A head outside the chord's head count or the available
    // bytes fails the export check.
    void ReadHead(const uint8_t* item, int32_t available, int32_t reference, int i);
    void WriteHead(uint8_t* item, int32_t available, int32_t reference, int i) const;

    // Chord symbols: which 0 the root, 1 the bass. An index above 16, or an item too short for its
    // payload, fails the export check.
    void ReadChordRoot(const uint8_t* item, int32_t available, int which);
    void WriteChordRoot(uint8_t* item, int32_t available, int which) const;

    // The major key of a key-signature item, and a key-signature byte for a tonic.
    static CNoteDef KeyTonic(const uint8_t* item);
    static void WriteKey(const CNoteDef& tonic, uint8_t* item);

protected:
    int32_t diatonic_ = 0;
    int32_t alteration_ = 0;
    bool shown_ = false;
};

// Counts steps (0 unison, 7 octave, negative downwards) and the semitone correction against the plain
// diatonic distance.
class CInterval : public CNoteDef {
public:
    CInterval() = default;
    CInterval(int32_t steps, int32_t alteration) { SetStepOctave(steps, alteration, 0); }

    int32_t Step() const override;
    int32_t Octave() const override;
};
