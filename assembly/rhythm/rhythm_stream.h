// The rhythm correction between a stave's recognised bar and its candidate table: the bar's chords, rests,
// tuplets and pending texts read into the table, the corrected table written back into the bar's items,
// and the two bar-level entries that the stave-group and page finishing call. The bar lives in a slot of
// the recognition streams; its items' layout marks are the recognition page's item table, one entry per
// item in stream order.
#pragma once

#include <cstdint>

#include "assembly/rhythm/voice_times.h"

struct PageItemRect;

// The recognition page's mark count.
int32_t PageMarkCount();

// Reads the items of [start, end) of the recognition stream slot into the table. firstMark is the mark
// entry of the item at start, or -1 when the bar has none (every position reads 0). The walk stops at the
// first item that runs past end and at the 257th row.
void FillCandidateTable(int slot, int32_t start, int32_t end, int32_t firstMark, CandidateTable& table,
                        int32_t counts[kCandidateRows], int* rows);

// Writes the table back into the bar's items and answers the bar's new end. Everything is worked out
// before the stream changes: when the stream cannot grow or the mark table would pass kLayoutMarkLimit
// the bar keeps its items and its end. Items the fill did not reach are left as they are. With a bar length
// (ticks, above 0) and marks, a bar closed by a bar line at end gives its late voices their hidden rests
// (late_voice_leads.h).
int32_t WriteBackCandidates(int slot, int32_t start, int32_t end, int32_t firstMark,
                            const CandidateTable& table, const int32_t counts[kCandidateRows], int rows,
                            bool clearProtection, int32_t barLength = -1);

// Places a tuplet's mark over or under the event that starts it; aboveFlags[voice] tells later events
// which way to push it.
void PlaceTupletMark(PageItemRect& tuplet, const PageItemRect& event, const CandidateRecord& record,
                     bool aboveFlags[kVoiceCount]);

// The stave-group entry: voices only. staveSlot picks the stave's tablature flag. Answers the new end.
int32_t CombineCandidateRows(int slot, int32_t start, int32_t end, int32_t firstMark, int32_t numerator,
                             int32_t denominatorCode, int staveSlot);
// The page entry: voices and, with a time signature, the combination search. Answers the new end.
int32_t BestCombinationForPage(int slot, int32_t start, int32_t end, int32_t firstMark, int32_t numerator,
                               int32_t denominatorCode, int staveSlot);
