// Spelled pitches and intervals, and how they are read from and written back into chord heads, key
// signatures and chord symbols. The enharmonic policy is all in LimitAlteration and Respell: additions
// keep any spelling up to double sharps and flats, and Respell chooses the plainer of two spellings.
#include "output/note_def.h"

#include "foundation/messages/check_or_throw.h"
#include "score/items/chord_symbol_codec.h"
#include "score/streams/score_items.h"

namespace {

constexpr int32_t kStepSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kHeadPositionMin = 1;
constexpr int kHeadPositionMax = 31;

// Chord-symbol note indices 0..16 as (step, alteration), and the first index of each letter.
constexpr int32_t kChordNoteSteps[17] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6};
constexpr int32_t kChordNoteAlterations[17] = {0, 1, -1, 0, 1, -1, 0, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0};
constexpr int kChordLetterFirstIndex[7] = {0, 3, 6, 7, 10, 13, 16};

// Key-signature counts by the tonic's pitch class (pitch class 1 depends on the spelling).
constexpr int kKeyCountByPitchClass[12] = {0, 5, 2, 3, 4, 1, 6, 1, 4, 3, 2, 5};

void ExportCheck(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

int32_t FloorDiv(int32_t a, int32_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int32_t FloorMod(int32_t a, int32_t b) {
    return a - FloorDiv(a, b) * b;
}

// Semitones of a step; for a negative step (intervals only) minus those of the positive one.
int32_t StepSemitones(int32_t step) {
    if (step < 0) {
        return -kStepSemitones[(-step) % 7];
    }
    return kStepSemitones[step % 7];
}

// The head index of an alteration: natural 1, sharp 2, flat 3, double sharp 4, double flat 5.
int AccidentalIndex(int32_t alteration) {
    switch (alteration) {
        case 0:
            return 1;
        case 1:
            return 2;
        case -1:
            return 3;
        case 2:
            return 4;
        case -2:
            return 5;
        default:
            return 0;
    }
}

// A head of the chord that lies within both the chord and the available bytes.
bool HeadInItem(const uint8_t* item, int32_t available, int i) {
    if (item == nullptr || available < kChordHeadSize) {
        return false;
    }
    const int heads = item[0] >> 3;
    return i >= 0 && i < heads && kChordHeadSize + i < available;
}

}  // namespace

// ---- CNoteDef ----------------------------------------------------------------------------------------

CNoteDef::CNoteDef(int32_t step, int32_t alteration, int32_t octave, bool shown)
    : diatonic_(step + 7 * octave), alteration_(alteration), shown_(shown) {}

// The offset of 70 in the original forms is exact down to diatonic -70; floor division agrees with it
// there and stays sound below.
int32_t CNoteDef::Step() const {
    return FloorMod(diatonic_, 7);
}

int32_t CNoteDef::Octave() const {
    return FloorDiv(diatonic_, 7);
}

void CNoteDef::SetStepOctave(int32_t step, int32_t alteration, int32_t octave) {
    diatonic_ = step + 7 * octave;
    alteration_ = alteration;
}

int32_t CNoteDef::Semitones() const {
    return StepSemitones(Step()) + alteration_ + 12 * Octave();
}

int32_t CNoteDef::PitchClass() const {
    return FloorMod(Semitones(), 12);
}

bool CNoteDef::SameNote(const CNoteDef& a, const CNoteDef& b) {
    return a.diatonic_ == b.diatonic_ && a.alteration_ == b.alteration_;
}

void CNoteDef::AddInterval(const CInterval& interval, bool mark) {
    const int32_t target = Semitones() + interval.Semitones();
    diatonic_ += interval.Diatonic();
    alteration_ = 0;
    alteration_ = target - Semitones();
    LimitAlteration(2);
    if (mark && alteration_ != 0) {
        shown_ = true;
    }
}

void CNoteDef::LimitAlteration(int32_t limit) {
    // A limit below 1 has no fixed point (C sharp and D flat would chase each other).
    if (limit < 1) {
        limit = 1;
    }
    while (alteration_ > limit || alteration_ < -limit) {
        const int32_t pitch = Semitones();
        diatonic_ += alteration_ > 0 ? 1 : -1;
        alteration_ = 0;
        alteration_ = pitch - Semitones();
    }
}

void CNoteDef::Respell() {
    LimitAlteration(1);
    if (alteration_ == 0) {
        return;
    }
    int32_t step = -1;
    int32_t alteration = 0;
    switch (PitchClass()) {
        case 0:  // B sharp
            step = 0;
            break;
        case 3:  // D sharp
            step = 2;
            alteration = -1;
            break;
        case 4:  // F flat
            step = 2;
            break;
        case 5:  // E sharp
            step = 3;
            break;
        case 8:  // G sharp
            step = 5;
            alteration = -1;
            break;
        case 10:  // A sharp
            step = 6;
            alteration = -1;
            break;
        case 11:  // C flat
            step = 6;
            break;
        default:
            return;
    }
    // The same pitch on the chosen letter: its octave follows from the pitch.
    const int32_t pitch = Semitones();
    const int32_t octave = FloorDiv(pitch - kStepSemitones[step] - alteration, 12);
    diatonic_ = step + 7 * octave;
    alteration_ = alteration;
}

void CNoteDef::TransposeAndRespell(const CInterval& interval) {
    AddInterval(interval, false);
    Respell();
}

CInterval CNoteDef::IntervalTo(const CNoteDef& from, const CNoteDef& to) {
    CInterval interval(to.diatonic_ - from.diatonic_, 0);
    interval.SetAlteration(to.Semitones() - from.Semitones() - interval.Semitones());
    return interval;
}

CInterval CNoteDef::IntervalBetween(const CNoteDef& a, const CNoteDef& b) {
    const CNoteDef from = a;
    const CNoteDef to = b;
    return IntervalTo(from, to);
}

void CNoteDef::SetFromSpelling(int32_t diatonic, int index) {
    diatonic_ = diatonic;
    shown_ = true;
    switch (index) {
        case 1:
            alteration_ = 0;
            break;
        case 2:
            alteration_ = 1;
            break;
        case 3:
            alteration_ = -1;
            break;
        case 4:
            alteration_ = 2;
            break;
        case 5:
            alteration_ = -2;
            break;
        default:
            shown_ = false;
            alteration_ = 0;
            break;
    }
}

void CNoteDef::ReadHead(const uint8_t* item, int32_t available, int32_t reference, int i) {
    ExportCheck(HeadInItem(item, available, i));
    const uint8_t head = item[kChordHeadSize + i];
    SetFromSpelling(reference + (head & 0x1F), head >> 5);
}

void CNoteDef::WriteHead(uint8_t* item, int32_t available, int32_t reference, int i) const {
    ExportCheck(HeadInItem(item, available, i));
    int32_t position = diatonic_ - reference;
    if (position < kHeadPositionMin) {
        position = kHeadPositionMin;
    } else if (position > kHeadPositionMax) {
        position = kHeadPositionMax;
    }
    const int index = shown_ ? AccidentalIndex(alteration_) : 0;
    item[kChordHeadSize + i] = static_cast<uint8_t>((index << 5) | position);
}

void CNoteDef::ReadChordRoot(const uint8_t* item, int32_t available, int which) {
    int root = 0;
    int bass = 0;
    int quality = 0;
    ChordSymbol_Fields(item, available, &root, &bass, &quality);
    const int index = which == 0 ? root : bass;
    ExportCheck(index >= 0 && index <= kChordSymbolMaxNote);
    diatonic_ = kChordNoteSteps[index];
    alteration_ = kChordNoteAlterations[index];
    shown_ = true;
}

void CNoteDef::WriteChordRoot(uint8_t* item, int32_t available, int which) const {
    CNoteDef spelled = *this;
    spelled.Respell();
    const int index = kChordLetterFirstIndex[spelled.Step()] + spelled.Alteration();
    ExportCheck(index >= 0 && index <= kChordSymbolMaxNote);
    int root = 0;
    int bass = 0;
    int quality = 0;
    ChordSymbol_Fields(item, available, &root, &bass, &quality);
    if (which == 0) {
        root = index;
    } else {
        bass = index;
    }
    ChordSymbolItem_WriteChord(item, available, root, bass, quality);
}

CNoteDef CNoteDef::KeyTonic(const uint8_t* item) {
    const int count = (item[0] >> 4) & 7;
    const bool sharps = (item[0] & 0x08) != 0;
    const int fifths = sharps ? count + 7 : 7 - count;
    CNoteDef tonic(0, -1, 0, false);  // C flat: seven flats
    const CInterval fifth(4, 0);
    for (int n = 0; n < fifths; ++n) {
        tonic.AddInterval(fifth, false);
    }
    return tonic;
}

void CNoteDef::WriteKey(const CNoteDef& tonic, uint8_t* item) {
    const int pitchClass = tonic.PitchClass();
    const int32_t alteration = tonic.Alteration();
    int count = kKeyCountByPitchClass[pitchClass];
    if (pitchClass == 1) {
        count = (alteration == -1 || alteration == 0) ? 5 : 7;
    }
    bool sharps = alteration > 0;
    if (alteration == 0) {
        sharps = tonic.Step() != 3;  // F major is the one natural key with flats
    }
    uint8_t byte = static_cast<uint8_t>((count << 4) | (sharps ? 0x08 : 0) | (item[0] & 7));
    if (count == 0) {
        byte |= 0x80;
    }
    item[0] = byte;
}

// ---- CInterval ---------------------------------------------------------------------------------------

// Intervals count towards zero so that a falling interval keeps a negative step.
int32_t CInterval::Step() const {
    return diatonic_ % 7;
}

int32_t CInterval::Octave() const {
    return diatonic_ / 7;
}
