// The stem rule: find the chord's beam group within its system, average the position codes of the
// group's noteheads, and point the stems (and the curves of the voice's tie marks) away from the side
// the notes lie on. A bar that holds two voices keeps the directions its voices were given.
#include "score/items/chord_stems.h"

#include "documents/page_store/page_buffer.h"
#include "score/items/chord_item.h"
#include "score/streams/stream_tables.h"

namespace {

// At most this many items of a system are looked at.
constexpr int kMaxSystemItems = 256;
constexpr int kLongestStemmedValue = 6;  // half note
constexpr int kLongestBeamedValue = 4;   // eighth
constexpr int kMiddleLineCode = 16;
constexpr int kCrossStaveShift = 32;

struct SystemItems {
    int32_t offsets[kMaxSystemItems];
    int count = 0;
};

// The offset of the item after the last end of system before position, or -1 when the stream is
// damaged before it or position is not where an item starts.
int32_t SystemStartOf(const ScoreItem* stream, int32_t used, int32_t position) {
    int32_t systemStart = 0;
    int32_t pos = 0;
    while (pos < position) {
        int32_t length = ScoreStream_ItemLength(stream, used, pos);
        if (length == 0 || stream[pos] == kEndOfStream)
            return -1;
        if (stream[pos] == kEndOfSystem)
            systemStart = pos + length;
        pos += length;
    }
    return pos == position ? systemStart : -1;
}

void CollectSystem(const ScoreItem* stream, int32_t used, int32_t systemStart, SystemItems* items) {
    items->count = 0;
    int32_t pos = systemStart;
    while (pos < used && items->count < kMaxSystemItems) {
        int32_t length = ScoreStream_ItemLength(stream, used, pos);
        if (length == 0 || stream[pos] == kEndOfSystem || stream[pos] == kEndOfStream)
            break;
        items->offsets[items->count++] = pos;
        pos += length;
    }
}

void RearrangeInSystem(ScoreStream stream, int32_t used, int32_t systemStart, int32_t position) {
    const ScoreItem* chord = stream + position;
    if (ScoreItem_Kind(chord) != kItemChord || ChordItem_Value(chord) > kLongestStemmedValue)
        return;

    SystemItems items;
    CollectSystem(stream, used, systemStart, &items);
    int chordIndex = -1;
    for (int i = 0; i < items.count; ++i) {
        if (items.offsets[i] == position)
            chordIndex = i;
    }
    if (chordIndex < 0)
        return;

    const int voice = ChordItem_Voice(chord);
    auto chordOfVoice = [&](int i) -> const ScoreItem* {
        const ScoreItem* item = stream + items.offsets[i];
        return ScoreItem_Kind(item) == kItemChord && ChordItem_Voice(item) == voice ? item : nullptr;
    };

    // Back to the start of the beam group.
    int start = chordIndex;
    for (int j = chordIndex; j >= 0; --j) {
        const ScoreItem* item = chordOfVoice(j);
        if (item == nullptr)
            continue;
        if (!ChordItem_Beamed(item) || ChordItem_Value(item) > kLongestBeamedValue)
            break;
        start = j;
        if (ChordItem_StartsBeam(item))
            break;
    }

    // Forward over the group, summing the position codes of its noteheads.
    int heads = 0;
    int sum = 0;
    int last = start;
    int stop = items.count;
    for (int j = start; j < items.count; ++j) {
        const ScoreItem* item = chordOfVoice(j);
        if (item == nullptr)
            continue;
        if (heads > 0 && (ChordItem_StartsBeam(item) || !ChordItem_Beamed(item) ||
                          ChordItem_Value(item) > kLongestBeamedValue)) {
            stop = j;
            break;
        }
        int shift = 0;
        if (ChordItem_CrossStave(item) == 1)
            shift = -kCrossStaveShift;
        if (ChordItem_CrossStave(item) == 2)
            shift = kCrossStaveShift;
        int n = ChordItem_HeadCount(item);
        for (int h = 0; h < n; ++h)
            sum += (item[kChordHeadSize + h] & 0x1F) + shift;
        heads += n;
        last = j;
    }
    if (heads == 0)
        return;

    // The voices of the bar (between the nearest bar items around the group).
    int from = start;
    while (from > 0 && ScoreItem_Kind(stream + items.offsets[from - 1]) != kItemBar)
        --from;
    int to = last + 1;
    while (to < items.count && ScoreItem_Kind(stream + items.offsets[to]) != kItemBar)
        ++to;
    unsigned voices = 0;
    for (int j = from; j < to; ++j) {
        const ScoreItem* item = stream + items.offsets[j];
        if (ScoreItem_Kind(item) == kItemChord)
            voices |= 1u << ChordItem_Voice(item);
    }
    if (__builtin_popcount(voices) >= 2)
        return;

    const bool down = sum / heads >= kMiddleLineCode;
    for (int j = start; j < stop; ++j) {
        ScoreItem* item = stream + items.offsets[j];
        if (ScoreItem_Kind(item) == kItemChord && ChordItem_Voice(item) == voice) {
            item[4] = uint8_t(down ? (item[4] | 0x20) : (item[4] & ~0x20));
        } else if (ScoreItem_Kind(item) == kItemSpan && Kind6Item_SubType(item) == kSpanTie &&
                   SpanItem_Voice(item) == voice) {
            item[4] = uint8_t(down ? (item[4] | 0x80) : (item[4] & ~0x80));
        }
    }
}

}  // namespace

void ChordItem_Rearrange(ScoreStream stream, int32_t used, int32_t position) {
    if (stream == nullptr || ScoreStream_ItemLength(stream, used, position) == 0)
        return;
    int32_t systemStart = SystemStartOf(stream, used, position);
    if (systemStart < 0)
        return;
    RearrangeInSystem(stream, used, systemStart, position);
}

void ScoreStream_FixChordsFrom(int stave, int32_t position) {
    if (stave < 0 || stave >= kStreamSlots || MainPageBuffer.tablatureFlags[stave] != 0)
        return;
    ScoreStream stream = ScoreStreamTable.base[stave];
    const int32_t used = ScoreStreamTable.used[stave];
    if (stream == nullptr || position < 0)
        return;
    int32_t systemStart = SystemStartOf(stream, used, position);
    if (systemStart < 0)
        return;
    int32_t pos = position;
    while (pos < used) {
        int32_t length = ScoreStream_ItemLength(stream, used, pos);
        if (length == 0 || stream[pos] == kEndOfStream)
            break;
        if (stream[pos] == kEndOfSystem) {
            systemStart = pos + length;
        } else if (ScoreItem_Kind(stream + pos) == kItemChord) {
            RearrangeInSystem(stream, used, systemStart, pos);
        }
        pos += length;
    }
}
