// The texts of a NIFF file's string table, collected before any chunk is written in the order in which
// the chunk pass will meet them again, each with its offset in the table. WStrRecord is also the text
// of a text description, whose offset field then holds the stamp it was made with.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

struct WStrRecord {
    std::u16string text;
    bool hasText = false;
    int32_t offset = 0;
};

void WStrRecord_Init(WStrRecord* record, const char16_t* text, int32_t offset);
std::unique_ptr<WStrRecord> WStrRecord_Normalise(const WStrRecord& record);
void WStrRecord_Assign(WStrRecord* destination, const WStrRecord& source);
void WStrRecord_Free(WStrRecord* record);
bool WStrRecord_Equal(const WStrRecord& record, const char16_t* other);
bool WStrRecord_Differ(const WStrRecord& record, const char16_t* other);

// One text of the string chunk: its byte offset and its 8-bit form in the system encoding (empty and
// absent for an entry without text).
struct NIFFIOStblEntry {
    int32_t offset = 0;
    bool hasText = false;
    std::string text;
};

class NiffStringTable {
public:
    void Add(std::unique_ptr<WStrRecord> record);
    void Rewind();
    // The entry at the cursor, then the cursor moves on; null at the end.
    const WStrRecord* Next();
    int32_t PeekOffset() const;
    std::vector<NIFFIOStblEntry> BuildStblEntries();
    void TakeOffsets(const std::vector<NIFFIOStblEntry>& entries);
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    int32_t RunningTotal() const { return runningTotal_; }

private:
    std::list<std::unique_ptr<WStrRecord>> entries_;
    std::list<std::unique_ptr<WStrRecord>>::iterator cursor_ = entries_.end();
    int32_t runningTotal_ = 0;
};
