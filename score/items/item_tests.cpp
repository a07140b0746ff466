// Tests on single items shared by the editor, the drawing code and the exporters. They read only the
// bytes of the item's own fixed head, so they are safe on any item a stream walk hands them.
#include "score/items/item_tests.h"

#include "score/editing/caret.h"

namespace {

// One bit for each value of the two-bit voice field; once all four are set, the walk in
// ScoreStream_VoicesUsed can stop early.
constexpr uint32_t kAllVoices = 0x0F;

}  // namespace

bool Item_IsShown(const ScoreItem* item) {
    switch (ScoreItem_Kind(item)) {
        case kItemBar:
        case kItemKey:
            return (item[0] & 0x80) == 0;
        case kItemClef:
            return (item[1] & 0x08) == 0;
        case kItemTimeSig:
            // Either bit hides a time signature; 0x80 is also the bit Item_TestMarkBit reads, so a
            // marked one counts as not shown.
            return (item[1] & 0x88) == 0;
        case kItemRest:
            // A rest is hidden only when both bits are set; either one alone leaves it shown.
            return (item[0] & 0x08) == 0 || (item[1] & 0x20) == 0;
        default:
            return true;
    }
}

bool Item_TestMarkBit(const ScoreItem* item) {
    switch (ScoreItem_Kind(item)) {
        case kItemSpan:
            return ((item[0] >> 3) & 0x0F) == 0x0F;
        case kItemTimeSig:
            return (item[1] & 0x80) != 0;
        default:
            return false;
    }
}

bool Selection_AllHeadsMarked(const ScoreItem* item) {
    int heads = kHeadFlagCount;
    if (item != nullptr && ScoreItem_Kind(item) == kItemChord) {
        // The count is the top five bits of byte 0, so it cannot exceed 31; a chord with a count
        // of 0 skips the loop and answers true.
        heads = item[0] >> 3;
    }
    for (int head = 0; head < heads; ++head) {
        if (Editing.headFlags[head] == 0) {
            return false;
        }
    }
    return true;
}

// Sub-kind 14, the chord symbol, is in neither this set nor that of Item_IsPageTextKind, so both
// answer false for it.
bool Item_IsTextKind(int subKind) {
    switch (subKind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 9:
        case 10:
        case 12:
        case 21:
        case 22:
        case 23:
            return true;
        default:
            return false;
    }
}

bool Item_IsPageTextKind(int subKind) {
    switch (subKind) {
        case 5:
        case 6:
        case 7:
        case 8:
        case 17:
        case 20:
        case 25:
            return true;
        default:
            return false;
    }
}

uint32_t ScoreStream_VoicesUsed(const ScoreStream* streams, const int32_t* lengths, int32_t slot) {
    if (streams == nullptr || lengths == nullptr || slot < 0 || slot >= kStreamTableEntries) {
        return 0;
    }
    const ScoreItem* stream = streams[slot];
    const int32_t used = lengths[slot];
    if (stream == nullptr || used <= 0) {
        return 0;
    }
    uint32_t voices = 0;
    for (int32_t pos = 0; pos < used && voices != kAllVoices;) {
        const int32_t length = ScoreStream_ItemLength(stream, used, pos);
        // A length of 0 would leave pos unchanged and the loop would never end; voices found so
        // far are still returned.
        if (length == 0) {
            break;
        }
        if (ScoreItem_Kind(stream + pos) == kItemChord && length >= kChordHeadSize) {
            // The voice is bits 3 and 4 of byte 4: 0x10 gives voice 2 and sets mask bit 0x04.
            voices |= 1u << ((stream[pos + 4] >> 3) & 3);
        }
        pos += length;
    }
    return voices;
}
