// String records and the string table. Offsets are first counted in 16-bit units (each text and its
// terminator); the chunk writer reports the real byte offsets, which replace them.
#include "output/niff/string_table.h"

#include "foundation/messages/check_or_throw.h"
#include "output/musicxml/text_item_fields.h"

namespace {

void Check(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

}  // namespace

void WStrRecord_Init(WStrRecord* record, const char16_t* text, int32_t offset) {
    record->hasText = text != nullptr;
    // A null text is stored as an empty string, so hasText alone tells a record without text from
    // one whose text is empty.
    record->text = text != nullptr ? text : u"";
    record->offset = offset;
}

std::unique_ptr<WStrRecord> WStrRecord_Normalise(const WStrRecord& record) {
    return std::make_unique<WStrRecord>(record);
}

void WStrRecord_Assign(WStrRecord* destination, const WStrRecord& source) {
    *destination = source;
}

void WStrRecord_Free(WStrRecord* record) {
    record->text.clear();
    record->hasText = false;
}

bool WStrRecord_Equal(const WStrRecord& record, const char16_t* other) {
    // Only the texts are compared: a record without text equals an empty string, yet no record
    // equals a null pointer.
    return other != nullptr && record.text == other;
}

bool WStrRecord_Differ(const WStrRecord& record, const char16_t* other) {
    return !WStrRecord_Equal(record, other);
}

void NiffStringTable::Add(std::unique_ptr<WStrRecord> record) {
    // Any offset the record came with is overwritten. Adding "ab" and then "c" to a new table
    // gives offsets 0 and 3 and leaves the total at 5, two terminators included.
    record->offset = runningTotal_;
    runningTotal_ += static_cast<int32_t>(record->text.size()) + 1;
    entries_.push_back(std::move(record));
}

void NiffStringTable::Rewind() {
    // The cursor of a new table stands at the end and stays there while entries are added, so Next
    // answers null until this has run.
    cursor_ = entries_.begin();
    // Offsets would count from 0 again after this, so all texts have to be added before the first
    // rewind.
    runningTotal_ = 0;
}

const WStrRecord* NiffStringTable::Next() {
    if (cursor_ == entries_.end()) {
        return nullptr;
    }
    const WStrRecord* record = cursor_->get();
    ++cursor_;
    return record;
}

int32_t NiffStringTable::PeekOffset() const {
    // 0 is also the first entry's offset, so this result does not show that the end was reached.
    return cursor_ == entries_.end() ? 0 : (*cursor_)->offset;
}

std::vector<NIFFIOStblEntry> NiffStringTable::BuildStblEntries() {
    Rewind();
    std::vector<NIFFIOStblEntry> entries;
    for (const auto& record : entries_) {
        Check(record != nullptr);
        NIFFIOStblEntry entry;
        entry.offset = record->offset;
        entry.hasText = record->hasText;
        if (record->hasText) {
            ToSystemTextCopy(record->text.c_str(), &entry.text);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void NiffStringTable::TakeOffsets(const std::vector<NIFFIOStblEntry>& entries) {
    Rewind();
    // Offsets are matched by position, so the entries must keep the order of BuildStblEntries;
    // surplus ones at the end are ignored.
    Check(entries.size() >= entries_.size());
    size_t i = 0;
    for (auto& record : entries_) {
        record->offset = entries[i++].offset;
    }
}
