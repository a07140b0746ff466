// How probable each object of the object graph is: its own recognition cost read through odds fixed per
// kind of object, raised by its best partners in the graph (a notehead by its stem, a stem by its notehead
// and beam or flag, a beam by the stems at its ends, a symbol by what it belongs to) and, for clefs and key
// signatures, adjusted by where they stand. Ambiguity resolution decides its conflicts and drops objects by
// these probabilities; symbol recognition weighs a reading of a box by Ambig_BoxProbability.
#pragma once

#include <cstdint>

struct MocgNode;

inline constexpr double kAmbigLeastProbability = 0.0001;
inline constexpr double kAmbigMostProbability = 0.9999;

// The node's probability, within [kAmbigLeastProbability, kAmbigMostProbability]; a node kind without a
// cost rule is a fatal stop.
double Ambig_Probability(const MocgNode* node);
// The probability of its own cost alone (no partners, no place), not clamped.
double Ambig_OwnProbability(const MocgNode* node);
// The probability a box of that size and cost gets by the fixed-size symbols' rule.
double Ambig_BoxProbability(int32_t cost, int32_t left, int32_t top, int32_t right, int32_t bottom);
// b / (b^(cost / 1024) + b): 0.5 at a cost of 1,024, b / (1 + b) at 0.
double Ambig_CostProbability(int32_t cost, double baseOdds);
int32_t Ambig_NormCost(int kind, int index);
double Ambig_BaseOdds(int kind, int index);
// x raised by one partner of probability q through a link of weight w (1,024 neutral, lower better).
double Ambig_Update(double x, double q, int32_t w);
// x raised by a partner of each of two roles at once.
double Ambig_UpdateTwo(double x, double qA, int32_t wA, double qB, int32_t wB);
// A stem that reaches at least a space beyond its outermost linked noteheads.
bool Ambig_IsLongStem(const MocgNode* stem);

// The place rules on their own, for a probability p already worked out.
// A clef whose left edge stands f_offset / (5 spaces) + 0.2 = f from one space into its stave.
double Ambig_ClefAdjust(double p, double f);
// A key signature with no bar line after a notehead of its stave to its left.
double Ambig_KeySigAfterHead(double q);
// A word of a text line of n words.
double Ambig_TextAdjust(double p, int words);
