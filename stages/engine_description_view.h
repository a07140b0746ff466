// How the recognition stages and the score assembly read the engine's score description of the page being
// read: whether it holds a stave, and the chord fields they use under the names they use them by (the
// stem's ends and sides, the articulation marks with their objects, a head's accidental objects).
#pragma once

#include <cstdint>

#include "engine/description/score_description.h"

// The articulation marks a chord carries as bytes, in the order the readers take them: accent, staccato,
// marcato, staccatissimo, tenuto, pause, up bow, down bow.
constexpr int kChordArticulationBytes = 8;

// True when the description exists and holds stave staveInSystem of that system (page 0).
bool EngineDescriptionHolds(int32_t system, int32_t staveInSystem);

uint8_t ChordArticulationByte(const ScoreChord& chord, int32_t k);
// The number of articulation objects the chord carries: one for each of its set marks, in their order,
// as far as the chord has room for objects.
int32_t ChordArticulationObjectCount(const ScoreChord& chord);

// The chord's box runs from where a down stem stands (left of the heads) to where an up stem stands
// (right of them), and from the stem's upper end to its lower end.
inline int32_t ChordUpStemX(const ScoreChord& chord) {
    return chord.boxRight;
}
inline int32_t ChordDownStemX(const ScoreChord& chord) {
    return chord.boxLeft;
}
inline int32_t ChordStemTopY(const ScoreChord& chord) {
    return chord.boxTop;
}
inline int32_t ChordStemBottomY(const ScoreChord& chord) {
    return chord.boxBottom;
}

// A head's two accidental objects; the description keeps no objects for accidentals, so both are absent
// (type negative) and readers fall back on the head's own box.
void NoteAccidentalRefs(const ScoreNote& note, ObjectRef refs[2]);

// A box the engine gives for an object that has none (every coordinate the least int32).
inline bool EngineBoxIsEmpty(const EngineBox& box) {
    return box.left == kEmptyBoxValue || box.top == kEmptyBoxValue || box.right == kEmptyBoxValue ||
           box.bottom == kEmptyBoxValue;
}
