// The tidying pass over the bars of the shown page. A bar is the run of one stream's entries between two
// bar-item entries of the layout table; its chords and single rests are grouped into columns by their
// page-image rectangles. Chords move in front of a rest they share a column with, and the column flags
// tell the caret placement and the readers which items stand together.
#include "score/editing/bar_tidying.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "documents/page_store/page_data_files.h"
#include "score/editing/caret.h"
#include "score/editing/layout_item_table.h"
#include "score/items/span_anchoring.h"

namespace {

constexpr int kVoices = 4;
// Notehead positions used for a chord without noteheads, so that no range test matches it.
constexpr int kNoHeadLowest = 32;
constexpr int kNoHeadHighest = 0;

int32_t TableCount() {
    return std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount);
}

bool IsBarItem(const ScoreItem* item) {
    return item != nullptr && ScoreItem_Kind(item) == kItemBar;
}

bool IsChord(const ScoreItem* item) {
    return item != nullptr && ScoreItem_Kind(item) == kItemChord;
}

bool IsSingleRest(const ScoreItem* item) {
    return item != nullptr && ScoreItem_Kind(item) == kItemRest && (item[0] & 0x08) == 0;
}

// The first entry of the bar that holds entry k: walk back while the previous entry is of the same stream
// and not a bar item.
int32_t BarStart(int32_t k) {
    const int32_t stream = LayoutItemTable.entries[k].stream;
    int32_t start = k;
    while (start > 0 && LayoutItemTable.entries[start - 1].stream == stream &&
           !IsBarItem(LayoutEntry_Item(start - 1, nullptr))) {
        --start;
    }
    return start;
}

// Whether entry i still lies in the bar of the given stream (the bar ends at another stream or a bar item).
bool InBar(int32_t i, int32_t stream) {
    return i < TableCount() && LayoutItemTable.entries[i].stream == stream &&
           !IsBarItem(LayoutEntry_Item(i, nullptr));
}

int32_t Centre(int32_t i) {
    const PageItemRect& rect = MainPageBuffer.itemRects[i];
    return (rect.left + rect.right) / 2;
}

// Moves chord entry i in front of rest entry p, in the stream and in the tables. False, changing nothing,
// when the two do not stand in that order within their stream.
bool MoveChordBeforeRest(int32_t i, int32_t p, int32_t* other) {
    int32_t chordLength = 0;
    int32_t restLength = 0;
    ScoreItem* chord = LayoutEntry_Item(i, &chordLength);
    ScoreItem* rest = LayoutEntry_Item(p, &restLength);
    if (chord == nullptr || rest == nullptr || chord <= rest || chordLength > kChordBufferBytes) {
        return false;
    }
    const int32_t restPosition = LayoutItemTable.entries[p].position;
    const int32_t chordPosition = LayoutItemTable.entries[i].position;
    uint8_t copy[kChordBufferBytes];
    std::memcpy(copy, chord, static_cast<size_t>(chordLength));
    std::memmove(rest + chordLength, rest, static_cast<size_t>(chordPosition - restPosition));
    std::memcpy(rest, copy, static_cast<size_t>(chordLength));
    LayoutItemTable.entries[i].position = restPosition;
    for (int32_t e = p; e < i; ++e) {
        LayoutItemTable.entries[e].position += chordLength;
    }
    LayoutEntries_Move(i, p, other);
    return true;
}

// What Bar_MarkShared compares of an entry with the one before it in the bar.
struct ColumnItem {
    int voice = 0;
    int cross = 0;  // 2 above, 1 below, 0 none
    bool chord = false;
    int value = 0;
    bool b5 = false;
    bool b6 = false;
    bool b7 = false;
    int lowest = -1;
    int highest = -1;
};

ColumnItem Describe(const ScoreItem* item, int32_t length, bool tablature) {
    ColumnItem described;
    if (IsChord(item)) {
        described.chord = true;
        described.voice = (item[4] >> 3) & 3;
        described.value = (item[1] >> 2) & 0x0F;
        const int cross = (item[2] >> 3) & 3;
        described.cross = cross == 2 || cross == 1 ? cross : 0;
        described.b5 = (item[4] & 0x20) != 0;
        described.b6 = (item[4] & 0x40) != 0;
        described.b7 = (item[4] & 0x80) != 0;
        const int heads = std::min<int>(item[0] >> 3, length - kChordHeadSize);
        if (tablature) {
            described.lowest = -1;
            described.highest = -1;
        } else if (heads <= 0) {
            described.lowest = kNoHeadLowest;
            described.highest = kNoHeadHighest;
        } else {
            described.lowest = 0x1F;
            described.highest = 0;
            for (int h = 0; h < heads; ++h) {
                const int position = item[kChordHeadSize + h] & 0x1F;
                described.lowest = std::min(described.lowest, position);
                described.highest = std::max(described.highest, position);
            }
        }
    } else {
        described.voice = (item[1] >> 6) & 3;
    }
    return described;
}

void SetColumnFlag(ScoreItem* item, bool set) {
    if (IsChord(item)) {
        item[1] = static_cast<uint8_t>(set ? item[1] | 0x01 : item[1] & ~0x01);
    } else if (IsSingleRest(item)) {
        item[0] = static_cast<uint8_t>(set ? item[0] | 0x80 : item[0] & ~0x80);
    }
}

// How far an entry of another voice may miss the column and still join it; 0 where the two are told
// apart by their stems, flags or noteheads.
int32_t Tolerance(const ColumnItem& current, const ColumnItem& previous, bool hasPrevious, bool tablature,
                  int32_t columnLeft, int32_t columnRight) {
    if (!hasPrevious || current.voice == previous.voice || current.cross != previous.cross || tablature) {
        return 0;
    }
    int32_t t = 2 * (columnRight - columnLeft) / 3;
    const bool bothChords = current.chord && previous.chord;
    if (current.value > 6 || previous.value > 6 || current.b5 == previous.b5 || !previous.chord ||
        !current.chord) {
        if (previous.chord && previous.value <= 4 && !(previous.b6 && !previous.b7)) {
            t = 0;
        }
        if (current.chord && current.value < 5 && current.b6 && !current.b7) {
            t = 0;
        }
        if (bothChords && current.value < 5 && previous.value < 5 && current.b6 && previous.b6) {
            t = 0;
        }
        if (bothChords && current.lowest == previous.lowest && current.highest == previous.highest) {
            t = 0;
        }
    }
    if (bothChords && (current.value >= 7 || previous.value >= 7 || current.b5 != previous.b5)) {
        const bool below = current.highest <= previous.lowest - 2 && (previous.value > 6 || !previous.b5) &&
                           (current.b5 || current.value > 6);
        const bool above = current.lowest >= previous.highest + 2 && (previous.b5 || previous.value > 6) &&
                           (!current.b5 || current.value > 6);
        if (below || above) {
            t = 0;
        }
    }
    return t;
}

}  // namespace

bool Bar_OrderByLayout(int32_t* other) {
    const int32_t caret = Editing.caret;
    if (caret < 0 || caret >= TableCount()) {
        return false;
    }
    const int32_t stream = LayoutItemTable.entries[caret].stream;
    bool moved = false;
    bool hasColumn = false;
    int32_t columnLeft = -1;
    int32_t columnRight = -1;
    int32_t pendingRest = -1;
    for (int32_t i = BarStart(caret); InBar(i, stream); ++i) {
        const ScoreItem* item = LayoutEntry_Item(i, nullptr);
        const bool chord = IsChord(item);
        if (!chord && !IsSingleRest(item)) {
            continue;
        }
        const int32_t left = MainPageBuffer.itemRects[i].left;
        const int32_t right = MainPageBuffer.itemRects[i].right;
        const int32_t middle = (columnLeft + columnRight) / 2;
        if (!hasColumn || left >= middle || right <= middle) {
            hasColumn = true;
            columnLeft = left;
            columnRight = right;
            pendingRest = chord ? -1 : i;
            continue;
        }
        columnRight = std::max(columnRight, right);
        if (chord && pendingRest >= 0) {
            if (MoveChordBeforeRest(i, pendingRest, other)) {
                moved = true;
                ++pendingRest;
            }
        } else if (!chord) {
            pendingRest = i;
        }
    }
    return moved;
}

void Bar_MarkShared() {
    const int32_t caret = Editing.caret;
    if (caret < 0 || caret >= TableCount()) {
        return;
    }
    const int32_t stream = LayoutItemTable.entries[caret].stream;
    const bool tablature =
        stream >= 0 && stream < kStreamTableEntries && MainPageBuffer.tablatureFlags[stream] != 0;
    bool hasColumn = false;
    int32_t columnLeft = -1;
    int32_t columnRight = -1;
    int32_t last[kVoices] = {-1, -1, -1, -1};
    ColumnItem previous;
    bool hasPrevious = false;
    const int32_t start = BarStart(caret);
    for (int32_t i = start; InBar(i, stream); ++i) {
        int32_t length = 0;
        ScoreItem* item = LayoutEntry_Item(i, &length);
        if (!IsChord(item) && !IsSingleRest(item)) {
            continue;
        }
        const ColumnItem current = Describe(item, length, tablature);
        const int32_t left = MainPageBuffer.itemRects[i].left;
        const int32_t right = MainPageBuffer.itemRects[i].right;
        const int32_t middle = (columnLeft + columnRight) / 2;
        const bool straddles =
            hasPrevious && previous.chord && hasColumn && current.chord && left < middle && right > middle;
        const int32_t t = Tolerance(current, previous, hasPrevious, tablature, columnLeft, columnRight);
        bool newColumn = !hasColumn || columnRight + t <= left || right < columnLeft - t;
        if (!newColumn && !straddles && last[current.voice] >= 0) {
            const int32_t p = last[current.voice];
            const int32_t m = (left + right) / 2;
            int32_t fromP = 0;
            int32_t fromM = 0;
            for (int v = 0; v < kVoices; ++v) {
                if (v != current.voice && last[v] >= 0) {
                    fromP += std::abs(Centre(p) - Centre(last[v]));
                    fromM += std::abs(m - Centre(last[v]));
                }
            }
            if (fromP <= fromM) {
                newColumn = true;
            } else {
                // p leaves the column: what follows it starts the column anew.
                for (int32_t j = p + 1; j <= i; ++j) {
                    ScoreItem* after = LayoutEntry_Item(j, nullptr);
                    if (IsChord(after) || IsSingleRest(after)) {
                        SetColumnFlag(after, false);
                        break;
                    }
                }
                for (int v = 0; v < kVoices; ++v) {
                    if (v != current.voice && last[v] >= 0 && last[v] < p) {
                        last[v] = -1;
                    }
                }
                last[current.voice] = -1;
            }
        }
        if (newColumn) {
            hasColumn = true;
            columnLeft = left;
            columnRight = right;
            SetColumnFlag(item, false);
            std::fill(std::begin(last), std::end(last), -1);
        } else {
            SetColumnFlag(item, true);
            if (current.chord && (right < columnLeft || left >= columnRight)) {
                item[2] = static_cast<uint8_t>(item[2] & ~0x04);
            }
            columnRight = std::max(columnRight, right);
        }
        last[current.voice] = i;
        previous = current;
        hasPrevious = true;
    }
}

bool ScorePage_ProcessChordEntries(bool withTexts) {
    if (TableCount() == 0) {
        return false;
    }
    int32_t keptCaret = Editing.caret;
    // The anchoring of spans moves entries too: the kept caret follows those moves as well.
    EditingIndices_Keep(&keptCaret);
    bool changed = false;
    int32_t i = 0;
    while (i < TableCount()) {
        while (i < TableCount() && !IsChord(LayoutEntry_Item(i, nullptr))) {
            ++i;
        }
        if (i >= TableCount()) {
            break;
        }
        Editing.caret = i;
        const int32_t stream = LayoutItemTable.entries[i].stream;
        const int32_t line = LayoutItemTable.entries[i].line;
        if (Bar_OrderByLayout(&keptCaret)) {
            changed = true;
        }
        Bar_MarkShared();
        Line_AnchorSpans(stream, line, withTexts);
        // The chord may have moved within its bar; the walk goes on from it, never back.
        i = std::max(i, Editing.caret);
        while (i < TableCount()) {
            const ScoreItem* item = LayoutEntry_Item(i, nullptr);
            if (item != nullptr && (item[0] & 0x87) == 0) {
                break;
            }
            ++i;
        }
        ++i;
    }
    EditingIndices_Keep(nullptr);
    Editing.caret = keptCaret;
    WritePageData(false, true, nullptr);
    return changed;
}
