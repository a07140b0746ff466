// The hairpin finder: connected components that have the size and shape of a wedge of two straight arms
// meeting at a tip. Each is kept with its box and the side it opens to; hairpins are not registered as
// points.
#pragma once

#include <cstdint>

#include "engine/page/concomp_record.h"

struct HairpinRecord {
    int8_t direction;  // +1 opens to the right (tip on the left), -1 opens to the left
    int32_t top;
    int32_t bottom;  // exclusive
    int32_t left;
    int32_t right;  // exclusive
};

void Findhpin_Find();
int32_t Findhpin_Count();
int32_t Findhpin_Top(int hairpin);
int32_t Findhpin_Bottom(int hairpin);
int32_t Findhpin_Left(int hairpin);
int32_t Findhpin_Right(int hairpin);
int32_t Findhpin_Direction(int hairpin);
void Findhpin_Free();
// +1, -1 or 0 for one component.
int Findhpin_Classify(const ConcompRecord* component);
