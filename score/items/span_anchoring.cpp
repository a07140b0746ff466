// Anchoring the spans, hairpins and texts of one stave line: each is given the chord (or rest) it was
// drawn nearest to and moved in its stream next to it, taking its layout entry, page-image record and the
// editing indices along. All geometry is in page pixels, from the page-image rectangles of the entries.
#include "score/items/span_anchoring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "score/editing/caret.h"
#include "score/editing/layout_item_table.h"

bool scoreOpenCheck = false;
SpanAnchorServiceState SpanAnchorServices;

namespace {

constexpr int32_t kNoDistance = 0x10000;
// Items this long are never moved (and refused outright right after a document was opened).
constexpr int32_t kLongestMovedItem = 511;
constexpr uint8_t kSlurByte = 0x8E;
constexpr uint8_t kPedalByte = 0xD6;
constexpr uint8_t kOrnamentByte = 0xE6;
constexpr int kLongestSlurLength = 0x3FFF;

enum class Candidates { kChords, kChordsAndRests };

struct LineScope {
    int32_t stream;
    int32_t line;
    int32_t first;
    int32_t end;
};

bool Member(const LineScope& scope, int32_t i) {
    const LayoutEntry& entry = LayoutItemTable.entries[i];
    return entry.stream == scope.stream && (entry.line == scope.line || entry.line == -1);
}

bool IsChord(const ScoreItem* item) {
    return item != nullptr && ScoreItem_Kind(item) == kItemChord;
}

bool IsNote(const ScoreItem* item, Candidates candidates) {
    if (IsChord(item)) {
        return true;
    }
    return candidates == Candidates::kChordsAndRests && item != nullptr && ScoreItem_Kind(item) == kItemRest;
}

int NoteVoice(const ScoreItem* item) {
    return IsChord(item) ? (item[4] >> 3) & 3 : (item[1] >> 6) & 3;
}

const PageItemRect& Rect(int32_t i) {
    return MainPageBuffer.itemRects[i];
}

int32_t CentreX(int32_t i) {
    return (Rect(i).left + Rect(i).right) / 2;
}

// The slur's distance from one end (x, y) to a chord; kNoDistance when the chord lies too far left.
int32_t SlurDistance(int32_t x, int32_t y, int32_t j) {
    const PageItemRect& c = Rect(j);
    const int32_t w = c.right - c.left;
    if (c.right < x - 3 * w / 2) {
        return kNoDistance;
    }
    int32_t dx = x < (c.left + c.right) / 2 ? c.left - x : x - c.right;
    int32_t dy = (y < (c.top + c.bottom) / 2 ? c.top - y : y - c.bottom) + w / 3;
    dx = std::max(dx, 0);
    dy = std::max(dy, 0);
    return static_cast<int32_t>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

// Whether a note of the given kinds stands after (or before) entry i in the line.
bool NoteAfter(const LineScope& scope, int32_t i, Candidates candidates) {
    for (int32_t j = i + 1; j < scope.end; ++j) {
        if (Member(scope, j) && IsNote(LayoutEntry_Item(j, nullptr), candidates)) {
            return true;
        }
    }
    return false;
}

bool NoteBefore(const LineScope& scope, int32_t i, Candidates candidates) {
    for (int32_t j = scope.first; j < i; ++j) {
        if (Member(scope, j) && IsNote(LayoutEntry_Item(j, nullptr), candidates)) {
            return true;
        }
    }
    return false;
}

// The next (or previous) note entry of the line from entry i, -1 when none.
int32_t NextNote(const LineScope& scope, int32_t i, Candidates candidates) {
    for (int32_t j = i + 1; j < scope.end; ++j) {
        if (Member(scope, j) && IsNote(LayoutEntry_Item(j, nullptr), candidates)) {
            return j;
        }
    }
    return -1;
}

int32_t PreviousNote(const LineScope& scope, int32_t i) {
    for (int32_t j = i - 1; j >= scope.first; --j) {
        if (Member(scope, j) && IsNote(LayoutEntry_Item(j, nullptr), Candidates::kChordsAndRests)) {
            return j;
        }
    }
    return -1;
}

// Positions kept of the slurs anchored in this run; they move with the bytes as later items move.
std::vector<int32_t> AnchoredSlurs;

// Moves the item of entry i so that it begins at byte position `target` of its stream as it stands now,
// the place of entry targetIndex: the bytes in between shift, so do the positions of the stream's entries
// in between, and the entry goes along with its page-image record and every index held on it.
void MoveItem(int32_t i, int32_t target, int32_t targetIndex) {
    int32_t length = 0;
    ScoreItem* item = LayoutEntry_Item(i, &length);
    if (item == nullptr) {
        return;
    }
    const int32_t stream = LayoutItemTable.entries[i].stream;
    ScoreItem* bytes = ScoreStreamTable.base[stream];
    const int32_t from = LayoutItemTable.entries[i].position;
    uint8_t copy[kLongestMovedItem + 1];
    std::memcpy(copy, item, static_cast<size_t>(length));
    int32_t low = 0;
    int32_t high = 0;
    int32_t shift = 0;
    int32_t newPosition = 0;
    if (target > from) {
        std::memmove(bytes + from, bytes + from + length, static_cast<size_t>(target - from - length));
        newPosition = target - length;
        low = from + length;
        high = target;
        shift = -length;
    } else {
        std::memmove(bytes + target + length, bytes + target, static_cast<size_t>(from - target));
        newPosition = target;
        low = target;
        high = from;
        shift = length;
    }
    std::memcpy(bytes + newPosition, copy, static_cast<size_t>(length));
    const int32_t count = std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount);
    for (int32_t e = 0; e < count; ++e) {
        LayoutEntry& entry = LayoutItemTable.entries[e];
        if (e != i && entry.stream == stream && entry.position >= low && entry.position < high) {
            entry.position += shift;
        }
    }
    for (int32_t& slur : AnchoredSlurs) {
        if (slur == from) {
            slur = newPosition;
        } else if (slur >= low && slur < high) {
            slur += shift;
        }
    }
    LayoutItemTable.entries[i].position = newPosition;
    LayoutEntries_Move(i, target > from ? targetIndex - 1 : targetIndex, nullptr);
}

// Moves entry i directly before (or after) entry anchor. Answers the index the walk goes on from.
int32_t MoveBefore(int32_t i, int32_t anchor) {
    MoveItem(i, LayoutItemTable.entries[anchor].position, anchor);
    return anchor > i ? i : i + 1;
}

int32_t MoveAfter(int32_t i, int32_t anchor) {
    int32_t anchorLength = 0;
    LayoutEntry_Item(anchor, &anchorLength);
    MoveItem(i, LayoutItemTable.entries[anchor].position + anchorLength, anchor + 1);
    return anchor > i ? i : i + 1;
}

// Right after a document was opened, items are also held to the length the editor ever makes.
bool EntriesConsistent(const LineScope& scope) {
    for (int32_t i = scope.first; i < scope.end; ++i) {
        if (!Member(scope, i)) {
            continue;
        }
        int32_t length = 0;
        if (LayoutEntry_Item(i, &length) == nullptr || (scoreOpenCheck && length > kLongestMovedItem)) {
            return false;
        }
    }
    return true;
}

// The span of entry i (a slur, pedal mark or ornament). Answers the index the walk goes on from.
int32_t AnchorSpan(const LineScope& scope, int32_t i) {
    ScoreItem* span = LayoutEntry_Item(i, nullptr);
    const uint8_t code = span[0];
    const bool slur = code == kSlurByte;
    const Candidates candidates = slur ? Candidates::kChords : Candidates::kChordsAndRests;
    const PageItemRect& s = Rect(i);

    int32_t anchor = -1;
    int32_t best = kNoDistance;
    for (int32_t j = scope.first; j < scope.end; ++j) {
        const ScoreItem* item = Member(scope, j) ? LayoutEntry_Item(j, nullptr) : nullptr;
        if (!IsNote(item, candidates)) {
            continue;
        }
        int32_t distance = kNoDistance;
        if (slur) {
            // A slur starts only on a chord that another chord of its voice follows.
            bool followed = false;
            for (int32_t k = j + 1; k < scope.end && !followed; ++k) {
                const ScoreItem* later = Member(scope, k) ? LayoutEntry_Item(k, nullptr) : nullptr;
                followed = IsChord(later) && NoteVoice(later) == NoteVoice(item);
            }
            if (!followed) {
                continue;
            }
            distance = SlurDistance(s.left, s.top, j);
        } else if (code == kPedalByte) {
            distance = std::abs(s.left - CentreX(j));
        } else {
            distance = std::abs((s.left + s.right) / 2 - CentreX(j));
        }
        if (distance < best) {
            best = distance;
            anchor = j;
        }
    }
    if (anchor < 0) {
        span[1] = 0;
        return i + 1;
    }
    if (!NoteAfter(scope, i, candidates)) {
        return i + 1;
    }
    const ScoreItem* anchorItem = LayoutEntry_Item(anchor, nullptr);
    const int voice = NoteVoice(anchorItem);
    span[2] = static_cast<uint8_t>((span[2] & 0x3F) | (voice << 6));

    // A span already in front of its chord, or in front of a note of the same voice drawn in the
    // anchor's column, stays where it is.
    const int32_t next = NextNote(scope, i, candidates);
    bool stays = next == anchor;
    if (!stays && next >= 0) {
        const ScoreItem* nextItem = LayoutEntry_Item(next, nullptr);
        const int32_t width = Rect(next).right - Rect(next).left;
        stays = NoteVoice(nextItem) == voice && std::abs(CentreX(next) - CentreX(anchor)) <= width;
    }
    int32_t goOn = i + 1;
    int32_t at = i;
    if (!stays) {
        goOn = MoveBefore(i, anchor);
        at = anchor > i ? anchor - 1 : anchor;
        anchor = at + 1;
    }
    if (!slur) {
        return goOn;
    }
    span = LayoutEntry_Item(at, nullptr);
    // The slur ends on the chord of its voice nearest its right end, counted from the anchor.
    const PageItemRect& moved = Rect(at);
    int32_t nth = 0;
    int32_t endNth = 0;
    int32_t endBest = kNoDistance;
    for (int32_t j = at + 1; j < scope.end; ++j) {
        const ScoreItem* item = Member(scope, j) ? LayoutEntry_Item(j, nullptr) : nullptr;
        if (!IsChord(item) || NoteVoice(item) != voice) {
            continue;
        }
        ++nth;
        const int32_t distance = SlurDistance(moved.right, moved.bottom, j);
        if (distance < endBest) {
            endBest = distance;
            endNth = nth;
        }
    }
    span[1] = static_cast<uint8_t>(endNth > 1 ? endNth - 2 : 0);
    AnchoredSlurs.push_back(LayoutItemTable.entries[at].position);
    return goOn;
}

// A text (after its note) or hairpin (before its chord) of entry i.
int32_t AnchorText(const LineScope& scope, int32_t i, bool withTexts) {
    int32_t length = 0;
    const ScoreItem* text = LayoutEntry_Item(i, &length);
    const int subKind = Kind7Item_SubKind(text);
    bool hairpin = false;
    bool byLeft = false;
    switch (subKind) {
        case 1:
        case 9:
        case 10:
        case 14:
        case 21:
        case 22:
        case 23:
            byLeft = true;
            [[fallthrough]];
        case 0:
        case 4:
        case 24:
            if (!withTexts) {
                return i + 1;
            }
            break;
        case 18:
        case 19:
            byLeft = true;
            [[fallthrough]];
        case 15:
            hairpin = true;
            break;
        default:
            return i + 1;
    }
    if (length > kLongestMovedItem) {
        return i + 1;
    }
    const Candidates candidates = hairpin ? Candidates::kChords : Candidates::kChordsAndRests;
    const PageItemRect& t = Rect(i);
    int32_t anchor = -1;
    int32_t best = INT32_MAX;
    for (int32_t j = scope.first; j < scope.end; ++j) {
        const ScoreItem* item = Member(scope, j) ? LayoutEntry_Item(j, nullptr) : nullptr;
        if (!IsNote(item, candidates)) {
            continue;
        }
        const int32_t distance =
            byLeft ? std::abs(Rect(j).left - t.left) : std::abs((t.left + t.right) / 2 - CentreX(j));
        if (distance < best) {
            best = distance;
            anchor = j;
        }
    }
    if (anchor < 0) {
        return i + 1;
    }
    if (hairpin) {
        // Only notes stand between a hairpin and the chord it already precedes: leave it in its place.
        if (!NoteAfter(scope, i, candidates) || NextNote(scope, i, candidates) == anchor) {
            return i + 1;
        }
        return MoveBefore(i, anchor);
    }
    // Texts that already follow their note (after other texts of it) keep their order.
    if (!NoteBefore(scope, i, candidates) || PreviousNote(scope, i) == anchor) {
        return i + 1;
    }
    return MoveAfter(i, anchor);
}

// Chord counts into lengths: the written values of the chords of the slur's voice before the chord the
// count names.
void CountToLength(uint8_t* stream, int32_t used, int32_t slurPosition) {
    uint8_t* slur = stream + slurPosition;
    const int voice = slur[2] >> 6;
    const int chords = slur[1] + 1;
    int32_t length = 0;
    int counted = 0;
    int32_t pos = slurPosition + kSpanItemLength;
    while (pos < used && counted < chords) {
        const int32_t itemBytes = ScoreStream_ItemLength(stream, used, pos);
        if (itemBytes == 0 || stream[pos] == kEndOfStream || stream[pos] == kPageBreak) {
            break;
        }
        const ScoreItem* item = stream + pos;
        if (IsChord(item) && itemBytes >= kChordHeadSize && NoteVoice(item) == voice) {
            const int value = (item[1] >> 2) & 0x0F;
            const int dots = item[1] >> 6;
            if (value <= 8 && (item[4] & 0x04) == 0) {
                const int32_t base = 1 << value;
                int32_t addition = base;
                int32_t total = base;
                for (int d = 0; d < dots; ++d) {
                    addition /= 2;
                    total += addition;
                }
                length += total;
            }
            ++counted;
        }
        pos += itemBytes;
    }
    length = std::min(length, kLongestSlurLength);
    slur[1] = static_cast<uint8_t>(length & 0xFF);
    slur[2] = static_cast<uint8_t>((voice << 6) | ((length >> 8) & 0x3F));
}

void SetSlurLengths(int32_t stream) {
    uint8_t* bytes = ScoreStreamTable.base[stream];
    const int32_t used = ScoreStreamTable.used[stream];
    for (const int32_t position : AnchoredSlurs) {
        if (position < 0 || position + kSpanItemLength > used || bytes[position] != kSlurByte) {
            continue;
        }
        if (SpanAnchorServices.SlurItems_SetLengths != nullptr) {
            int32_t end = position + kSpanItemLength;
            SpanAnchorServices.SlurItems_SetLengths(bytes, position, &end);
        } else {
            CountToLength(bytes, used, position);
        }
    }
}

}  // namespace

void Line_AnchorSpans(int32_t s, int32_t line, bool withTexts) {
    if (s < 0 || line < 0 || s >= kStreamSlots) {
        return;
    }
    const int32_t count = std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableMaxCount);
    const int32_t lines = std::clamp<int32_t>(MeasuredLineList.count, 0, kMeasuredLineMax);
    if (line >= lines) {
        return;
    }
    LineScope scope{s, line, 0, 0};
    scope.first = std::clamp<int32_t>(line > 0 ? MeasuredLineList.end[line - 1] : 0, 0, count);
    scope.end =
        line + 1 < lines ? std::clamp<int32_t>(MeasuredLineList.end[line], scope.first, count) : count;
    PageScale_Set(MainPageBuffer.resolution);
    if (!EntriesConsistent(scope)) {
        LayoutItemTable_Clear();
        scoreOpenCheck = false;
        return;
    }

    AnchoredSlurs.clear();
    // Every move puts an item next to its note, where the next visit leaves it, so the walk ends; the
    // bound only guards against a table that contradicts its stream.
    int32_t guard = 4 * (scope.end - scope.first) + 4;
    for (int32_t i = scope.first; i < scope.end && guard-- > 0;) {
        const ScoreItem* item = Member(scope, i) ? LayoutEntry_Item(i, nullptr) : nullptr;
        if (item != nullptr && (item[0] == kSlurByte || item[0] == kPedalByte || item[0] == kOrnamentByte)) {
            i = AnchorSpan(scope, i);
        } else {
            ++i;
        }
    }
    SetSlurLengths(s);
    AnchoredSlurs.clear();

    guard = 4 * (scope.end - scope.first) + 4;
    for (int32_t i = scope.first; i < scope.end && guard-- > 0;) {
        const ScoreItem* item = Member(scope, i) ? LayoutEntry_Item(i, nullptr) : nullptr;
        if (item != nullptr && ScoreItem_Kind(item) == kItemText && Kind7Item_SubKind(item) <= 24) {
            i = AnchorText(scope, i, withTexts);
        } else {
            ++i;
        }
    }
}
