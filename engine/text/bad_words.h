// The bad-word search: a word whose spelling confidence is poor is cut into characters again in other
// ways over its cells, each alternative is read and spelled, and the best reading replaces the word.
// Text-line reading calls it with its own cost functions for gaps, cuts and joins.
#pragma once

#include <cstdint>

#include "engine/text/segmentation_paths.h"
#include "engine/text/word_spelling.h"

constexpr int kBadwordsMinPaths = 80;
constexpr int kBadwordsMaxCells = 14;  // cells one character may span
constexpr int kBadwordsMaxCuts = 31;
constexpr int32_t kBadwordsNoCandidatesCost = 60000;
constexpr int32_t kBadwordsUnsafeCost = 1000;

using BadwordsCostFn = int32_t (*)(int32_t);

// Replaces w with a better reading of its cells when one is found. paths holds at least 80 paths of up to
// 31 cuts; limit is the unclassified-span rate, mode the word cost's.
void Badwords_Search(PathTable* paths, WordResult* w, BadwordsCostFn gap, BadwordsCostFn cut,
                     BadwordsCostFn join, int32_t limit, int mode);
void Badwords_Reset();

// The search's own steps, for tests: the lattice over the word's cells (kept until the search ends or
// the reset), its class costs and the comparison of readings.
void Badwords_BuildLattice(const WordResult& w, BadwordsCostFn gap, BadwordsCostFn cut, BadwordsCostFn join);
const LatticeEntry* Badwords_Lattice(int* cells);
void Badwords_SetClassCosts(int32_t factor, int32_t unclassified);
bool Badwords_IsBetter(const WordResult& current, const WordResult& best);
bool Badwords_IsSafe(const WordResult& best);
int32_t Badwords_PathsTried();
int32_t Badwords_SegmentsClassified();
