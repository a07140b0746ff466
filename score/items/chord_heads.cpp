// Adding a notehead to a chord item in an item buffer, refused at the five-bit limit of the head count.
#include "score/items/chord_heads.h"

#include "foundation/messages/messages.h"

namespace {

constexpr uint8_t kHeadCountStep = 8;

}  // namespace

bool ChordItem_AddHead(ScoreItem* chord, uint8_t head) {
    if (chord == nullptr || ScoreItem_Kind(chord) != kItemChord) {
        return false;
    }
    const int heads = chord[0] >> 3;
    if (heads >= kChordMaxHeads) {
        Msgs_Report(0, kErrChordFull);
        return false;
    }
    chord[kChordHeadSize + heads] = head;
    chord[0] = static_cast<uint8_t>(chord[0] + kHeadCountStep);
    return true;
}
