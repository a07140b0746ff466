// The page start table: the offset at which every page begins in every stream slot of the open score,
// found by walking each stream to its page-break items. A break directly followed by the end of the
// stream starts no page.
#include "score/streams/page_start_table.h"

#include "foundation/messages/messages.h"

PageStartTableRecord PageStartTable = {};

namespace {

// Calls onPage(row, offset) for every page break of the slot's stream that another page follows, rows
// counted from 1; stops early when onPage answers false. Answers false when it stopped early.
template <typename OnPage>
bool WalkPageBreaks(int slot, OnPage onPage) {
    const ScoreItem* stream = ScoreStreamTable.base[slot];
    const int32_t used = ScoreStreamTable.used[slot];
    if (stream == nullptr || used <= 0) {
        return true;
    }
    int row = 1;
    int32_t pos = 0;
    while (pos < used) {
        // A damaged item ends the walk where the stream can no longer be trusted.
        const int32_t length = ScoreStream_ItemLength(stream, used, pos);
        if (length == 0 || stream[pos] == kEndOfStream) {
            break;
        }
        const int32_t next = pos + length;
        if (stream[pos] == kPageBreak && next < used && stream[next] != kEndOfStream) {
            if (!onPage(row, next)) {
                return false;
            }
            ++row;
        }
        pos = next;
    }
    return true;
}

}  // namespace

bool ScorePages_Index() {
    PageStartTable.pageCount = 1;
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        PageStartTable.rows[0][slot] = 0;
        const bool fitted = WalkPageBreaks(slot, [slot](int row, int32_t offset) {
            if (row >= kMaxScorePages) {
                return false;
            }
            PageStartTable.rows[row][slot] = offset;
            if (row + 1 > PageStartTable.pageCount) {
                PageStartTable.pageCount = row + 1;
            }
            return true;
        });
        if (!fitted) {
            Msgs_Report(0, kErrTooManyPages);
            return false;
        }
    }
    return true;
}

void PageStartTable_IndexStave(int slot) {
    if (slot < 0 || slot >= kStreamSlots) {
        return;
    }
    PageStartTable.rows[0][slot] = 0;
    WalkPageBreaks(slot, [slot](int row, int32_t offset) {
        if (row >= kMaxScorePages) {
            return false;
        }
        PageStartTable.rows[row][slot] = offset;
        return true;
    });
}
