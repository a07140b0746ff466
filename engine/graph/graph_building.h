// Building the page's object graph from its separately found objects, in four steps of the page
// pipeline: word nodes after text-line finding; object nodes with their junctions and competitions after
// the slur finder; the links of the fixed-size symbols after symbol recognition; and last the key
// signatures, built here from runs of sharps or flats and linked to the clefs.
#pragma once

#include <cstdint>

#include "engine/symbols/fixed_symbols.h"

// Above this many live nodes a page keeps its nodes but gets no object links.
inline constexpr int32_t kMocgMostLinkedNodes = 6000;

void Makemocg_AddTextNodes();
void Makemocg_AddObjects();
void Makemocg_LinkSymbols();
void Makemocg_KeySignatures();

// The graph kind that a point kind of the line-end registry stands for; 12 or more is a fatal stop.
int Makemocg_KindOfPoint(int pointKind);
// Adds the key signature of the symbols (sharps or flats, in chain order) to the table and the graph;
// answers its index.
int32_t Makemocg_AddKeySignature(const int32_t* members, int count);
