// Chord symbols in the three forms the exporters need: the NIFF display text (flat as "@", each
// parenthesis after a backslash), the fingering text of a guitar frame, and the MusicXML harmony element
// read from the chord's text through the chord kind table.
#pragma once

#include <string>

#include "score/streams/score_items.h"

class CXmlOutput;

// Root, suffix and "/" with the bass when it differs from the root. A root or bass of 17 or more, or a
// kind of 50 or more, fails the export check.
std::u16string NiffChordText(const ScoreItem* item, int32_t available);
// Six units: "x" for a string not played, "0" for an open one, else the character 48 + base fret + fret.
std::u16string ChordFrameFingering(const ScoreItem* item, int32_t available);
// The text ChordSymbolText gives for the item's root, kind and bass.
std::u16string MusicXmlChordText(const ScoreItem* item, int32_t available);

struct HarmonyDegree {
    int value;
    int alter;
    const char* type;
};
struct HarmonyKind {
    int code;
    const char16_t* suffix;
    const char* kind;
    int degreeCount;
    HarmonyDegree degrees[4];
};
// The chord kind table searched by suffix; entry 0 is the plain major chord.
const HarmonyKind* HarmonyKindTable(int* count);
// The entry whose suffix starts the chord's suffix (case ignored), from entry 1 on; entry 0 when none
// matches and the kind code is 0; otherwise the export check fails.
const HarmonyKind& HarmonyKindOf(const std::u16string& suffix, int kindCode);
// The harmony element of a chord with its spelled root and bass.
void WriteHarmony(CXmlOutput& writer, char16_t rootStep, int rootAlter, char16_t bassStep, int bassAlter,
                  const HarmonyKind& kind);
