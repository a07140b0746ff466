// Loading and indexing the instrument name lists. An entry is its name (0-terminated), then its short
// form (0-terminated; a first byte 1 means it has none) and further bytes up to and including a byte 1,
// one more byte, and two more when the byte after that is 2 or 3. A 0 byte where a name would begin ends
// the list. Every entry is checked to lie wholly inside the file before it is indexed.
#include "score/staves/instrument_name_lists.h"

#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "platform/data_files/data_file_load.h"
#include "score/staves/list_file_index.h"

namespace {

constexpr const char16_t* kListFiles[kInstrumentNameListCount] = {u"instrtext", u"instrtextD", u"instrtextI"};
constexpr uint8_t kFieldsEnd = 1;
constexpr int kAlertTextCapacity = 256;

struct NameList {
    bool loaded = false;
    std::vector<char> bytes;
    std::vector<InstrumentNameEntry> entries;
};

struct NameListState {
    std::array<NameList, kInstrumentNameListCount> lists;
};
NameListState g_names;

const void* FindByte(const std::vector<char>& bytes, size_t from, uint8_t value) {
    if (from >= bytes.size()) {
        return nullptr;
    }
    return std::memchr(bytes.data() + from, value, bytes.size() - from);
}

size_t OffsetOf(const std::vector<char>& bytes, const void* at) {
    return static_cast<size_t>(static_cast<const char*>(at) - bytes.data());
}

void Index(NameList* list) {
    const std::vector<char>& bytes = list->bytes;
    const size_t size = bytes.size();
    ListFile_Index(bytes, [&](size_t word, size_t shortStart) -> size_t {
        InstrumentNameEntry entry = {bytes.data() + word, nullptr};
        const void* fieldsEnd = FindByte(bytes, shortStart, kFieldsEnd);
        if (fieldsEnd == nullptr) {
            return kListFileEnd;
        }
        const size_t fieldsEndAt = OffsetOf(bytes, fieldsEnd);
        // A short form is there when it starts before the fields end and is terminated before them;
        // an empty one counts as none.
        if (shortStart < fieldsEndAt && bytes[shortStart] != 0) {
            const void* shortEnd = std::memchr(bytes.data() + shortStart, 0, fieldsEndAt - shortStart);
            if (shortEnd != nullptr) {
                entry.shortForm = bytes.data() + shortStart;
            }
        }
        size_t next = fieldsEndAt + 2;
        if (next > size) {
            return kListFileEnd;
        }
        if (next < size && (bytes[next] == 2 || bytes[next] == 3)) {
            next += 2;
            if (next > size) {
                return kListFileEnd;
            }
        }
        list->entries.push_back(entry);
        return next;
    });
}

void ReportMemory() {
    char16_t text[kAlertTextCapacity];
    Msgs_Lookup(kErrNameListMemory, text, kAlertTextCapacity);
    Error_ReportText(nullptr, text);
}

bool ValidList(int list) {
    return list >= 0 && list < kInstrumentNameListCount;
}

}  // namespace

bool InstrumentNameLists_Load() {
    InstrumentNameLists_Free();
    try {
        for (int i = 0; i < kInstrumentNameListCount; ++i) {
            std::vector<char> bytes;
            if (!ListFile_Read(kListFiles[i], kMaxNameListBytes, &bytes)) {
                continue;
            }
            Str_WinToMac(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
            InstrumentNameList_Set(i, reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<long>(bytes.size()));
        }
    } catch (const std::bad_alloc&) {
        InstrumentNameLists_Free();
        DataLoad_Report(ReportMemory);
        return false;
    }
    return true;
}

void InstrumentNameLists_Free() {
    for (NameList& list : g_names.lists) {
        list = NameList();
    }
}

void InstrumentNameList_Set(int list, const uint8_t* bytes, long length) {
    if (!ValidList(list)) {
        return;
    }
    NameList& target = g_names.lists[list];
    target = NameList();
    if (!ListFile_Take(bytes, length, kMaxNameListBytes, &target.bytes)) {
        return;
    }
    Index(&target);
    target.loaded = true;
}

bool InstrumentNameList_Loaded(int list) {
    return ValidList(list) && g_names.lists[list].loaded;
}

int32_t InstrumentNameList_Count(int list) {
    return ValidList(list) ? static_cast<int32_t>(g_names.lists[list].entries.size()) : 0;
}

bool InstrumentNameList_Entry(int list, int32_t n, InstrumentNameEntry* entry) {
    if (!ValidList(list) || n < 0 || n >= InstrumentNameList_Count(list) || entry == nullptr) {
        return false;
    }
    *entry = g_names.lists[list].entries[static_cast<size_t>(n)];
    return true;
}
