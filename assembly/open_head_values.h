// Open heads that stand for crotchets. Some engravers draw a crotchet with an open head when the score asks
// for one; on the page it is a minim head on a stem, and only the bar's time and spacing tell them apart.
#pragma once

#include <cstdint>

#include "assembly/rhythm/voice_times.h"

// Whether the open stemmed chord (value code 6, no dots, no beam, no tuplet, alone in its row) at
// (row, entry) may be read as a crotchet: the page gives it no more room than the bar's crotchets get (the
// largest step from a row of crotchets to the next, an eighth more for rounding). The bar's last row has no
// step of its own; it may when the row before it holds crotchets reached at a crotchet's step. A bar without
// a spaced crotchet answers false. cost is the search's price of the change.
bool OpenHeadAsCrotchet(const CandidateTable& table, const int32_t counts[], int rows, int row, int entry,
                        int32_t* cost);
