// The stem finder: thin vertical strokes of notes. Thin horizontal runs are stacked into pieces, pieces
// are clustered into straight lines and lines across gaps into candidates; each candidate must pass a
// per-row profile test, is stretched over its black ends and fitted to a head and a beam. Each stem's top
// and bottom go into the point registry (kinds 6 and 7).
#pragma once

#include <cstdint>

#include "engine/objects/object_point.h"
#include "engine/objects/pixel_erase.h"

struct StemRecord {
    int32_t topRow;
    int32_t topX;
    int32_t bottomRow;
    int32_t bottomX;
    int32_t width;  // mean width, 1/1024 pixel
    int32_t cost;   // 0..1379, lower is better
    int32_t gap;    // longest run of white rows along the stem, percent of the local space
};

inline constexpr int32_t kStemMaxCost = 1379;

void Findstem_Find();
int32_t Findstem_Count();
// Every accessor that takes a stem stops the page for an index outside [0, count).
ObjectPoint Findstem_Top(int stem);
ObjectPoint Findstem_Bottom(int stem);
int32_t Findstem_Width(int stem);
int32_t Findstem_Cost(int stem);
bool Findstem_IsSolid(int stem);
const StemRecord& Findstem_Record(int stem);
// Moves an end to a row strictly between the two ends; any other row changes nothing.
void Findstem_SetTop(int stem, int32_t row);
void Findstem_SetBottom(int stem, int32_t row);
// Appends the parts above and below the row (top <= row < bottom, else a fatal stop) as two new stems;
// the split stem stays. Answers the new count.
int32_t Findstem_Split(int stem, int32_t row, int* first, int* second);
// Of two stems on one column, whether one stands above the other, their rows overlapping by less than half a
// space: in a unison of two voices whose heads are set side by side, the left head's up-stem and the right
// head's down-stem stand on one column, each ending where it joins its head. They are two stems, not two
// readings of one stroke, which share more of their rows or one of their ends.
bool Findstem_MeetEndToEnd(int a, int b);
void Findstem_Delete(int stem);
// Two triangles covering the stem, in new engine heap blocks.
void Findstem_Outline(int stem, EraseShape* shape);
void Findstem_Free();

// The stem's column at a row, on the straight line between its ends, rounded half away from zero; a
// stem whose ends share a row answers its top column.
int32_t Findstem_ColumnAt(int stem, int32_t row);
// Frees the table alone (Findstem_Free also resets the finder's parameters).
void Findstem_FreeTable();
// Appends a stem as the finder does (points included); for tests and for the finder's last step.
int Findstem_Add(const StemRecord& record);
