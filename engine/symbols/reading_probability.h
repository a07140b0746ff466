// How likely a classifier reading is to be right, from its normalised cost and the size of its box: the
// one measure that symbol recognition and ambiguity resolution weigh readings by.
#pragma once

#include <cstdint>

// 1 / (1 + e^(s (cost / 1024 - 1))) with s = 4 ((width / space) (height / space))^(1/4): a larger symbol
// is judged more sharply, so its cost decides more.
double Ambigres_ReadingProb(int32_t cost, int32_t left, int32_t top, int32_t right, int32_t bottom);
