// The chords of one bar: once a page the accidentals, articulations and augmentation dots are attached to
// their noteheads; then, bar by bar, the heads, stems and beams inside the bar's box are gathered from the
// object graph and turned into the description's chord records (rests included), with their flags,
// beams, dots, articulations, stem directions and tuplets settled. The bar calculations call it.
#pragma once

#include <cstdint>

#include "engine/description/score_description.h"
#include "engine/maths/fractions.h"

// The bar's lists, as the engine keeps them.
inline constexpr int kBarHeads = 1000;
inline constexpr int kBarStems = 200;
inline constexpr int kBarBeams = 500;
inline constexpr int kBarChords = 100;

// The box of the bar on its stave: rows [top, bottom), columns [left, right).
struct BarBox {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// Attachments, once a page, in this order.
void Barcalcs_AttachAccidentals();
void Barcalcs_AttachArticulations();
void Barcalcs_AttachDots();

// Fills the bar's chord list from the objects in the box that belong to the staff-table stave; the group
// and tuplet counters restart with every bar. Answers the number of chords.
int32_t Barcalcs_AssembleChords(int stave, const BarBox& box);
const ScoreChord* Barcalcs_Chords();
int32_t Barcalcs_ChordCount();
// Empties the lists and the used marks of nothing else: the heads keep theirs for the page.
void Barcalcs_ClearChords();

// The pieces, for tests and for the bar calculations.
ScoreChord Barcalcs_NewChord();
// The stem's column of a chord: the middle of its two stem points.
int32_t Barcalcs_StemColumn(const ScoreChord& chord);
// The rule of the stem direction, from the stem's ends and the rows of the chord's heads.
bool Barcalcs_StemUp(const ScoreChord& chord);
// The tuplet factor of a number for the written total of its chords; null when the number does not fit.
Fraction Barcalcs_TupletTransform(int number, Fraction total);
bool Barcalcs_ChordsApart(const ScoreChord& first, const ScoreChord& second);
// The stem index a chord record carries, -1 for none.
int32_t Barcalcs_ChordStem(const ScoreChord& chord);
// The attached symbols of a chord: its count.
int32_t Barcalcs_AttachedCount(const ScoreChord& chord);
