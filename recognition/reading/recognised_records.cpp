// Removal from the per-page record arrays: the later records move down one place.
#include "recognition/reading/recognised_records.h"

#include <algorithm>

namespace {

template <typename Record>
int32_t RemoveAt(Record* records, int32_t* count, int32_t i) {
    if (count == nullptr) {
        return 0;
    }
    if (records == nullptr || i < 0 || i >= *count) {
        return *count;
    }
    std::move(records + i + 1, records + *count, records + i);
    return --*count;
}

}  // namespace

int32_t Notes_RemoveAt(NoteRecord* notes, int32_t* count, int32_t i) {
    return RemoveAt(notes, count, i);
}

int32_t Symbols_RemoveAt(SymbolRecord* symbols, int32_t* count, int32_t i) {
    return RemoveAt(symbols, count, i);
}
