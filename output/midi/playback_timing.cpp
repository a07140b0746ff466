// The playback timing tables. Entries arrive track by track, so the table is put in time order once the
// file is complete; entries of the same moment on several staves become one entry covering them all.
#include "output/midi/playback_timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "documents/page_store/page_buffer.h"
#include "documents/score_document/open_score_pages.h"
#include "score/editing/layout_item_table.h"

// Keeps a table of timed rectangles for sounding items and answers where playback stands at a
// given time or near a given point. A write calls Reset first, since the capacity starts at 0 and
// Add drops entries until it is raised; Add then appends in arrival order, and Finish sorts and
// merges. The position queries scan the whole table and clear their answers before searching, so a
// miss leaves zeros. Item places come from a replaceable locator, which is kept apart from the
// table.
PlaybackTablesRecord PlaybackTables;

namespace {

// Looks the item up in the layout of its page; the system's extent is the measured extent of the line.
bool LocateInLayout(int32_t page, int32_t stream, int32_t position, PlaybackItemPlace* out) {
    // The index is checked at both ends before it is used, so a failed selection leaves the output
    // untouched.
    const int32_t index = SelectPageItem(page, stream, position, nullptr);
    if (index < 0 || index >= kLayoutTableEntries) {
        return false;
    }
    const LayoutEntry& entry = LayoutItemTable.entries[index];
    out->left = entry.left;
    out->right = entry.right;
    out->top = entry.top;
    out->bottom = entry.bottom;
    out->stave = static_cast<int16_t>(entry.line);
    // The item's own top and bottom stay in place when its line is outside the measured range or
    // either extent is unset.
    if (entry.line >= 0 && entry.line < kMeasuredLineMax) {
        const int32_t top = MeasuredLineList.lineTop[entry.line];
        const int32_t bottom = MeasuredLineList.lineBottom[entry.line];
        if (top != kLineTopNone && bottom != kLineBottomNone) {
            out->top = top;
            out->bottom = bottom;
        }
    }
    return true;
}

struct TimingState {
    PlaybackItemLocator locator = LocateInLayout;
};
TimingState g_timing;

void ClearOut(int32_t* page, int32_t rectangle[4], float* time) {
    *page = 0;
    rectangle[0] = rectangle[1] = rectangle[2] = rectangle[3] = 0;
    *time = 0;
}

void Answer(const PlaybackTimingEntry& e, int32_t* page, int32_t rectangle[4], float* time) {
    *page = e.page;
    // The answer runs top, left, bottom, right, which is not the order of the entry's fields.
    rectangle[0] = e.top;
    rectangle[1] = e.left;
    rectangle[2] = e.bottom;
    rectangle[3] = e.right;
    *time = e.time;
}

}  // namespace

void PlaybackTiming_SetLocator(PlaybackItemLocator locator) {
    g_timing.locator = locator != nullptr ? locator : LocateInLayout;
}

bool PlaybackTiming_Locate(int32_t page, int32_t stream, int32_t position, PlaybackItemPlace* out) {
    return g_timing.locator(page, stream, position, out);
}

void PlaybackTiming_Reset(int32_t pageCount) {
    PlaybackTables.timing.clear();
    // Three pages allow 12288 entries; a count of zero or less is treated as one page, 4096. The
    // bar table is not cleared here.
    PlaybackTables.timingCapacity = static_cast<size_t>(std::max(pageCount, 1)) * kTimingEntriesPerPage;
}

void PlaybackTiming_Add(const PlaybackItemPlace& place, int16_t page, float time) {
    // A full table drops further entries without telling the caller.
    if (PlaybackTables.timing.size() >= PlaybackTables.timingCapacity) {
        return;
    }
    PlaybackTables.timing.push_back(
        {place.left, place.right, place.top, place.bottom, page, place.stave, time});
}

void PlaybackTiming_Finish() {
    std::vector<PlaybackTimingEntry>& t = PlaybackTables.timing;
    if (t.size() < 2) {
        return;
    }
    // Stability matters to the merge below: among equal times the entry added last comes last, and
    // its page and stave survive.
    std::stable_sort(t.begin(), t.end(), [](const PlaybackTimingEntry& a, const PlaybackTimingEntry& b) {
        return a.time < b.time;
    });
    std::vector<PlaybackTimingEntry> merged;
    merged.reserve(t.size());
    for (const PlaybackTimingEntry& e : t) {
        // Comparing with the last merged entry is enough because sorting has made equal times
        // neighbours. The match is exact, so times differing by a fraction of a millisecond stay
        // separate.
        if (!merged.empty() && merged.back().time == e.time) {
            PlaybackTimingEntry later = e;
            const PlaybackTimingEntry& earlier = merged.back();
            later.left = std::min(later.left, earlier.left);
            later.right = std::min(later.right, earlier.right);
            // Two staves with extents 100 to 180 and 300 to 380 give one entry from 100 to 380.
            later.top = std::min(later.top, earlier.top);
            later.bottom = std::max(later.bottom, earlier.bottom);
            merged.back() = later;
        } else {
            merged.push_back(e);
        }
    }
    t.swap(merged);
}

void PlaybackPositionAtTime(double seconds, int32_t* page, int32_t rectangle[4], float* time) {
    ClearOut(page, rectangle, time);
    const PlaybackTimingEntry* best = nullptr;
    for (const PlaybackTimingEntry& e : PlaybackTables.timing) {
        // For 2.0 seconds an entry at 2.0005 still counts and one at 2.002 does not. Skipping
        // instead of stopping keeps the search independent of table order.
        if (e.time > seconds + 0.001) {
            continue;
        }
        if (best == nullptr || e.time > best->time || (e.time == best->time && e.left < best->left)) {
            best = &e;
        }
    }
    if (best != nullptr) {
        Answer(*best, page, rectangle, time);
    }
}

void PlaybackPositionAtBar(int32_t x, int32_t y, int32_t page, int32_t rectangle[4], float* time,
                           bool nearest, int32_t staveFrom, int32_t staveTo) {
    int32_t ignored = 0;
    ClearOut(&ignored, rectangle, time);
    const PlaybackTimingEntry* left = nullptr;
    const PlaybackTimingEntry* right = nullptr;
    const PlaybackTimingEntry* near = nullptr;
    for (const PlaybackTimingEntry& e : PlaybackTables.timing) {
        if (e.page != page) {
            continue;
        }
        // A from of 2 with a to of -1 accepts stave 2 alone, 2 with 4 accepts staves 2 to 4, and
        // two negative bounds accept every stave.
        if (staveFrom >= 0 && staveTo == -1) {
            if (e.stave != staveFrom) {
                continue;
            }
        } else if ((staveFrom >= 0 && e.stave < staveFrom) || (staveTo >= 0 && e.stave > staveTo)) {
            continue;
        }
        if (nearest) {
            // This mode ignores y. On equal distances the entry met first is kept.
            if (near == nullptr || std::abs(e.left - x) < std::abs(near->left - x)) {
                near = &e;
            }
            continue;
        }
        if (!(e.top <= y && y < e.bottom)) {
            continue;
        }
        // With left edges 40, 90 and 130, an x of 100 picks 90. An x of 30 has nothing to its left
        // and falls back to 40.
        if (e.left <= x) {
            if (left == nullptr || x - e.left < x - left->left) {
                left = &e;
            }
        } else if (right == nullptr || e.left - x < right->left - x) {
            right = &e;
        }
    }
    const PlaybackTimingEntry* chosen = nearest ? near : (left != nullptr ? left : right);
    if (chosen != nullptr) {
        int32_t p = 0;
        Answer(*chosen, &p, rectangle, time);
    }
}

int PlaybackTable_Dump(const char* path) {
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) {
        return -1;
    }
    for (const PlaybackTimingEntry& e : PlaybackTables.timing) {
        std::fprintf(f, "%.2f, %d, %d, %d, %d\n", e.time, e.page, e.left, e.top, e.bottom);
    }
    std::fclose(f);
    return static_cast<int>(PlaybackTables.timing.size());
}
