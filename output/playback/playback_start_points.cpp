// Where a playback starts in each stream. Playback follows the score by system and bar line: a start-repeat
// bar line that opens a system before any note is not a bar of its own, so the walk leaves it uncounted,
// and a stave starts at the item after the marker or bar line that completes the wanted counts.
#include <algorithm>

#include "documents/page_store/page_buffer.h"
#include "foundation/settings_store.h"
#include "output/playback/midi_playback.h"
#include "score/editing/caret.h"
#include "score/editing/layout_item_table.h"
#include "score/editing/score_view_services.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_items.h"

namespace {

// Turns a choice made in the score into a byte position for each stream. A walk over one stave
// counts the systems and bar lines completed before the first picked item, and a second walk looks
// for the same counts in every stream, since equal places need not lie at equal offsets. The page
// and both counts are kept in Playback, so a resume repeats the second walk without consulting the
// selection. The starts and ends arrays must each hold kStreamTableEntries positions, because the
// loops fill every slot.
constexpr uint8_t kStartRepeatBar = 0x10;

// Slot 0 is not a stave: staves run from slot 1 up to and including this number, so three streams
// give two staves. The upper bound keeps the last one a valid index of the tables.
int32_t StaveCount() {
    return std::clamp<int32_t>(MainPageBuffer.streamCount - 1, 0, kStreamTableEntries - 1);
}

// A slot without a stream has length 0, so the walks below end before they touch its null pointer.
int32_t Used(int32_t slot) {
    return ScoreStreamTable.base[slot] != nullptr ? std::max<int32_t>(ScoreStreamTable.used[slot], 0) : 0;
}

int32_t CurrentPage() {
    return std::clamp<int32_t>(PageStartTable.currentPage, 1, std::max<int32_t>(PageStartTable.pageCount, 1));
}

// Pages count from 1, rows from 0. An offset past the end of the stream is cut to its length,
// which leaves an empty range instead of a read outside it.
int32_t PageStart(int32_t page, int32_t slot) {
    if (page < 1 || page > kMaxScorePages || slot < 0 || slot >= kPageStartColumns) {
        return 0;
    }
    return std::clamp<int32_t>(PageStartTable.rows[page - 1][slot], 0, Used(slot));
}

// One item of the walk; answers whether it completed a system or a counted bar line.
bool CountItem(const uint8_t* item, PlaybackCount* count) {
    const uint8_t byte = item[0];
    const int kind = byte & 7;
    if (byte == kEndOfSystem) {
        ++count->systems;
        // Bars restart with each system, so a place is a pair: systems ended since the page start,
        // then bars within the current one.
        count->bars = 0;
        count->noteSeen = false;
        count->barSeen = false;
        return true;
    }
    if (kind == kItemChord || kind == kItemRest) {
        count->noteSeen = true;
        return false;
    }
    if (kind != kItemBar) {
        return false;
    }
    if (byte > kEndOfSystem) {
        count->noteSeen = false;
        return false;
    }
    // Start-repeat, chord, bar line, chord, start-repeat gives two bars: the first item is passed
    // over, the last counts because a chord precedes it. Once a bar has been counted, barSeen
    // makes a start-repeat count even with no note before it.
    const bool uncounted = byte == kStartRepeatBar && !count->noteSeen && !count->barSeen;
    count->noteSeen = false;
    if (uncounted) {
        return false;
    }
    ++count->bars;
    count->barSeen = true;
    return true;
}

// True when the stave holds nothing before the marker of that system. A stream that has already
// run out gives at == used and does not pass as empty.
bool EmptyAtStart(int32_t slot, int32_t page, int32_t system) {
    const int32_t used = Used(slot);
    const int32_t at =
        system == 0 ? PageStart(page, slot) : Playback_FindStart(slot, PageStart(page, slot), system, 0);
    return at < used && ScoreStreamTable.base[slot][at] == kEndOfSystem;
}

// The fallback when no stave entry is picked. With both counts at 0, Playback_ResumeStart returns
// to these same page starts.
void PlayFromPageStart(int32_t page, int32_t* starts) {
    std::fill(Playback.stavePlayFlags, Playback.stavePlayFlags + kStreamTableEntries, 0);
    for (int32_t slot = 1; slot <= StaveCount(); ++slot) {
        Playback.stavePlayFlags[slot] = 1;
    }
    for (int32_t slot = 0; slot < kStreamTableEntries; ++slot) {
        starts[slot] = PageStart(page, slot);
    }
    Playback.startPage = page;
    Playback.startSystem = 0;
    Playback.startBarCount = 0;
}

bool PlaybackSystemsSetting() {
    const int group = Prefs_OpenGroup(u"General settings", 0);
    const char16_t* value = Prefs_GetString(group, kPlaybackSystemsSetting, u"True", true);
    return value != nullptr && std::u16string(value) == u"True";
}

// The layout entries that choose the start: the systems on screen, the selection, or the caret.
std::vector<int32_t> PickedEntries() {
    std::vector<int32_t> picked;
    const int32_t count = std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableEntries);
    // In full screen the selection and the caret are not consulted: without a usable range the
    // list stays empty and playback begins at the top of the page.
    if (ScoreViewServices.fullScreen) {
        int32_t first = 0;
        int32_t end = 0;
        if (PlaybackServices.fullScreenEntries != nullptr &&
            PlaybackServices.fullScreenEntries(&first, &end)) {
            for (int32_t i = std::max(first, 0); i < std::min(end, count); ++i) {
                picked.push_back(i);
            }
        }
        return picked;
    }
    for (int32_t i = 0; i < Editing.selectionCount && i < kSelectionCapacity; ++i) {
        if (Editing.selection[i] >= 0 && Editing.selection[i] < count) {
            picked.push_back(Editing.selection[i]);
        }
    }
    // The caret is used only when no selected entry lies inside the table.
    if (picked.empty() && Editing.caret >= 0 && Editing.caret < count) {
        picked.push_back(Editing.caret);
    }
    return picked;
}

}  // namespace

// Counts the items that begin before to, so the item at to itself is left out.
PlaybackCount Playback_CountTo(int32_t slot, int32_t from, int32_t to) {
    PlaybackCount count;
    if (slot < 0 || slot >= kStreamTableEntries) {
        return count;
    }
    const int32_t used = Used(slot);
    const uint8_t* stream = ScoreStreamTable.base[slot];
    for (int32_t pos = std::max(from, 0); pos < std::min(to, used);) {
        const int32_t length = ScoreStream_ItemLength(stream, used, pos);
        // A length of 0 or less would hold pos in place and the loop would not end.
        if (length <= 0) {
            break;
        }
        CountItem(stream + pos, &count);
        pos += length;
    }
    return count;
}

// The inverse of Playback_CountTo, sharing CountItem so that both agree on what a bar is. One
// system and two bars means passing one end marker and two counted bar lines; the answer is the
// offset just behind the second.
int32_t Playback_FindStart(int32_t slot, int32_t from, int32_t systems, int32_t bars) {
    if (slot < 0 || slot >= kStreamTableEntries) {
        return 0;
    }
    const int32_t used = Used(slot);
    if (systems == 0 && bars == 0) {
        return std::clamp(from, 0, used);
    }
    const uint8_t* stream = ScoreStreamTable.base[slot];
    PlaybackCount count;
    for (int32_t pos = std::max(from, 0); pos < used;) {
        const int32_t length = ScoreStream_ItemLength(stream, used, pos);
        if (length <= 0) {
            break;
        }
        const bool completed = CountItem(stream + pos, &count);
        pos += length;
        if (completed && count.systems == systems && count.bars == bars) {
            return pos;
        }
        // The system ended with fewer bars than wanted. For 0 systems and 3 bars, a stave with two
        // bars reaches its marker, systems becomes 1, and the stream's length is returned, so
        // nothing is left to play.
        if (count.systems > systems) {
            break;
        }
    }
    return used;
}

void Playback_ChooseStart(int32_t* starts, int32_t* ends) {
    const int32_t page = CurrentPage();
    for (int32_t slot = 0; slot < kStreamTableEntries; ++slot) {
        ends[slot] = Used(slot);
    }
    const std::vector<int32_t> entries = PickedEntries();
    std::vector<bool> picked(kStreamTableEntries, false);
    int32_t first = -1;
    for (int32_t index : entries) {
        const LayoutEntry& entry = LayoutItemTable.entries[index];
        if (entry.stream < 1 || entry.stream > StaveCount()) {
            continue;
        }
        picked[entry.stream] = true;
        // The lowest table index wins, whatever the order of the selection.
        if (first < 0 || index < first) {
            first = index;
        }
    }
    if (first < 0) {
        PlayFromPageStart(page, starts);
        return;
    }
    const LayoutEntry& firstEntry = LayoutItemTable.entries[first];
    // Playback begins at the start of the bar, not at the item: an entry in the third bar of the
    // page's second system gives 1 system and 2 bars.
    const PlaybackCount at =
        Playback_CountTo(firstEntry.stream, PageStart(page, firstEntry.stream), firstEntry.position);
    Playback.startPage = page;
    Playback.startSystem = at.systems;
    Playback.startBarCount = at.bars;
    for (int32_t slot = 0; slot < kStreamTableEntries; ++slot) {
        starts[slot] = Playback_FindStart(slot, PageStart(page, slot), at.systems, at.bars);
    }
    bool all = PlaybackSystemsSetting();
    if (!all) {
        all = true;
        // With the setting off, all staves still play if each unpicked one is empty in the
        // starting system. One item before the marker in such a stave restricts playback to the
        // picked ones.
        for (int32_t slot = 1; slot <= StaveCount() && all; ++slot) {
            all = picked[slot] || EmptyAtStart(slot, page, at.systems);
        }
    }
    std::fill(Playback.stavePlayFlags, Playback.stavePlayFlags + kStreamTableEntries, 0);
    for (int32_t slot = 1; slot <= StaveCount(); ++slot) {
        Playback.stavePlayFlags[slot] = all || picked[slot] ? 1 : 0;
    }
}

// Searches the offsets afresh from the kept counts and leaves the stave play flags as they were
// chosen.
void Playback_ResumeStart(int32_t* starts, int32_t* ends) {
    const int32_t page =
        std::clamp<int32_t>(Playback.startPage, 1, std::max<int32_t>(PageStartTable.pageCount, 1));
    for (int32_t slot = 0; slot < kStreamTableEntries; ++slot) {
        ends[slot] = Used(slot);
        starts[slot] =
            Playback_FindStart(slot, PageStart(page, slot), Playback.startSystem, Playback.startBarCount);
    }
}
