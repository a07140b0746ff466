// Pitch spelling: the tables that turn a MIDI pitch into a staff position code in a key and clef, and
// the key-signature arithmetic that transposition and re-spelling use. Everything is pure arithmetic on
// small integers; nothing here reads a stream.
#include "score/items/pitch_spelling.h"

#include <cstdlib>

namespace {

int FloorDiv(int a, int b) {
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int Mod(int a, int b) {
    int r = a % b;
    return r < 0 ? r + b : r;
}

// Step within the octave (C = 10) of pitch class pc as key k spells it. Pitch classes 8 to 11 count in
// the octave above (their steps are 7 to 10), which is why the octave is taken from pitch - 8.
int StepOfPitchClass(int pc, int k) {
    if (k == 0) {
        static constexpr int kNatural[12] = {10, 10, 11, 12, 12, 13, 13, 14, 7, 8, 9, 9};
        return kNatural[pc];
    }
    if (k > 0) {
        switch (pc) {
            case 0:
                return k < 4 ? 10 : 9;  // B sharp from four sharps on
            case 1:
                return 10;
            case 2:
                return k == 6 ? 10 : 11;  // C double sharp
            case 3:
                return 11;
            case 4:
                return 12;
            case 5:
                return k < 3 ? 13 : 12;  // E sharp
            case 6:
                return 13;
            case 7:
                return k == 5 ? 13 : 14;  // F double sharp
            case 8:
                return 7;
            case 9:
                return k == 7 ? 7 : 8;  // G double sharp
            case 10:
                return k < 2 ? 9 : 8;  // A sharp
            default:
                return 9;
        }
    }
    switch (pc) {
        case 0:
            return 10;
        case 1:
            return k < -1 ? 11 : 10;  // D flat
        case 2:
            return 11;
        case 3:
            return 12;
        case 4:
            return k < -4 ? 13 : 12;  // F flat
        case 5:
            return 13;
        case 6:
            return k < -2 ? 14 : 13;  // G flat
        case 7:
            return 14;
        case 8:
            return 8;
        case 9:
            return 8;
        case 10:
            return 9;
        default:
            return k < -3 ? 10 : 9;  // C flat
    }
}

int ClefOffset(int clefKind) {
    return (clefKind >= 1 && clefKind <= 8) ? 2 * clefKind - 4 : 0;
}

int VariantOffset(int octaveVariant) {
    switch (octaveVariant) {
        case 1:
            return 7;
        case 2:
            return -7;
        case 3:
            return 14;
        case 4:
            return -14;
        default:
            return 0;
    }
}

int FoldPositionCode(int code) {
    while (code <= 0)
        code += 7;
    while (code > kPositionCodeCount)
        code -= 7;
    return code;
}

// Degrees 0 (C) to 6 (B) in the order a signature adds its accidentals.
constexpr int kSharpDegrees[7] = {3, 0, 4, 1, 5, 2, 6};
constexpr int kFlatDegrees[7] = {6, 2, 5, 1, 4, 0, 3};
// Pitch classes of the altered degrees, in the same order (E sharp, B sharp, C flat and F flat included).
constexpr int kSharpPitchClasses[7] = {6, 1, 8, 3, 10, 5, 0};
constexpr int kFlatPitchClasses[7] = {10, 3, 8, 1, 6, 11, 4};
constexpr int kDegreeOfWhiteKey[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};

int KeyCount(int key) {
    int n = std::abs(key);
    return n > 7 ? 7 : n;
}

}  // namespace

int Pitch_SpellInKey(int pitch, int key, int clefKind, int octaveVariant) {
    int f = StepOfPitchClass(Mod(pitch, 12), key);
    // The octave is rounded down: pitches 0 to 7 belong to the octave below pitch 8 as every other pitch
    // class 0 to 7 does; rounding toward zero would spell them an octave too high.
    return FloorDiv(pitch - 8, 12) * 7 + f - 28 + ClefOffset(clefKind) + VariantOffset(octaveVariant);
}

int Pitch_AccidentalInKey(int pitch, int key) {
    int pc = Mod(pitch, 12);
    int k = key;
    if (k == 0) {
        if (pc == 1 || pc == 6 || pc == 8)
            return 1;
        if (pc == 3 || pc == 10)
            return -1;
        return 0;
    }
    if (k > 0) {
        switch (pc) {
            case 0:
                return k > 3 ? 1 : 0;
            case 2:
                return k == 6 ? 2 : 0;
            case 5:
                return k > 2 ? 1 : 0;
            case 7:
                return k == 5 ? 2 : 0;
            case 9:
                return k == 7 ? 2 : 0;
            case 10:
                return k >= 2 ? 1 : -1;
            case 1:
            case 3:
            case 6:
            case 8:
                return 1;
            default:
                return 0;  // 4 and 11
        }
    }
    switch (pc) {
        case 1:
            return k < -1 ? -1 : 1;
        case 3:
        case 8:
        case 10:
            return -1;
        case 4:
            return k < -4 ? -1 : 0;
        case 6:
            return k < -2 ? -1 : 1;
        case 11:
            return k < -3 ? -1 : 0;
        default:
            return 0;
    }
}

int Pitch_StepInOctave(int pitch, int key, int clefKind, int octaveVariant) {
    return FoldPositionCode(Pitch_SpellInKey(pitch, key, clefKind, octaveVariant));
}

bool Pitch_FitsKey(int pitch, bool altered, int key) {
    int pc = Mod(pitch, 12);
    int count = KeyCount(key);
    if (!altered) {
        int degree = kDegreeOfWhiteKey[pc];
        if (degree < 0)
            return false;  // a black key cannot be an unaltered note
        const int* order = key > 0 ? kSharpDegrees : kFlatDegrees;
        for (int i = 0; i < count; ++i) {
            if (order[i] == degree)
                return false;
        }
        return true;
    }
    const int* classes = key > 0 ? kSharpPitchClasses : kFlatPitchClasses;
    for (int i = 0; i < count; ++i) {
        if (classes[i] == pc)
            return true;
    }
    return false;
}

int Pitch_AlterAfterTranspose(int pitch, int alteration, int semitones) {
    int s = semitones;
    int t = alteration;
    int moved = Mod(pitch + s, 256);
    int p = Pitch_AccidentalInKey(moved, 0);
    int pc = moved % 12;
    if (s % 12 == 0)
        return t;
    int d;
    if (s % 2 != 0) {
        d = std::abs(s % 12) > 6 ? s : -s;
    } else {
        d = std::abs(s % 12) <= 6 ? s : -s;
    }
    bool sharpens = p == 0 && pc != 0 && pc != 5;  // a white key with a black key a semitone below
    bool flattens = p != 0 || pc == 4 || pc == 11;
    if (d > 0) {
        switch (t) {
            case 1:
            case 2:
                return sharpens ? 2 : 1;
            case -1:
                return flattens ? -1 : 0;
            case -2:
                return flattens ? -1 : -2;
            case 0:
                return p != 0 ? 1 : 0;
            default:
                return t;
        }
    }
    switch (t) {
        case 1:
            return sharpens ? 0 : 1;
        case 2:
            return sharpens ? 2 : 1;
        case -1:
        case -2:
            return flattens ? -1 : -2;
        case 0:
            return p != 0 ? -1 : 0;
        default:
            return t;
    }
}

int Pitch_SpellTransposed(int pitch, int alteration, int semitones, int clefKind, int octaveVariant) {
    int moved = pitch + semitones;
    int f = Pitch_SpellInKey(moved, 0, clefKind, octaveVariant);
    int r = Pitch_AlterAfterTranspose(pitch, alteration, semitones);
    int pc = Mod(moved, 12);
    if (r == -2)
        f += 1;
    if (r == 2)
        f -= 1;
    // The flat spelling of these notes lies one step higher, the sharp spelling of those one lower.
    if (r == -1 && (pc == 1 || pc == 4 || pc == 6 || pc == 8 || pc == 11))
        f += 1;
    if (r == 1 && (pc == 0 || pc == 3 || pc == 5 || pc == 10))
        f -= 1;
    return FoldPositionCode(f);
}

int Pitch_SemitoneOfStep(bool negate, int step, int accidentalKind) {
    static constexpr int kTables[3][7] = {{1, 3, 5, 6, 8, 10, 12},   // sharp
                                          {0, 2, 4, 5, 7, 9, 11},    // natural
                                          {-1, 1, 3, 4, 6, 8, 10}};  // flat
    int kind = (accidentalKind >= 0 && accidentalKind <= 2) ? accidentalKind : 1;
    int semitone = FloorDiv(step, 7) * 12 + kTables[kind][Mod(step, 7)];
    return negate ? -semitone : semitone;
}

int KeySig_Transpose(int key, int semitones, bool downward) {
    int a = key;
    int d = downward ? -semitones : semitones;
    // A downward move of whole octaves gives 12, which leaves the key as it is, like 0.
    int m = d >= 0 ? d % 12 : 12 - (-d) % 12;
    int result = a;
    switch (m) {
        case 1:
            result = a < -1 ? a + 7 : a - 5;
            break;
        case 2:
            result = a > 3 ? a - 10 : a + 2;
            break;
        case 3:
            result = a < -3 ? a + 9 : a - 3;
            break;
        case 4:
            result = a > 1 ? a - 8 : a + 4;
            break;
        case 5:
            result = (a >= -5 && a <= 6) ? a - 1 : (a < -5 ? a + 11 : a - 13);
            break;
        case 6:
            result = a < 0 ? a + 6 : a - 6;
            break;
        case 7:
            result = a > 4 ? a - 11 : a + 1;
            break;
        case 8:
            result = a < -2 ? a + 8 : a - 4;
            break;
        case 9:
            result = a > 2 ? a - 9 : a + 3;
            break;
        case 10:
            result = a < -4 ? a + 10 : a - 2;
            break;
        case 11:
            result = a < 1 ? a + 5 : a - 7;
            break;
        default:
            break;
    }
    // Moving up prefers the flat keys of six and seven accidentals, moving down the sharp ones.
    if (semitones > 0) {
        if (result == 6)
            result = -6;
        if (result == 7)
            result = -5;
    } else if (semitones < 0) {
        if (result == -6)
            result = 6;
        if (result == -5)
            result = 7;
    }
    return result;
}

void KeySig_StepAccidentals(int16_t table[kPositionCodeCount], bool sharps, int count, int clefCode) {
    for (int i = 0; i < kPositionCodeCount; ++i)
        table[i] = 0;
    if (clefCode < 0 || clefCode > 7)
        return;
    static constexpr int kClefShift[8] = {0, 0, 5, 3, 1, 6, 4, 2};
    int n = count < 0 ? 0 : (count > 7 ? 7 : count);
    const int* order = sharps ? kSharpDegrees : kFlatDegrees;
    for (int k = 1; k <= kPositionCodeCount; ++k) {
        int degree = clefCode == 0 ? (k + 6) % 7 : (k + 4 + kClefShift[clefCode]) % 7;
        for (int i = 0; i < n; ++i) {
            if (order[i] == degree)
                table[k - 1] = sharps ? 1 : -1;
        }
    }
}
