// Reading the engine's score description for the stages: the existence tests that keep every accessor
// inside the description, and the chord's articulation marks with their objects.
#include "stages/engine_description_view.h"

#include <algorithm>
#include <iterator>

// Answers range-checked questions about page 0 of the engine's description and about single chords
// of it. A stave counts as held only once the page, the system and the stave have been tested in
// that order. The articulation helpers gather a chord's separate mark fields into arrays, so that
// callers can number or count them.
bool EngineDescriptionHolds(int32_t system, int32_t staveInSystem) {
    const ScoreDescription& d = Mscript_Description();
    if (d.pages == nullptr || d.npages < 1 || system < 0 || staveInSystem < 0) {
        return false;
    }
    if (system >= Mscript_NumSystems(0)) {
        return false;
    }
    return staveInSystem < Mscript_NumStaves(0, system);
}

// The order must match kArticulationMarkKinds, which callers index with the same k: 1 is staccato
// in both. An index outside 0 to 7 reads as an unset mark.
uint8_t ChordArticulationByte(const ScoreChord& chord, int32_t k) {
    const uint8_t bytes[kChordArticulationBytes] = {chord.accent,        chord.staccato, chord.marcato,
                                                    chord.staccatissimo, chord.tenuto,   chord.pause,
                                                    chord.upbow,         chord.downbow};
    return k >= 0 && k < kChordArticulationBytes ? bytes[k] : 0;
}

int32_t ChordArticulationObjectCount(const ScoreChord& chord) {
    const uint8_t marks[] = {chord.accent, chord.staccato, chord.marcato,   chord.staccatissimo,
                             chord.tenuto, chord.pause,    chord.upbow,     chord.downbow,
                             chord.trill,  chord.mordent,  chord.invmordent};
    const auto set = static_cast<int32_t>(
        std::count_if(std::begin(marks), std::end(marks), [](uint8_t m) { return m != 0; }));
    // The cap lets the result bound an index into the chord's articulation objects.
    return std::min(set, kChordArticulationRefs);
}

void NoteAccidentalRefs(const ScoreNote& note, ObjectRef refs[2]) {
    refs[0] = kNoObject;
    refs[1] = kNoObject;
}
