// Both files are read whole and checked before anything is kept: every count and length they give must
// fit the file, every shape must be one the store keeps, and every entry, record, offset and run list of
// the notation data must lie inside its block, so that the matchers can walk them without a bound of
// their own. Only then are the blocks allocated and filled.
#include "recognition/templates/template_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "documents/page_store/bounded_file.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"
#include "platform/data_files/data_file_load.h"
#include "shell/alloc_or_report.h"

TemplateStoreRecord TemplateStore;
NotationDataRecord NotationData;
bool TemplateFilesFailed = false;

namespace {

constexpr const char16_t* kTemplateFile = u"Xxxdata";
constexpr const char16_t* kNotationFile = u"Notation";
constexpr int kPathUnits = kPathCapacity;
// Far beyond any real data file: a larger one is not read into memory.
constexpr long kLargestDataFile = 64L << 20;
// The index of a shape here is its slot in TemplateStore.blocks, so the order has to stay in step
// with the one noted there.
constexpr int kShapes[kTemplateShapes][2] = {{16, 32}, {8, 32}, {16, 16}, {8, 16}, {8, 8}};
// Bytes ahead of the nibble cells in each record: an 8 x 16 record takes 8 x 16 / 2 + 8 = 72 bytes
// and an 8 x 8 one 40, the two sizes the matchers step by.
constexpr int kRecordHead = 8;
constexpr int kLevelValues = 256;
// Music-block records: the end of the list, the block data, a band and the thresholds, with the bytes
// each is read to.
constexpr uint8_t kRecordEnd = 0;
constexpr uint8_t kRecordData = 3;
constexpr uint8_t kRecordBand = 4;
constexpr uint8_t kRecordThresholds = 10;
constexpr uint32_t kProfileHead = 8;

int ShapeSlot(int columns, int rows) {
    for (int i = 0; i < kTemplateShapes; ++i) {
        if (kShapes[i][0] == columns && kShapes[i][1] == rows) {
            return i;
        }
    }
    return -1;
}

// Reads little-endian values from a byte block; a read past the end clears ok and answers 0.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // at_ never passes size_, so the subtraction cannot wrap; adding n to at_ instead could
    // overflow for a huge length read from a file.
    bool Has(size_t n) const { return ok_ && n <= size_ - at_; }
    uint32_t U8() { return Has(1) ? data_[at_++] : Fail(); }
    uint32_t U16() {
        // The low byte is read in a statement of its own because C++ does not fix which operand of
        // | is evaluated first.
        const uint32_t low = U8();
        return low | U8() << 8;
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | U16() << 16;
    }
    // Answers a pointer into the caller's bytes, not a copy, so it holds only while that vector
    // lives unchanged.
    const uint8_t* Take(size_t n) {
        if (!Has(n)) {
            Fail();
            return nullptr;
        }
        const uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }
    bool ok() const { return ok_; }

private:
    // ok_ is never set again once cleared, so a loader may make a run of reads and test once at
    // the end.
    uint32_t Fail() {
        ok_ = false;
        return 0;
    }
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

uint32_t Little16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t Little32(const uint8_t* p) {
    return Little16(p) | Little16(p + 2) << 16;
}

void DataPath(char16_t* path, const char16_t* name) {
    ResourcesPath(path, name);
}

void ReportDamaged(const char16_t* name) {
    DataLoad_Report([name] { Msgs_Report(0, kErrBadDataFile, name); });
}

// The whole file, or false (with the failure flag set) when it is there but cannot be read.
bool ReadWhole(const char16_t* name, std::vector<uint8_t>* bytes) {
    char16_t path[kPathUnits];
    DataPath(path, name);
    switch (DataFile_ReadWhole(path, 0, kLargestDataFile, bytes)) {
        case DataFileRead::kRead:
            return true;
        case DataFileRead::kNotOpened:
            DataFile_ReportNotOpened(path);
            TemplateFilesFailed = true;
            return false;
        // Only the report is made here: the failure flag stays as it is, so a damaged file does
        // not stop the start-up as an unopened one does.
        case DataFileRead::kWrongSize:
        case DataFileRead::kNotRead:
            break;
    }
    ReportDamaged(name);
    return false;
}

uint8_t* NewBlock(size_t bytes) {
    void* block = nullptr;
    // A request for no bytes counts as a failure, with report and flag, so callers leave empty
    // blocks out before they get here.
    if (bytes == 0 || !Mem_Alloc(&block, long(bytes))) {
        DataLoad_Report([] { AllocOrReport(nullptr, 0, kErrDataFileMemory, 1); });
        TemplateFilesFailed = true;
        return nullptr;
    }
    return static_cast<uint8_t*>(block);
}

void FreeBlock(uint8_t** block) {
    void* anchor = *block;
    Mem_Free(&anchor);
    *block = nullptr;
}

void FreeTemplates() {
    for (TemplateBlock& block : TemplateStore.blocks) {
        FreeBlock(&block.records);
        block.count = 0;
    }
}

void FreeNotation() {
    FreeBlock(&NotationData.database);
    FreeBlock(&NotationData.store);
    NotationData = NotationDataRecord{};
}

bool ReadRules(Reader& in, NeighbourRuleTable* table) {
    const uint32_t groups = in.U8();
    // The size of all groups is tested before the table is cleared, so a table refused here is
    // left as it was. In the file each value takes one byte, so 2 groups need 2 x 32 x 3 = 192
    // bytes; groups past the count stay zero.
    if (!in.ok() || groups > kRuleGroups || !in.Has(size_t(groups) * kRuleEntries * 3)) {
        return false;
    }
    *table = NeighbourRuleTable{};
    table->groupCount = uint16_t(groups);
    for (uint32_t g = 0; g < groups; ++g) {
        for (int e = 0; e < kRuleEntries; ++e) {
            for (int v = 0; v < 3; ++v) {
                table->entries[g][e][v] = uint16_t(in.U8());
            }
        }
    }
    return in.ok();
}

// A stored run profile at offset in the store: its length and every run list lie inside it.
bool ProfileFits(const uint8_t* store, uint32_t storeSize, uint32_t offset) {
    if (offset >= storeSize || storeSize - offset < kProfileHead) {
        return false;
    }
    const uint8_t* p = store + offset;
    const uint32_t length = Little32(p);
    if (length < kProfileHead || length > storeSize - offset) {
        return false;
    }
    // Bytes 4 and 5 are the columns and rows of the grid, and the profile holds one run list for
    // each of them, one after another from byte 8.
    const uint32_t lists = uint32_t(p[4]) + uint32_t(p[5]);
    uint32_t at = kProfileHead;
    for (uint32_t i = 0; i < lists; ++i) {
        if (at >= length) {
            return false;
        }
        const uint32_t l = p[at];
        // A list opens with its own length in bytes, a head of 4 and 4 for each run: 4, 8 and 12
        // pass, 10 does not. A length of 0 would leave the walk standing still.
        if (l < 4 || (l - 4) % 4 != 0 || l > length - at) {
            return false;
        }
        at += l;
    }
    return true;
}

// Every entry of the database, every record of each entry, and every profile its end record names.
bool DatabaseFits(uint32_t entries, const uint8_t* db, uint32_t dbSize, const uint8_t* store,
                  uint32_t storeSize) {
    uint32_t pos = 0;
    for (uint32_t e = 0; e < entries; ++e) {
        // pos stays within dbSize, and each entry takes at least 4 bytes, so an entry count far
        // too large ends here rather than running on.
        if (dbSize - pos < 4) {
            return false;
        }
        const uint32_t length = Little16(db + pos);
        if (length < 4 || length > dbSize - pos) {
            return false;
        }
        const uint32_t end = pos + length;
        bool ended = false;
        // Only an end record finishes this walk as good; an entry whose records run out before one
        // is refused.
        for (uint32_t r = pos + 4; !ended;) {
            if (end - r < 2) {
                return false;
            }
            const uint8_t type = db[r];
            const uint32_t size = db[r + 1];
            if (type == kRecordEnd) {
                if (end - r < 8) {
                    return false;
                }
                const uint32_t n = Little32(db + r + 4);
                // Dividing the room avoids the overflow that 4 x n could bring: with 20 bytes left
                // from r, (20 - 8) / 4 = 3 offsets fit.
                if (n > (end - r - 8) / 4) {
                    return false;
                }
                for (uint32_t i = 0; i < n; ++i) {
                    if (!ProfileFits(store, storeSize, Little32(db + r + 8 + 4 * i))) {
                        return false;
                    }
                }
                ended = true;
                continue;
            }
            // A record's size counts its own type and size bytes, so it is at least 2, and a size
            // of 0 would never move r on. The three types named here need more; an unknown type is
            // stepped over by its size.
            uint32_t least = 2;
            if (type == kRecordData) {
                least = 4;
            } else if (type == kRecordBand) {
                least = 8;
            } else if (type == kRecordThresholds) {
                least = 6;
            }
            if (size < least || size > end - r) {
                return false;
            }
            r += size;
        }
        pos = end;
    }
    return true;
}

}  // namespace

TemplateBlock* TemplateStore_Block(int columns, int rows) {
    const int slot = ShapeSlot(columns, rows);
    return slot < 0 ? nullptr : &TemplateStore.blocks[slot];
}

void Templates_LoadIfPresent() {
    char16_t path[kPathUnits];
    DataPath(path, kTemplateFile);
    if (!FileExists(path)) {
        return;
    }
    // A damaged template file does not hold back the notation data: the second load runs whatever
    // came of the first.
    SymbolTemplates_Load();
    NotationData_LoadIfPresent();
}

void SymbolTemplates_Load() {
    FreeTemplates();
    std::vector<uint8_t> bytes;
    if (!ReadWhole(kTemplateFile, &bytes)) {
        return;
    }
    Reader in(bytes.data(), bytes.size());
    struct Found {
        int slot;
        uint32_t count;
        const uint8_t* records;
    };
    // The records are only pointed at while the rest of the file is checked; they lie in bytes,
    // which must outlive the copying below.
    std::vector<Found> found;
    bool seen[kTemplateShapes] = {};
    bool ok = true;
    const uint32_t blocks = in.U8();
    for (uint32_t b = 0; ok && b < blocks; ++b) {
        const int columns = int(in.U8());
        const int rows = int(in.U8());
        const uint32_t count = in.U16();
        const int slot = ShapeSlot(columns, rows);
        // The slot is tested before it indexes seen. A shape given twice is refused, as its second
        // block would take the place of the first and leak it.
        ok = in.ok() && slot >= 0 && !seen[slot];
        if (!ok) {
            break;
        }
        seen[slot] = true;
        const size_t size = size_t(columns * rows / 2 + kRecordHead);
        const uint8_t* records = in.Take(size * count);
        ok = in.ok();
        found.push_back({slot, count, records});
    }
    TemplateStoreRecord tables;
    for (int k = 0; ok && k < 256; ++k) {
        tables.kindValue[k] = uint16_t(in.U8());
    }
    for (int k = 0; ok && k < 256; ++k) {
        tables.kindFlag[k] = in.U8() != 0;
    }
    ok = ok && in.ok() && ReadRules(in, &tables.leftRules) && ReadRules(in, &tables.rightRules);
    if (!ok) {
        ReportDamaged(kTemplateFile);
        return;
    }
    std::memcpy(TemplateStore.kindValue, tables.kindValue, sizeof tables.kindValue);
    std::memcpy(TemplateStore.kindFlag, tables.kindFlag, sizeof tables.kindFlag);
    TemplateStore.leftRules = tables.leftRules;
    TemplateStore.rightRules = tables.rightRules;
    for (const Found& f : found) {
        if (f.count == 0) {
            continue;
        }
        const size_t size = size_t(kShapes[f.slot][0] * kShapes[f.slot][1] / 2 + kRecordHead) * f.count;
        uint8_t* block = NewBlock(size);
        if (block == nullptr) {
            FreeTemplates();
            return;
        }
        std::memcpy(block, f.records, size);
        TemplateStore.blocks[f.slot].records = block;
        TemplateStore.blocks[f.slot].count = uint16_t(f.count);
    }
}

void NotationData_LoadIfPresent() {
    char16_t path[kPathUnits];
    DataPath(path, kNotationFile);
    if (FileExists(path)) {
        NotationData_Load();
    }
}

void NotationData_Load() {
    FreeNotation();
    std::vector<uint8_t> bytes;
    if (!ReadWhole(kNotationFile, &bytes)) {
        return;
    }
    Reader in(bytes.data(), bytes.size());
    // The fields come in the order NotationData_Save writes them, so a change to one needs the
    // same change in the other.
    const uint32_t entries = in.U32();
    const uint32_t dbSize = in.U32();
    const uint8_t* db = in.Take(dbSize);
    const uint32_t reserve = in.U32();
    const uint32_t storeSize = in.U32();
    const uint8_t* store = in.Take(storeSize);
    int32_t levels[kLevelValues] = {};
    for (int32_t& level : levels) {
        level = int32_t(in.U32());
    }
    // One test covers all the reads above, and it must come first: Take answers null when the file
    // is too short, and DatabaseFits would follow it.
    if (!in.ok() || !DatabaseFits(entries, db, dbSize, store, storeSize)) {
        ReportDamaged(kNotationFile);
        return;
    }
    uint8_t* database = dbSize > 0 ? NewBlock(dbSize) : nullptr;
    // The second block is asked for only when the first was had or not needed, so one shortage is
    // reported once and nothing is kept of a half-loaded file.
    uint8_t* profiles = storeSize > 0 && (dbSize == 0 || database != nullptr) ? NewBlock(storeSize) : nullptr;
    if ((dbSize > 0 && database == nullptr) || (storeSize > 0 && profiles == nullptr)) {
        FreeBlock(&database);
        FreeBlock(&profiles);
        return;
    }
    if (dbSize > 0) {
        std::memcpy(database, db, dbSize);
    }
    if (storeSize > 0) {
        std::memcpy(profiles, store, storeSize);
    }
    NotationData.entryCount = entries;
    NotationData.database = database;
    NotationData.databaseSize = dbSize;
    NotationData.reserve = reserve;
    NotationData.store = profiles;
    NotationData.storeSize = storeSize;
    std::memcpy(NotationData.levels, levels, sizeof levels);
}

bool NotationData_Save() {
    char16_t path[kPathUnits];
    DataPath(path, kNotationFile);
    ReplacingFile file(path, 0);
    if (file.stream() == nullptr) {
        return false;
    }
    CheckedWriter out(file.stream());
    out.I32(int32_t(NotationData.entryCount));
    out.I32(int32_t(NotationData.databaseSize));
    if (NotationData.databaseSize > 0) {
        out.Bytes(NotationData.database, int(NotationData.databaseSize));
    }
    out.I32(int32_t(NotationData.reserve));
    out.I32(int32_t(NotationData.storeSize));
    if (NotationData.storeSize > 0) {
        out.Bytes(NotationData.store, int(NotationData.storeSize));
    }
    for (int32_t level : NotationData.levels) {
        out.I32(level);
    }
    return file.Finish(out.ok());
}

void TemplateFiles_Free() {
    // Blocks are freed before the record is reset, which would lose their pointers; the reset then
    // clears the kind tables and rules, which FreeTemplates leaves alone.
    FreeTemplates();
    TemplateStore = TemplateStoreRecord{};
    FreeNotation();
}

int32_t Text_NextToken(char* token, int32_t capacity, const char* text, int32_t position) {
    if (token != nullptr && capacity > 0) {
        token[0] = 0;
    }
    if (text == nullptr || position < 0) {
        return -1;
    }
    // position must lie within the text or on its closing zero. Feeding each answer back in walks
    // the tokens: "ab cd" gives "ab" and 2, then "cd" and 5, then -1.
    int32_t at = position;
    while (text[at] == ' ' || text[at] == '\t') {
        ++at;
    }
    if (text[at] == 0) {
        return -1;
    }
    int32_t n = 0;
    for (; text[at] != 0 && text[at] != ' ' && text[at] != '\t'; ++at) {
        // A token too long is cut but still passed over whole: with capacity 4, "minim" gives
        // "min" and the answer 5.
        if (token != nullptr && n < capacity - 1) {
            token[n++] = text[at];
        }
    }
    if (token != nullptr && capacity > 0) {
        token[n] = 0;
    }
    return at;
}

int Text_SplitKeyValue(const char** text, char* key, char* value, char* second, int32_t capacity) {
    for (char* buffer : {key, value, second}) {
        if (buffer != nullptr && capacity > 0) {
            buffer[0] = 0;
        }
    }
    if (text == nullptr || *text == nullptr) {
        return 0;
    }
    const char* p = *text;
    auto copyUntil = [&](char* buffer, const char* stops) {
        int32_t n = 0;
        for (; *p != 0 && std::strchr(stops, *p) == nullptr; ++p) {
            if (buffer != nullptr && n < capacity - 1) {
                buffer[n++] = *p;
            }
        }
        if (buffer != nullptr && capacity > 0) {
            buffer[n] = 0;
        }
    };
    copyUntil(key, " :");
    int values = 0;
    // The text stops at the space, which is left for the caller: "a:12-7 b" gives "a", "12" and
    // "7" and leaves *text before " b". A minus right after the colon is a divider too, so "k:-5"
    // gives an empty value and a second of "5".
    if (*p == ':') {
        ++p;
        copyUntil(value, " -/");
        values = 1;
        if (*p == '-' || *p == '/') {
            ++p;
            copyUntil(second, " ");
            values = 2;
        }
    }
    *text = p;
    return values;
}
