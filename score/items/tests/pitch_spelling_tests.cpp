// Pitch spelling: every spelling a key gives must name the pitch it was given, key signatures must move
// their tonic by the interval, and the running accidentals must fall on the signature's letters under
// every clef. The reference values come from the clef's bottom-line pitches, not from the code.
#include <gtest/gtest.h>

#include "score/items/pitch_spelling.h"

namespace {

constexpr int kScale[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kTrebleKind = 2;
constexpr int kBassKind = 8;

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int Mod(int a, int b) {
    return ((a % b) + b) % b;
}

// Diatonic number (C0 = 0, middle C = 28) of position code k under clef code c: the bottom line (code 12)
// is G4 for code 0, E4 for 1, C4 for 2 ... G2 for 7, two steps lower each time.
int DiatonicOf(int clefCode, int code) {
    return 32 - 2 * clefCode + (code - 12);
}

int NaturalPitch(int diatonic) {
    return 12 + 12 * FloorDiv(diatonic, 7) + kScale[Mod(diatonic, 7)];
}

TEST(PitchSpelling, MiddleCUnderTrebleAndBass) {
    EXPECT_EQ(Pitch_SpellInKey(60, 0, kTrebleKind, 0), 10);
    EXPECT_EQ(Pitch_SpellInKey(60, 0, kBassKind, 0), 22);
    EXPECT_EQ(Pitch_AccidentalInKey(60, 0), 0);
    // Alto: middle line; French treble: two steps below the treble's place.
    EXPECT_EQ(Pitch_SpellInKey(60, 0, 5, 0), 16);
    EXPECT_EQ(Pitch_SpellInKey(60, 0, 1, 0), 8);
    // An octave-lower treble writes an octave higher; an octave-higher one lower.
    EXPECT_EQ(Pitch_SpellInKey(60, 0, kTrebleKind, 1), 17);
    EXPECT_EQ(Pitch_SpellInKey(60, 0, kTrebleKind, 2), 3);
    EXPECT_EQ(Pitch_SpellInKey(60, 0, kTrebleKind, 3), 24);
    EXPECT_EQ(Pitch_SpellInKey(60, 0, kTrebleKind, 4), -4);
}

TEST(PitchSpelling, SpecialSpellingsOfTheKeys) {
    struct Case {
        int pitch, key, code, alteration;
    } const kCases[] = {
        {62, 6, 10, 2},    // C double sharp in F sharp major
        {72, 4, 16, 1},    // B sharp from four sharps
        {72, 3, 17, 0},    // but C in A major
        {65, 3, 12, 1},    // E sharp
        {67, 5, 13, 2},    // F double sharp
        {69, 7, 14, 2},    // G double sharp
        {70, 1, 16, -1},   // B flat in G major
        {70, 2, 15, 1},    // A sharp in D major
        {71, -4, 17, -1},  // C flat
        {64, -5, 13, -1},  // F flat
        {66, -3, 14, -1},  // G flat
        {61, -2, 11, -1},  // D flat
        {61, -1, 10, 1},   // C sharp in F major
        {68, 0, 14, 1},    // G sharp
        {63, 0, 12, -1},   // E flat
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " key " << c.key);
        EXPECT_EQ(Pitch_SpellInKey(c.pitch, c.key, kTrebleKind, 0), c.code);
        EXPECT_EQ(Pitch_AccidentalInKey(c.pitch, c.key), c.alteration);
    }
}

// The step tables and the alteration tables are two halves of one spelling: the natural note of the code
// plus the alteration must give back the pitch, in every key and every octave, under every clef. The
// whole MIDI range counts: below pitch 8 the octave of pitch - 8 is a negative one, rounded down.
TEST(PitchSpelling, EverySpellingNamesItsPitch) {
    for (int key = -7; key <= 7; ++key) {
        for (int clefCode = 0; clefCode <= 7; ++clefCode) {
            for (int pitch = 0; pitch <= 127; ++pitch) {
                int code = Pitch_SpellInKey(pitch, key, clefCode + 1, 0);
                int alteration = Pitch_AccidentalInKey(pitch, key);
                ASSERT_EQ(NaturalPitch(DiatonicOf(clefCode, code)) + alteration, pitch)
                    << "pitch " << pitch << " key " << key << " clef " << clefCode;
                ASSERT_GE(alteration, -1);
                ASSERT_LE(alteration, 2);
            }
        }
    }
}

TEST(PitchSpelling, StepInOctaveFoldsByOctaves) {
    EXPECT_EQ(Pitch_StepInOctave(60, 0, kTrebleKind, 0), 10);
    // Far below the stave: raised into 1 to 7, keeping the letter.
    int low = Pitch_SpellInKey(12, 0, kTrebleKind, 0);
    ASSERT_LE(low, 0);
    int folded = Pitch_StepInOctave(12, 0, kTrebleKind, 0);
    EXPECT_GE(folded, 1);
    EXPECT_LE(folded, 7);
    EXPECT_EQ(Mod(folded - low, 7), 0);
    // Far above: lowered into 25 to 31.
    int high = Pitch_SpellInKey(120, 0, kTrebleKind, 0);
    ASSERT_GT(high, 31);
    folded = Pitch_StepInOctave(120, 0, kTrebleKind, 0);
    EXPECT_GE(folded, 25);
    EXPECT_LE(folded, 31);
    EXPECT_EQ(Mod(high - folded, 7), 0);
    EXPECT_EQ(Pitch_StepInOctave(84, 0, kTrebleKind, 0), Pitch_SpellInKey(84, 0, kTrebleKind, 0));
}

TEST(PitchSpelling, FitsKey) {
    struct Case {
        int pitch;
        bool altered;
        int key;
        bool fits;
    } const kCases[] = {
        {65, false, 0, true},   {66, true, 0, false},  {66, true, 1, true},   {65, false, 1, false},
        {60, false, 1, true},   {61, true, 2, true},   {61, true, 1, false},  {70, true, -1, true},
        {71, false, -1, false}, {65, true, 6, true},   {60, true, 7, true},   {71, true, -7, true},
        {64, true, -7, true},   {64, true, -6, false}, {61, false, 0, false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Pitch_FitsKey(c.pitch, c.altered, c.key), c.fits)
            << "pitch " << c.pitch << " altered " << c.altered << " key " << c.key;
    }
}

TEST(PitchSpelling, AlterationAfterTranspose) {
    struct Case {
        int pitch, alteration, semitones, expected;
    } const kCases[] = {
        {60, 0, 12, 0},   {61, 1, -24, 1},  // whole octaves keep the alteration
        {60, 0, 1, -1},                     // C up a semitone reads as D flat
        {60, 0, 2, 0},    {61, 1, 2, 1},   {61, -1, 2, -1},
        {64, 0, 7, 0},    {63, 1, 2, 1},  // D sharp up a tone is E sharp
        {66, 1, -1, 1},                   // F sharp down a semitone keeps the step below: E sharp
        {63, -1, -2, -1},                 // E flat down a tone is D flat
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Pitch_AlterAfterTranspose(c.pitch, c.alteration, c.semitones), c.expected)
            << "pitch " << c.pitch << " t " << c.alteration << " s " << c.semitones;
    }
}

// Whether some letter altered by t sounds pitch class pc (C flat is 11, B sharp 0).
bool CanSpell(int pc, int t) {
    for (int n : kScale) {
        if (Mod(n + t, 12) == pc)
            return true;
    }
    return false;
}

// Whatever alteration the transposition picks, the spelt code plus that alteration sounds the moved
// pitch (as long as it stays on the stave).
TEST(PitchSpelling, SpellTransposedKeepsThePitch) {
    for (int pitch = 60; pitch <= 78; ++pitch) {
        for (int t = -2; t <= 2; ++t) {
            if (!CanSpell(pitch % 12, t))
                continue;
            for (int s = -11; s <= 11; ++s) {
                int code = Pitch_SpellTransposed(pitch, t, s, kTrebleKind, 0);
                int r = Pitch_AlterAfterTranspose(pitch, t, s);
                ASSERT_EQ(NaturalPitch(DiatonicOf(1, code)) + r, pitch + s)
                    << "pitch " << pitch << " t " << t << " s " << s;
            }
        }
    }
    EXPECT_EQ(Pitch_SpellTransposed(60, 0, 1, kTrebleKind, 0), 11);  // D flat
}

TEST(PitchSpelling, SemitoneOfStep) {
    EXPECT_EQ(Pitch_SemitoneOfStep(false, 0, 1), 0);
    EXPECT_EQ(Pitch_SemitoneOfStep(false, 7, 1), 12);
    EXPECT_EQ(Pitch_SemitoneOfStep(false, 0, 0), 1);
    EXPECT_EQ(Pitch_SemitoneOfStep(false, 6, 0), 12);
    EXPECT_EQ(Pitch_SemitoneOfStep(false, 0, 2), -1);
    EXPECT_EQ(Pitch_SemitoneOfStep(true, 2, 2), -3);
    EXPECT_EQ(Pitch_SemitoneOfStep(false, 11, 1), 19);
}

TEST(KeySignature, TransposeEdgeCases) {
    struct Case {
        int key, semitones;
        bool downward;
        int expected;
    } const kCases[] = {
        {0, 1, false, -5},  {-1, 1, false, -6}, {0, -1, false, 5}, {1, -1, false, 6},
        {6, 12, false, -6},  // the octave leaves 6, then moving up prefers six flats
        {0, -12, false, 0}, {0, 1, true, 5},    {2, 0, false, 2},  {-6, -12, false, 6},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(KeySig_Transpose(c.key, c.semitones, c.downward), c.expected)
            << "key " << c.key << " s " << c.semitones << " down " << c.downward;
    }
}

// Every key moved by any interval lands on a key whose tonic lies that interval away.
TEST(KeySignature, TransposeMovesTheTonic) {
    for (int key = -7; key <= 7; ++key) {
        for (int s = -23; s <= 23; ++s) {
            for (bool downward : {false, true}) {
                int moved = KeySig_Transpose(key, s, downward);
                int d = downward ? -s : s;
                ASSERT_GE(moved, -7);
                ASSERT_LE(moved, 7);
                ASSERT_EQ(Mod(moved * 7, 12), Mod(key * 7 + d, 12)) << "key " << key << " s " << s;
            }
        }
    }
}

TEST(KeySignature, RunningAccidentalsFallOnTheSignaturesLetters) {
    constexpr int kSharpLetters[7] = {3, 0, 4, 1, 5, 2, 6};  // F C G D A E B
    constexpr int kFlatLetters[7] = {6, 2, 5, 1, 4, 0, 3};   // B E A D G C F
    for (int clefCode = 0; clefCode <= 7; ++clefCode) {
        for (int count = 0; count <= 7; ++count) {
            for (bool sharps : {false, true}) {
                int16_t table[kPositionCodeCount];
                KeySig_StepAccidentals(table, sharps, count, clefCode);
                for (int code = 1; code <= kPositionCodeCount; ++code) {
                    int letter = Mod(DiatonicOf(clefCode, code), 7);
                    int expected = 0;
                    for (int i = 0; i < count; ++i) {
                        if ((sharps ? kSharpLetters : kFlatLetters)[i] == letter)
                            expected = sharps ? 1 : -1;
                    }
                    ASSERT_EQ(table[code - 1], expected)
                        << "clef " << clefCode << " count " << count << " code " << code;
                }
            }
        }
    }
    // Tablature and percussion clefs carry no accidentals; a count beyond 7 is taken as 7.
    int16_t table[kPositionCodeCount];
    KeySig_StepAccidentals(table, true, 3, 10);
    for (int16_t entry : table)
        EXPECT_EQ(entry, 0);
    int16_t clamped[kPositionCodeCount];
    KeySig_StepAccidentals(table, true, 9, 1);
    KeySig_StepAccidentals(clamped, true, 7, 1);
    for (int i = 0; i < kPositionCodeCount; ++i)
        EXPECT_EQ(table[i], clamped[i]);
}

}  // namespace
