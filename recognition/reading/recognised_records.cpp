// Removal from the per-page record arrays: the later records move down one place.
#include "recognition/reading/recognised_records.h"

#include <algorithm>

namespace {

template <typename Record>
void RemoveAt(Record* records, int32_t* count, int32_t i) {
    if (records == nullptr || count == nullptr || i < 0 || i >= *count) {
        return;
    }
    std::move(records + i + 1, records + *count, records + i);
    --*count;
}

}  // namespace

void Notes_RemoveAt(NoteRecord* notes, int32_t* count, int32_t i) {
    RemoveAt(notes, count, i);
}

void Symbols_RemoveAt(SymbolRecord* symbols, int32_t* count, int32_t i) {
    RemoveAt(symbols, count, i);
}
