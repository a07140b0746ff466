// Moving stave lines between staves: the line at the caret of the current system is made to show another
// stave (instrument) by moving that system's music from one stave stream into another, pushing the lines
// in between aside, creating a new stave for it, or renaming a stave. Stave slots own their stream, page
// start column, name and seven attributes (line count, tablature and hidden flags, small-stave flag and
// three stave values), which the operations move, copy and exchange as one set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "documents/page_store/page_buffer.h"

// Message keys.
constexpr const char* kErrMoveNoRoom = "ER_memts";            // the target stave cannot grow
constexpr const char* kErrNewStaveNoRoom = "ER_memcs";        // no stream for a new stave
constexpr const char* kErrExchangeScratch = "ER_memss";       // no scratch area for the first-page exchange
constexpr const char* kErrExchangeEndless = "ER_badshft";     // the first-page exchange needed 200 passes
constexpr const char* kErrNoFreeBelow = "ER_noinstf";         // no free stave numbers below the line
constexpr const char* kErrNoFreeAbove = "ER_noinstp";         // no free stave numbers above the line
constexpr const char* kErrNoStaveSlot = "ER_staveslotsfull";  // all 64 staves are in use
constexpr const char* kErrNoSuchSystem = "ER_stavesystem";    // a stave lacks the system on this page

// Where the first-page exchange takes its scratch area: null takes it from the general heap. A source
// answers a block that std::free releases, or null when it has none; tests put a refusing one here,
// since a heap that refuses cannot be had on demand.
struct StaveMoveServiceState {
    void* (*allocateScratch)(size_t bytes) = nullptr;
};
extern StaveMoveServiceState StaveMoveServices;

// The name of a new instrument, or the new name of an instrument, filled by the caller before
// Score_ShiftStaves.
extern char16_t StaveNewName[kStaveNameUnits];

// Moves the current line (which shows stave `from`) so that it shows stave `to`, shifting the lines in
// between; then forgets the stave line list, lays the page out again and writes its data.
void Score_MoveStaves(int32_t from, int32_t to);
// One move of the current line from stave src to stave dst: dst = the slot count makes a new stave after
// src (or, for a line that shows its stave for the first time, renames src). clearLines: forget the stave
// line list at the end.
void Score_ShiftStaves(int32_t src, int32_t dst, bool clearLines);
// Moves the items of system `system` of the current page from stave `from` to the front of the same
// system of stave `to`; `from` keeps the system's closing marker. False when `to` cannot grow, or when a
// stave has no such system on the page (reported by message key, nothing moved).
bool Stave_MoveSystem(int32_t from, int32_t to, int32_t system);
// The items of system `system` of page `page` (from 1) in the stave: from the position after its
// system-th end-of-system marker (counted from the page's start) to its closing marker, or to the
// stream's end when none follows. A start at or beyond the end gives (length - 1, length).
void ScoreStream_SystemRange(int32_t page, int32_t system, int32_t stave, int32_t* start, int32_t* end);
// A later (earlier) line of the current line's system shows the stave.
bool StaveLine_FollowsInSystem(int32_t stave);
bool StaveLine_PrecedesInSystem(int32_t stave);
// The line showing the stave in the system becomes the current line; unchanged when there is none.
void StaveLine_Select(int32_t system, int32_t stave);
// The stave's whole stream holds nothing but end-of-system, page-break and end markers (false for a
// slot that is not a stave of the score).
bool ScoreStream_IsEmpty(int32_t stave);
