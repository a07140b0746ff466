// Fixed-size symbol recognition: the pixel pieces left on the page once stems, noteheads, beams, slurs
// and bar lines are erased become atoms; neighbouring atoms are clustered, and each cluster is divided
// into the symbols whose readings cost least overall. Every reading becomes a fixed-size symbol and a node
// of the object graph, associated with the other readings of its pixels and with the objects it touches.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/maths/geometry.h"
#include "engine/page/concomp_record.h"
#include "engine/symbols/symbol_classifier.h"

void Fssrecog_Run();
void Fssrecog_FreeAll();

// The steps, open to tests.
bool Fssrecog_IsSpeck(const ConcompRecord* component);
// Removes the readings a part's place rules out; box exclusive.
void Fssrecog_FilterReadings(MclassifResult* readings, int32_t left, int32_t top, int32_t right,
                             int32_t bottom);
// The rows at one end of a w x h raster (the bottom, else the top) that a rest's own ledger line takes:
// 0 when the rows there are no line or the shape beyond is not narrower on both sides; otherwise the
// shape beyond narrows coreLeft and coreRight (raster columns) to its ink.
int32_t Fssrecog_LedgerRows(const uint8_t* raster, int32_t w, int32_t h, bool bottom, int32_t* coreLeft,
                            int32_t* coreRight);
// Whether boxes of other atoms abut the part (within a pixel) at both its left and its right side and
// share rows with it: then the part is a piece of a longer stroke, and no long rest.
bool Fssrecog_ContinuesOnBothSides(const EngineBox& part, const std::vector<EngineBox>& others);
// A symbol a stroke runs through or out of (a slur over a rest, touching its end): of a component's ink per
// column, the one block of columns holding more than strokeInk, narrowest to widest columns wide, with the
// stroke's columns running out at least runsOut to one side. False when there is no such block, or two.
bool Fssrecog_BlockOnAStroke(const std::vector<int32_t>& columnInk, int32_t strokeInk, int32_t narrowest,
                             int32_t widest, int32_t runsOut, int32_t* first, int32_t* last);
// Recognises one cluster of atoms (numbers in chain order); more than 8 is a fatal stop.
void Fssrecog_Cluster(const int32_t* atoms, int n);
// maxW and maxH of the page: 6 and 10 stave spaces, at most 499.
int32_t Fssrecog_MaxWidth();
int32_t Fssrecog_MaxHeight();
