// Where the score stands at each moment of the last MIDI file written: the timing table of sounding items
// (page, rectangle, time) and, for playback files, the table of bar ends. Rebuilt by every MIDI write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PlaybackTimingEntry {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    int16_t page;
    int16_t stave;
    float time;
};

struct PlaybackBarEntry {
    double time;
    int32_t barLines;
    int32_t system;
    int32_t page;
};

constexpr int kTimingEntriesPerPage = 4096;
constexpr int kPlaybackBarTableCapacity = 65536;

struct PlaybackTablesRecord {
    std::vector<PlaybackTimingEntry> timing;
    size_t timingCapacity = 0;
    std::vector<PlaybackBarEntry> bars;
};
extern PlaybackTablesRecord PlaybackTables;

// Where a score item was drawn: its left and right, the top and bottom of its system and the index of its
// page stave record. False when the item is not on the page.
struct PlaybackItemPlace {
    int32_t left, right, top, bottom;
    int16_t stave;
};
using PlaybackItemLocator = bool (*)(int32_t page, int32_t stream, int32_t position, PlaybackItemPlace* out);
// The locator in use; null restores the one that lays out the open score's pages.
void PlaybackTiming_SetLocator(PlaybackItemLocator locator);
bool PlaybackTiming_Locate(int32_t page, int32_t stream, int32_t position, PlaybackItemPlace* out);

void PlaybackTiming_Reset(int32_t pageCount);
void PlaybackTiming_Add(const PlaybackItemPlace& place, int16_t page, float time);
// Orders the entries by time (equal times keep their order) and merges entries of exactly equal times.
void PlaybackTiming_Finish();

// The latest entry at or before seconds + 1 ms (the smaller left among equals); all 0 when none.
// rectangle: top, left, bottom, right.
void PlaybackPositionAtTime(double seconds, int32_t* page, int32_t rectangle[4], float* time);
// The entry of the page nearest to x (nearest) or in the band top <= y < bottom; see the timing table.
void PlaybackPositionAtBar(int32_t x, int32_t y, int32_t page, int32_t rectangle[4], float* time,
                           bool nearest, int32_t staveFrom, int32_t staveTo);
// One line per entry: time, page, left, top, bottom. Answers the count, -1 when the file cannot be made.
int PlaybackTable_Dump(const char* path);
