// Chord symbol texts and the MusicXML harmony. The kind table is searched in its order: longer suffixes
// stand before their prefixes, so that "m7b5" is found before "m7" and "m".
#include "output/musicxml/chord_harmony.h"

#include "assembly/chord_symbol_texts.h"
#include "foundation/messages/check_or_throw.h"
#include "foundation/text/text_conversion.h"
#include "output/musicxml/xml_writer.h"
#include "score/items/chord_symbol_codec.h"

namespace {

// The range checks of this file end here. The failure is made with two zeros, so it does not tell
// which check failed. CheckOrThrow raises it when ok is false, and the lines after a call may rely
// on the condition.
void Check(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

// Indexed directly by the kind code, so the order is fixed. The codes agree with the code field of
// kKinds: 19 is "m7@5" here and "m7b5" there. A new suffix needs the same code in both tables and
// a higher limit in NiffChordText.
constexpr const char16_t* kNiffSuffixes[50] = {u"",
                                               u"m",
                                               u"m\\(maj7\\)",
                                               u"m\\(add9\\)",
                                               u"5",
                                               u"sus2",
                                               u"sus4",
                                               u"6",
                                               u"6/9",
                                               u"m@6",
                                               u"m6",
                                               u"m6/9",
                                               u"7",
                                               u"7@5",
                                               u"7@9",
                                               u"7#9",
                                               u"7@5#9",
                                               u"7#11",
                                               u"m7",
                                               u"m7@5",
                                               u"maj7",
                                               u"maj7#11",
                                               u"7sus4",
                                               u"9",
                                               u"9@5",
                                               u"maj9",
                                               u"m9",
                                               u"m9@5",
                                               u"m9\\(maj7\\)",
                                               u"9sus4",
                                               u"add9",
                                               u"11",
                                               u"m11",
                                               u"13",
                                               u"m13",
                                               u"maj13",
                                               u"13sus4",
                                               u"aug",
                                               u"aug7",
                                               u"aug7@9",
                                               u"aug7#9",
                                               u"aug9",
                                               u"+",
                                               u"+7",
                                               u"+7@9",
                                               u"+7#9",
                                               u"+9",
                                               u"dim",
                                               u"dim7",
                                               u"13@9"};

// Indexed by the root or bass code. Sharps and flats have codes of their own, so C# (1) and D@ (2)
// are different roots although they sound alike.
constexpr const char16_t* kNiffRoots[17] = {u"C",  u"C#", u"D@", u"D",  u"D#", u"E@", u"E",  u"F", u"F#",
                                            u"G@", u"G",  u"G#", u"A@", u"A",  u"A#", u"B@", u"B"};

// The flat ninth that the dominant seventh with a flat fifth once carried is no part of that chord; the
// entry writes the altered fifth alone.
const HarmonyKind kKinds[52] = {
    {0, nullptr, "major", 0, {}},
    {4, u"5(no3rd)", "major", 1, {{3, 0, "subtract"}}},
    {4, u"5", "major", 1, {{3, 0, "subtract"}}},
    {4, u"5(omit3)", "major", 1, {{3, 0, "subtract"}}},
    {28, u"m9(maj7)", "major-minor", 1, {{9, 0, "add"}}},
    {2, u"m(maj7)", "minor", 1, {{7, 0, "add"}}},
    {3, u"m(add9)", "minor", 1, {{9, 0, "add"}}},
    {21, u"maj7#11", "major-seventh", 1, {{11, 1, "add"}}},
    {36, u"13sus4", "suspended-fourth", 3, {{7, 0, "add"}, {9, 0, "add"}, {13, 0, "add"}}},
    {39, u"aug7b9", "dominant", 2, {{7, 0, "add"}, {9, -1, "add"}}},
    {40, u"aug7#9", "dominant", 2, {{7, 0, "add"}, {9, 1, "add"}}},
    {16, u"7b5#9", "dominant", 2, {{5, -1, "alter"}, {9, 1, "add"}}},
    {22, u"7sus4", "suspended-fourth", 1, {{7, 0, "add"}}},
    {29, u"9sus4", "suspended-fourth", 2, {{7, 0, "add"}, {9, 0, "add"}}},
    {35, u"maj13", "major-13th", 0, {}},
    {5, u"sus2", "suspended-second", 0, {}},
    {6, u"sus4", "suspended-fourth", 0, {}},
    {11, u"m6/9", "minor-sixth", 1, {{9, 0, "add"}}},
    {17, u"7#11", "dominant", 1, {{11, 1, "add"}}},
    {19, u"m7b5", "half-diminished", 0, {}},
    {20, u"maj7", "major-seventh", 0, {}},
    {25, u"maj9", "major-ninth", 0, {}},
    {27, u"m9b5", "minor-ninth", 1, {{5, -1, "alter"}}},
    {30, u"add9", "major", 1, {{9, 0, "add"}}},
    {38, u"aug7", "augmented", 1, {{7, 0, "add"}}},
    {41, u"aug9", "augmented", 1, {{9, 0, "add"}}},
    {44, u"+7b9", "augmented", 2, {{7, 0, "add"}, {9, -1, "add"}}},
    {45, u"+7#9", "augmented", 2, {{7, 0, "add"}, {9, 1, "add"}}},
    {48, u"dim7", "diminished-seventh", 0, {}},
    {8, u"6/9", "major-sixth", 1, {{9, 0, "add"}}},
    {9, u"mb6", "minor", 1, {{6, -1, "add"}}},
    {13, u"7b5", "dominant", 1, {{5, -1, "alter"}}},
    {14, u"7b9", "dominant", 1, {{9, -1, "add"}}},
    {15, u"7#9", "dominant", 1, {{9, 1, "add"}}},
    {24, u"9b5", "dominant-ninth", 1, {{5, -1, "alter"}}},
    {32, u"m11", "minor-11th", 0, {}},
    {34, u"m13", "minor-13th", 2, {{9, 0, "subtract"}, {11, 0, "subtract"}}},
    {49, u"13b9", "dominant-13th", 1, {{9, -1, "alter"}}},
    {37, u"aug", "augmented", 0, {}},
    {47, u"dim", "diminished", 0, {}},
    {10, u"m6", "minor-sixth", 0, {}},
    {18, u"m7", "minor-seventh", 0, {}},
    {26, u"m9", "minor-ninth", 0, {}},
    {31, u"11", "dominant-11th", 0, {}},
    {33, u"13", "dominant-13th", 2, {{5, 0, "subtract"}, {11, 0, "subtract"}}},
    {43, u"+7", "augmented", 1, {{7, 0, "add"}}},
    {46, u"+9", "augmented", 1, {{9, 0, "add"}}},
    {1, u"m", "minor", 0, {}},
    {7, u"6", "major-sixth", 0, {}},
    {12, u"7", "dominant", 0, {}},
    {23, u"9", "dominant-ninth", 0, {}},
    {42, u"+", "augmented", 0, {}},
};

}  // namespace

// Builds the text from the two tables above. Root 0, kind 18 and bass 5 give "C", then "m7", then
// "/E@": "Cm7/E@".
std::u16string NiffChordText(const ScoreItem* item, int32_t available) {
    int root = 0;
    int bass = 0;
    int kind = 0;
    ChordSymbol_Fields(item, available, &root, &bass, &kind);
    // Must stand before the table is read, since the code is used as an index with no other guard.
    Check(root < 17);
    std::u16string text = kNiffRoots[root];
    if (kind != 0) {
        Check(kind < 50);
        text += kNiffSuffixes[kind];
    }
    // An equal bass is not checked again, because the same value has already passed as the root.
    // The comparison is by code, so a bass spelled differently from the root is written even when
    // the pitch is the same.
    if (bass != root) {
        Check(bass < 17);
        text += u"/";
        text += kNiffRoots[bass];
    }
    return text;
}

// Each of the six strings adds one unit, in the order ReadFrame fills the arrays, so a unit's
// place in the text tells its string.
std::u16string ChordFrameFingering(const ScoreItem* item, int32_t available) {
    int frets[6] = {};
    bool played[6] = {};
    int base = 0;
    ChordSymbolItem_ReadFrame(item, available, frets, played, &base);
    std::u16string text;
    for (int s = 0; s < 6; ++s) {
        // The played flag is tested before the fret. An unplayed string may also have fret 0, the
        // value the array starts with, and would otherwise read as open.
        if (!played[s]) {
            // Open strings are taken out before the base is added: with base 4 an open string
            // stays "0", where the sum below would make it "4".
            text += u'x';
        } else if (frets[s] == 0) {
            text += u'0';
        } else {
            // Frets are relative to the base: base 4 and fret 3 give 48 + 7 = 55, the character
            // "7".
            text += static_cast<char16_t>(48 + base + frets[s]);
        }
    }
    return text;
}

std::u16string MusicXmlChordText(const ScoreItem* item, int32_t available) {
    int root = 0;
    int bass = 0;
    int kind = 0;
    ChordSymbol_Fields(item, available, &root, &bass, &kind);
    // The order of arguments changes here: ChordSymbol_Fields fills root, bass, kind, while
    // ChordSymbolText takes root, kind, bass. All three are ints, so a swap would compile
    // unnoticed.
    return ChordSymbolText(root, kind, bass);
}

// The count includes entry 0, whose suffix is null, so a caller that compares suffixes must start
// at 1. The table is static and stays valid for the whole run.
const HarmonyKind* HarmonyKindTable(int* count) {
    *count = 52;
    return kKinds;
}

// A prefix search in which the first hit wins. For "maj7" the entry "maj7#11" is too long, "maj13"
// differs, and "maj7" is met before the bare "m" could take it.
const HarmonyKind& HarmonyKindOf(const std::u16string& suffix, int kindCode) {
    // Starts at 1 because entry 0 has a null suffix, from which no string may be built. The limit
    // must follow the size of kKinds.
    for (int i = 1; i < 52; ++i) {
        const std::u16string entry = kKinds[i].suffix;
        // The length is tested first, so an entry longer than the chord's suffix cannot match on
        // its beginning alone.
        if (suffix.size() >= entry.size() &&
            Str_CompareNoCaseN(suffix.c_str(), entry.c_str(), static_cast<int>(entry.size())) == 0) {
            return kKinds[i];
        }
    }
    // Reached by the plain major chord, whose empty suffix matches no entry from 1 on. A nonzero
    // kind code here means a suffix the table does not know, and the check fails rather than
    // exporting the chord as major.
    Check(kindCode == kKinds[0].code);
    return kKinds[0];
}

// The order root, kind, bass, degrees is the one MusicXML prescribes for harmony, so the blocks
// must not be moved.
void WriteHarmony(CXmlOutput& writer, char16_t rootStep, int rootAlter, char16_t bassStep, int bassAlter,
                  const HarmonyKind& kind) {
    writer.BeginElement("harmony");
    writer.BeginElement("root");
    writer.WriteCharElement("root-step", rootStep);
    // The alter element is optional in MusicXML and its absence means no alteration, so 0 is left
    // out.
    if (rootAlter != 0) {
        writer.WriteNumberElement("root-alter", rootAlter);
    }
    writer.EndElement("root");
    writer.WriteAsciiElement("kind", kind.kind);
    // Step and alteration are both compared: C over C sharp differs only in the alteration and
    // still needs its bass element.
    if (bassStep != rootStep || bassAlter != rootAlter) {
        writer.BeginElement("bass");
        writer.WriteCharElement("bass-step", bassStep);
        if (bassAlter != 0) {
            writer.WriteNumberElement("bass-alter", bassAlter);
        }
        writer.EndElement("bass");
    }
    // Kind 16, "7b5#9", writes two degrees: 5 with alter -1 as "alter", then 9 with alter 1 as
    // "add". Unlike root-alter, degree-alter is required and is written even when 0. The count
    // must not exceed the four slots of the entry.
    for (int d = 0; d < kind.degreeCount; ++d) {
        writer.BeginElement("degree");
        writer.WriteNumberElement("degree-value", kind.degrees[d].value);
        writer.WriteNumberElement("degree-alter", kind.degrees[d].alter);
        writer.WriteAsciiElement("degree-type", kind.degrees[d].type);
        writer.EndElement("degree");
    }
    writer.EndElement("harmony");
}
