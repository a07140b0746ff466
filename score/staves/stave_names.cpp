// The stave name cache: one entry per stream slot, filled on the first request for the slot and refilled
// whenever the slot's stored name has changed since.
#include "score/staves/stave_names.h"

#include <array>

#include "score/staves/short_stave_names.h"

namespace {

struct StaveNameCacheState {
    std::array<StaveNameCacheEntry, kStaveNameCacheEntries> entries;
};
StaveNameCacheState g_staveNames;

// A stored name is 0-terminated within its 128 units; one that is not ends there.
std::u16string StoredName(int32_t slot) {
    const char16_t* units = MainPageBuffer.staveNames[slot];
    size_t length = 0;
    while (length < kStaveNameUnits && units[length] != 0) {
        ++length;
    }
    return std::u16string(units, length);
}

}  // namespace

bool StaveNameCacheEntry::Differs(const char16_t* name) const {
    return !filled_ || name_ != std::u16string(name != nullptr ? name : u"");
}

void StaveNameCacheEntry::Set(const char16_t* name, const char16_t* shortName) {
    Clear();
    name_ = name != nullptr ? name : u"";
    shortName_ = shortName != nullptr ? shortName : u"";
    filled_ = true;
}

void StaveNameCacheEntry::Clear() {
    filled_ = false;
    name_.clear();
    shortName_.clear();
}

const char16_t* StaveName_Find(int32_t slot) {
    if (slot < 0 || slot >= kStaveNameCacheEntries) {
        return u"";
    }
    StaveNameCacheEntry& entry = g_staveNames.entries[slot];
    const std::u16string stored = StoredName(slot);
    if (entry.Differs(stored.c_str())) {
        entry.Set(stored.c_str(), StaveName_Standardise(stored.c_str()));
    }
    return entry.ShortName();
}

void StaveNameCache_Clear() {
    for (StaveNameCacheEntry& entry : g_staveNames.entries) {
        entry.Clear();
    }
}
