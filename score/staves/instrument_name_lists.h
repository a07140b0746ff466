// The three instrument name lists loaded at start-up from Resources: the standard names ("instrtext")
// and the same instruments' names in two further languages ("instrtextD", "instrtextI"), entry for entry.
// Each entry holds a name and, usually, its short form, both 8-bit text in the system encoding.
#pragma once

#include <cstdint>

constexpr int kInstrumentNameListCount = 3;
// A list file larger than this is not a name list.
constexpr long kMaxNameListBytes = 1 << 20;
// A list that cannot be allocated.
constexpr const char* kErrNameListMemory = "ER_memload";

struct InstrumentNameEntry {
    const char* name;       // 0-terminated
    const char* shortForm;  // 0-terminated, or null when the entry has none
};

// Loads the three lists from the resources folder, each converted from Windows Latin 1 to the system
// encoding. A list whose file is missing or unreadable is absent; a damaged tail (an entry that runs off
// the end of the file) is dropped. False, after reporting kErrNameListMemory, when memory ran out.
bool InstrumentNameLists_Load();
// Forgets the lists (at shut-down, and in tests).
void InstrumentNameLists_Free();
// Takes a list from bytes already in the system encoding, with the same checks as loading.
void InstrumentNameList_Set(int list, const uint8_t* bytes, long length);

bool InstrumentNameList_Loaded(int list);
int32_t InstrumentNameList_Count(int list);
// Entry n of the list, from 0; false when the list is absent or has no such entry.
bool InstrumentNameList_Entry(int list, int32_t n, InstrumentNameEntry* entry);
