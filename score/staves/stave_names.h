// The short names of the score's staves, kept per stream slot with the stored name they were made from,
// so that the slow matching against the instrument name lists runs again only after a stave is renamed.
#pragma once

#include <cstdint>
#include <string>

#include "documents/page_store/page_buffer.h"

constexpr int kStaveNameCacheEntries = kStreamTableEntries;

class StaveNameCacheEntry {
public:
    // True when the entry is empty or was made from another name (compared exactly).
    bool Differs(const char16_t* name) const;
    // Keeps copies of the name and of its short form.
    void Set(const char16_t* name, const char16_t* shortName);
    void Clear();
    bool Empty() const { return !filled_; }
    const char16_t* ShortName() const { return shortName_.c_str(); }

private:
    bool filled_ = false;
    std::u16string name_;
    std::u16string shortName_;
};

// The short name of the stave of a stream slot (0 to 66), from the main page buffer's stored name; owned
// by the cache and valid until the next call for the same slot. A slot outside the table answers "".
const char16_t* StaveName_Find(int32_t slot);
// Empties every entry (at shut-down, and when another score is opened).
void StaveNameCache_Clear();
