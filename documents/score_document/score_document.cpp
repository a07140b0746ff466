// Saving and opening score documents. A save writes the whole score beside the target under a temporary
// name and renames it over the old file only when every field and the close went through. An open reads
// and checks the whole file before it touches the open score, so a damaged document is refused by message
// key and the score that was open stays as it was.
#include "documents/score_document/score_document.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "documents/page_store/bounded_file.h"
#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_services.h"
#include "documents/score_document/open_score_pages.h"
#include "documents/score_document/recent_documents.h"
#include "documents/score_document/score_document_items.h"
#include "documents/score_document/score_document_services.h"
#include "documents/score_document/score_pages.h"
#include "documents/score_document/score_settings.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/tasks/clocks.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/formatter.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "score/editing/layout_item_table.h"
#include "score/editing/score_view_services.h"
#include "score/items/span_anchoring.h"
#include "score/staves/short_stave_names.h"
#include "score/staves/stave_services.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"
#include "score/streams/undo_ring.h"

namespace {

// Converts the open score, which lives in shared tables such as ScorePages, ScoreSettings,
// MainPageBuffer and ScoreStreamTable, to one sequence of fields in a file and back. Saving picks
// a format version, converts copies of the streams and writes them through DocumentOutput. Opening
// has two phases: ReadDocument fills a StagedDocument and leaves those tables alone, then
// CommitDocument replaces their contents. WriteDocument and ReadDocument must agree on the order
// and width of the fields. Both count pages with PagesOfStreams, because the id lists carry no
// length of their own.
constexpr int kScoreHeaderBytes = 9;   // "Manscrpt" and a 0 byte
constexpr int kBackupHeaderBytes = 7;  // "Backup" and a 0 byte
constexpr int kMakerReadLimit = 256;
constexpr int kBackupStamps = 12;
constexpr int kNameUnitsWritten = 31;
constexpr int kShortNameUnitsRead = 256;
// Spare bytes FillSlot reserves in a slot beyond the items it loads.
constexpr int32_t kStreamRoom = 128;
// Bytes of a page entry after its length field: number 2, value 2, id 4. A longer entry is
// accepted by the reader, which skips the surplus.
constexpr int kPageEntryFields = 8;
constexpr int kFileCacheBytes = 65536;
constexpr int kMaxStoredVersion = kCurrentStreamVersion;
constexpr unsigned kUnsavedQuestionStyle = 0x23;  // Yes, No and Cancel, as a question
constexpr int kMessageUnits = 512;
// A page without a data file is stored as the empty page data file: code 1, no staves, no items.
constexpr uint32_t kEmptyPageData[] = {256, 0, 0};
constexpr uint16_t kNoNumber = 0xFFFF;
// Documents up to this version carry bits that later versions gave other meanings.
constexpr int kLastVersionWithOldBits = 3;

// Stave word bits.
constexpr int kStaveValueBits = 5;
constexpr uint32_t kStaveValueMask = 0x1F;
constexpr uint32_t kTablatureOptionOff = 1u << 17;
constexpr int kLinesShift = 18;
constexpr uint32_t kLinesMask = 7;
constexpr uint32_t kSmallStave = 1u << 21;
constexpr uint32_t kHiddenStave = 1u << 22;
constexpr uint32_t kTablatureStave = 1u << 23;

constexpr const char* kErrNotStored = "ER_nobytesstored";
constexpr const char* kMsgUnsavedOpen = "MGS_unsavedl";
constexpr const char* kMsgWarning = "MGS_warning";

// ---- The score document in memory, as read and checked --------------------------------------------------

struct StagedSlot {
    uint32_t word = 0;
    std::u16string name;
    std::vector<uint8_t> items;
};

// One page of the document. The defaults describe a page without an entry: no number, value and id
// -1, no data.
struct StagedPage {
    uint16_t number = kNoNumber;
    int16_t value = -1;
    int32_t id = -1;
    // Set once the page's entry was read and a number chosen. CommitDocument leaves the table row
    // alone when it is false, so a row filled from the page store survives.
    bool hasEntry = false;
    std::vector<uint8_t> data;
};

// Everything ReadDocument takes from the file, so that a refusal halfway costs nothing but this
// object. pageIds, dataIds and pages have pageCount elements, and markers is the content for the
// slots after the last stored one.
struct StagedDocument {
    int version = 0;
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    int32_t staveSize = 0;
    int32_t secondSize = 0;
    std::vector<StagedSlot> slots;
    std::vector<uint8_t> markers;
    int32_t pageCount = 0;
    std::vector<int32_t> pageIds;
    std::vector<int32_t> dataIds;
    std::vector<StagedPage> pages;
};

// Sets the process-wide stream version for the walks over a document's items and puts the previous one
// back afterwards.
class StreamVersionScope {
public:
    // Remembers the version before changing it; the destructor restores it on whichever return
    // ReadDocument takes, so the streams of the score still open go on being measured with their
    // own version.
    explicit StreamVersionScope(int version) : previous_(StreamVersion()) {
        SetStreamVersion(static_cast<uint8_t>(version));
    }
    ~StreamVersionScope() { SetStreamVersion(previous_); }
    StreamVersionScope(const StreamVersionScope&) = delete;
    StreamVersionScope& operator=(const StreamVersionScope&) = delete;

private:
    uint8_t previous_;
};

void Report(const char* key) {
    Msgs_Report(0, key);
}

// The pages a document's streams give, as the page start table will count them once they are loaded:
// slots 0 .. N - 1 and, standing for every slot after them, the markers.
int32_t PagesOfStreams(const std::vector<const std::vector<uint8_t>*>& streams) {
    // Starts at 1, so a document whose streams are empty or missing still has one page.
    int32_t pages = 1;
    for (const std::vector<uint8_t>* stream : streams) {
        pages = std::max(pages, ScoreDocItems_PagesOfStream(*stream));
    }
    return pages;
}

// ---- Writing --------------------------------------------------------------------------------------------

int VersionToWrite(int exportType, bool backupHeader, int version) {
    // The version the streams in memory have now. Below kStreamVersionLongTexts the score is
    // written in that version, whatever export or version was asked for.
    const int own = std::max<int>(1, StreamVersion());
    if (own < kStreamVersionLongTexts) {
        return own;
    }
    // The choice stands when an export has no usable older setting. Example: export 2 with
    // older[1] at 2 writes version 3, while export 1 with older[0] at 2 fails its test and writes
    // the current version.
    int chosen = kCurrentStreamVersion;
    const int32_t* older = ScoreDocumentServices.olderVersionSettings;
    if (backupHeader || (version == 0 && exportType == 0)) {
        chosen = own;
    } else if (exportType == 0) {
        chosen = version;
    } else if (exportType == 1 && older[0] >= 3) {
        chosen = older[0];
    } else if (exportType == 2 && older[1] >= 2) {
        chosen = std::max(3, older[1]);
    }
    // Items in memory have the long text layout, and nothing turns them back into short texts: a version
    // below 3 would be unreadable.
    return std::clamp(chosen, static_cast<int>(kStreamVersionLongTexts), kMaxStoredVersion);
}

// Packs a stave's settings into the 24 bits that WriteDocument stores as three bytes;
// DecodeStaveWord is the inverse. The small values lie five bits apart from bit 0, the line count
// takes bits 18 to 20, and flags take bits 17 and 21 to 23.
uint32_t StaveWordOf(int slot, int version) {
    uint32_t word = 0;
    for (int k = 0; k < kStaveValues; ++k) {
        word |= (ScoreSettings.staveValues[slot][k] & kStaveValueMask) << (kStaveValueBits * k);
    }
    const bool tablature = MainPageBuffer.tablatureFlags[slot] != 0;
    if (version >= 3 && tablature && ScoreSettings.tablatureOption == 0) {
        word |= kTablatureOptionOff;
    }
    // Three bits hold 0 to 7, so the count is limited first; a larger one would spill into the
    // small-stave bit.
    uint32_t lines = static_cast<uint32_t>(std::clamp<int32_t>(MainPageBuffer.staveLineCounts[slot], 0, 7));
    // Older versions get a reduced choice of line counts. A count of 6 becomes 5 in version 2 but
    // stays 6 in version 3; a count of 2 becomes 5 in both and is kept from version 4. Zero passes
    // unchanged.
    if (version < 3 && lines != 0) {
        lines = 5;
    } else if (version < 4 && lines >= 1 && lines <= 3) {
        lines = 5;
    }
    word |= lines << kLinesShift;
    if (ScoreSettings.smallStave[slot] != 0) {
        word |= kSmallStave;
    }
    if (ScoreViewServices.StaveHidden[slot] != 0) {
        word |= kHiddenStave;
    }
    if (tablature) {
        word |= kTablatureStave;
    }
    return word;
}

// At most 31 units of the name and a terminator: 16-bit units from version 3, else system text bytes.
void WriteName(CheckedWriter* out, const char16_t* name, int version) {
    char16_t shortened[kNameUnitsWritten + 1];
    u16copy_bounded(shortened, kNameUnitsWritten + 1, name);
    if (version >= kStreamVersionLongTexts) {
        for (int i = 0; shortened[i] != 0; ++i) {
            out->I16(shortened[i]);
        }
        out->I16(0);
        return;
    }
    // The 31-unit limit is applied again to the converted bytes, as one unit may turn into several
    // bytes. A null conversion leaves just the terminator, which reads back as an empty name.
    const char* bytes = Str_ToSystemText(shortened, 0);
    for (int i = 0; bytes != nullptr && bytes[i] != 0 && i < kNameUnitsWritten; ++i) {
        out->U8(static_cast<uint8_t>(bytes[i]));
    }
    out->U8(0);
}

std::vector<uint8_t> StreamBytes(int slot) {
    // Gives a copy, because ScoreDocItems_ConvertStream rewrites the bytes for the target version
    // and the open score must keep its own.
    const uint8_t* base = ScoreStreamTable.base[slot];
    const int32_t used = ScoreStreamTable.used[slot];
    if (base == nullptr || used <= 0) {
        return {};
    }
    return std::vector<uint8_t>(base, base + used);
}

// The first bytes of the end-of-system, page-break and end-of-stream items of the stream, in order.
std::vector<uint8_t> MarkersOf(const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> markers;
    const auto used = static_cast<int32_t>(stream.size());
    int32_t pos = 0;
    while (pos < used) {
        const int32_t length = ScoreStream_ItemLength(stream.data(), used, pos);
        // A length of 0 means the item cannot be measured. Without this stop pos would not advance
        // and the loop would never end.
        if (length == 0) {
            break;
        }
        const uint8_t first = stream[pos];
        if (first == kEndOfSystem || first == kPageBreak || first == kEndOfStream) {
            markers.push_back(first);
        }
        // The end-of-stream byte is kept as a marker and then ends the walk, so bytes behind it in
        // the buffer are not taken for items.
        if (first == kEndOfStream) {
            break;
        }
        pos += length;
    }
    return markers;
}

// Sizes are stored at half their value, rounded up, and ReadDocument doubles them: 2100 returns as
// 2100, but 2101 is stored as 1051 and returns as 2102. The 64-bit sum keeps the largest int32_t
// from overflowing, and a negative size becomes 0.
int32_t Halved(int32_t value, int32_t largest) {
    return static_cast<int32_t>(std::clamp<int64_t>((static_cast<int64_t>(value) + 1) / 2, 0, largest));
}

// The page data file a score page's entry carries: the working copy, or the empty file when it has none.
std::vector<uint8_t> PageDataOf(uint16_t number) {
    std::vector<uint8_t> data;
    if (number != kNoNumber) {
        char16_t path[kPathCapacity];
        PageDataPath(path, number, true);
        if (FILE* in = File_Open(path, kFileRead, false, kFileCacheBytes)) {
            // An empty, oversized or unreadable file leaves data empty and so falls through to the
            // empty page data below. A save therefore goes on with a blank page instead of
            // failing.
            const long length = File_ReadExtent(in);
            if (length > 0 && length <= INT32_MAX) {
                data.resize(static_cast<size_t>(length));
                if (File_ReadBytes(in, data.data(), static_cast<int>(length)) != 0) {
                    data.clear();
                }
            }
            File_Close(in);
        }
    }
    if (data.empty()) {
        for (uint32_t value : kEmptyPageData) {
            // Low byte first, whatever the byte order of the machine: 256 gives 0, 1, 0, 0, and
            // the three values together make twelve bytes.
            for (int b = 0; b < 4; ++b) {
                data.push_back(static_cast<uint8_t>((value >> (8 * b)) & 0xFF));
            }
        }
    }
    return data;
}

// Reported as the file layer reports a file it cannot open.
void ReportCannotCreate(const char16_t* path) {
    char16_t intro[kMessageUnits];
    LoadStringByKey(nullptr, "ER_noopen_", intro, kMessageUnits);
    char16_t text[kMessageUnits];
    Str_Format(text, kMessageUnits, u"%s%s", intro, path);
    Error_ReportText(nullptr, text);
}

// A file written beside its final path under a name of its own, renamed over the old file only after
// every write and the close succeeded; otherwise removed, leaving the old file as it was.
class DocumentOutput {
public:
    // When anything goes wrong here stream_ stays null, and the caller has to test stream() before
    // writing. The temporary name is the target's plus a suffix, which keeps both in one folder
    // and lets the rename work within one file system.
    explicit DocumentOutput(const char16_t* path) {
        u16copy_bounded(path_, kPathCapacity, path);
        std::string temporary = Path_ToFileSystem(path) + ".XXXXXX";
        const int fd = mkstemp(temporary.data());
        if (fd < 0) {
            ReportCannotCreate(path);
            return;
        }
        // The mask can be read only by setting it, so it is set to 0 and put back at once. mkstemp
        // makes a file private to its owner; with a mask of 022 the mode becomes 0644, as for an
        // ordinarily created file.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        // The descriptor served to reserve the name and set the mode; writing goes through
        // File_Open, which opens the file again by name.
        close(fd);
        std::u16string name;
        // A name that cannot be turned back into UTF-16 or does not fit temporary_ would be cut
        // and point at another file, so the new file is removed while its original name is still
        // at hand.
        if (!Path_FromFileSystem(temporary, &name) || name.size() >= kPathCapacity) {
            unlink(temporary.c_str());
            return;
        }
        u16copy_bounded(temporary_, kPathCapacity, name.c_str());
        stream_ = File_Open(temporary_, kFileWrite, true, kFileCacheBytes);
        if (stream_ == nullptr) {
            File_Remove(temporary_);
        }
    }
    // Covers an output abandoned before Finish: the stream is closed, the temporary file removed
    // and the failure reported.
    ~DocumentOutput() {
        if (stream_ != nullptr) {
            Finish(false);
        }
    }
    DocumentOutput(const DocumentOutput&) = delete;
    DocumentOutput& operator=(const DocumentOutput&) = delete;

    FILE* stream() const { return stream_; }

    bool Finish(bool written) {
        // Closed first even when writing failed, and the result counts, since buffered bytes may
        // reach the disk only now. Setting stream_ to null afterwards keeps the destructor from
        // finishing a second time. Call it once, with the stream open.
        const bool closed = File_Close(stream_) == nullptr;
        stream_ = nullptr;
        if (written && closed && File_Rename(temporary_, path_) == 0) {
            return true;
        }
        File_Remove(temporary_);
        Report(kErrNotStored);
        return false;
    }

private:
    char16_t path_[kPathCapacity] = {};
    char16_t temporary_[kPathCapacity] = {};
    FILE* stream_ = nullptr;
};

bool WriteDocument(FILE* stream, bool backupHeader, int version) {
    CheckedWriter out(stream);
    const int slotCount = std::clamp<int32_t>(MainPageBuffer.streamCount, 0, kMaxStoredSlots);
    const int headSize = ScoreDocItems_TextHeadSize(version);

    // The streams as they go to the file, and the pages the reader will count in them.
    std::vector<std::vector<uint8_t>> items(slotCount);
    std::vector<const std::vector<uint8_t>*> counted;
    for (int slot = 0; slot < slotCount; ++slot) {
        items[slot] = StreamBytes(slot);
        // Done for the slots up front, because the byte counts and the page count written further
        // down must be those of the converted items.
        ScoreDocItems_ConvertStream(&items[slot], {ScoreDocPass::kWrite, version, headSize, false});
        counted.push_back(&items[slot]);
    }
    // Taken from slot 1 as it is in memory, before conversion. They count towards the pages only
    // when fewer than kMaxStoredSlots slots are stored, the same condition ReadDocument uses; a
    // different rule would give the two sides different page counts.
    const std::vector<uint8_t> markers = MarkersOf(StreamBytes(1));
    if (slotCount < kMaxStoredSlots) {
        counted.push_back(&markers);
    }
    // Counted from the streams instead of taken from the page table. ReadDocument finds the ends
    // of the two id lists by this count, so a difference of one page would shift each field after
    // them.
    const int32_t pageCount = std::min<int32_t>(PagesOfStreams(counted), kMaxScorePages);

    out.Bytes(backupHeader ? kBackupDocumentHeader : kScoreDocumentHeader,
              backupHeader ? kBackupHeaderBytes : kScoreHeaderBytes);
    out.Bytes(kScoreDocumentMaker, kScoreDocumentMakerBytes);
    out.U8(version);
    if (backupHeader) {
        // A 0 byte and twelve bytes derived from the clock fill the backup header. ReadDocument
        // skips its filler without looking at the values.
        const uint32_t now = Time_Monotonic();
        out.U8(0);
        for (uint32_t k = 1; k <= kBackupStamps; ++k) {
            out.U8(static_cast<uint8_t>((k * now) & 0xFF));
        }
    }
    out.I16(Halved(ScorePages.pageWidth, 0xFFFF));
    out.I16(Halved(ScorePages.pageHeight, 0xFFFF));
    out.U8(Halved(ScoreSettings.staveSize, 0xFF));
    out.I16(Halved(ScoreSettings.secondSize, 0xFFFF));
    out.U8(slotCount);

    for (int slot = 0; slot < slotCount; ++slot) {
        const uint32_t word = StaveWordOf(slot, version);
        out.U8(word & 0xFF);
        out.U8((word >> 8) & 0xFF);
        out.U8((word >> 16) & 0xFF);
        // Two names follow the word: the stave's own and the one StaveName_Standardise gives for
        // it. The reader must consume the second to stay in step but does not keep it.
        char16_t name[kStaveNameUnits];
        u16copy_bounded(name, kStaveNameUnits, MainPageBuffer.staveNames[slot]);
        WriteName(&out, name, version);
        WriteName(&out, StaveName_Standardise(name), version);
        // The size goes before the bytes so that ReadDocument can check it against what is left of
        // the file.
        out.U32(static_cast<uint32_t>(items[slot].size()));
        out.Bytes(items[slot].data(), static_cast<int>(items[slot].size()));
    }

    out.U32(static_cast<uint32_t>(markers.size()));
    out.Bytes(markers.data(), static_cast<int>(markers.size()));
    for (int32_t p = 0; p < pageCount; ++p) {
        out.I32(ScorePages.pageIds[p]);
    }
    for (int32_t p = 0; p < pageCount; ++p) {
        out.I32(ScorePages.dataIds[p]);
    }
    // The number of page entries that follow. The id lists before it have the same number of
    // elements but are sized by the reader's own count.
    out.I32(pageCount);
    for (int32_t p = 0; p < pageCount; ++p) {
        const ScorePageEntry& entry = ScorePages.table[p];
        const std::vector<uint8_t> data = PageDataOf(static_cast<uint16_t>(entry.number));
        // The length covers number, value and id, but neither itself nor the page data, which has
        // its own size in front.
        out.I16(kPageEntryFields);
        out.I16(entry.number);
        out.I16(entry.value);
        out.I32(entry.id);
        out.U32(static_cast<uint32_t>(data.size()));
        out.Bytes(data.data(), static_cast<int>(data.size()));
    }
    return out.ok();
}

// The page store record the current score page was read from, or null.
PageRecord* CurrentPageRecord() {
    // Pages count from 1 and table rows from 0: page 3 is row 2. A current page of 0 or one past
    // the table gives null before the row is touched.
    const int32_t current = PageStartTable.currentPage;
    if (current < 1 || current > kMaxScorePages) {
        return nullptr;
    }
    const int32_t id = ScorePages.table[current - 1].id;
    for (int32_t i = 0; i < PageTable.count; ++i) {
        if (PageTable.records[i].id == id) {
            return &PageTable.records[i];
        }
    }
    return nullptr;
}

// After a plain save: a working document saved elsewhere leaves the working folder, and its old file
// goes with it. Only a file inside the working folder is ever deleted here, never a picture of the user's.
void RemoveWorkingCopy(const char16_t* newPath) {
    if (!DocumentServices_IsInWorkingDocuments(nullptr) || DocumentServices_IsInWorkingDocuments(newPath)) {
        return;
    }
    const PageRecord* record = CurrentPageRecord();
    if (record == nullptr || record->documentPath[0] == 0) {
        return;
    }
    const char16_t* source = record->documentPath;
    // The path from the record is tested for itself, because a page may have been read from a
    // document outside the working folder, and such a file must stay.
    if (DocumentServices_IsInWorkingDocuments(source) && u16cmp(source, newPath) != 0 && FileExists(source)) {
        File_Delete(source);
    }
}

// ---- Reading --------------------------------------------------------------------------------------------

class DocumentInput {
public:
    // The stream is shared: BoundedReader keeps account of the bytes left, while U24 and Skip also
    // read from stream_ directly. Those two must call Take first, or the account would no longer
    // match the position in the file.
    DocumentInput(FILE* stream, int64_t length) : stream_(stream), in_(stream, length) {}

    BoundedReader& in() { return in_; }
    uint16_t U16() { return static_cast<uint16_t>(in_.I16()); }
    uint32_t U24() { return in_.Take(3) ? static_cast<uint32_t>(File_Read24(stream_)) & 0xFFFFFF : 0; }
    bool Skip(int64_t n) { return in_.Take(n) && File_Skip(stream_, static_cast<int>(n)) == 0; }
    // Reads a 0-terminated text of at most limit units (terminator not counted); false when none ends
    // within the limit.
    bool Text16(int limit, std::u16string* out) {
        out->clear();
        for (;;) {
            const uint16_t unit = U16();
            if (!in_.ok()) {
                return false;
            }
            // Tested before the limit, so a text of exactly limit units passes: with a limit of
            // 31, a 0 as the 32nd unit ends the text and another value there refuses it.
            if (unit == 0) {
                return true;
            }
            if (static_cast<int>(out->size()) >= limit) {
                return false;
            }
            out->push_back(static_cast<char16_t>(unit));
        }
    }
    bool Text8(int limit, std::string* out) {
        out->clear();
        for (;;) {
            const uint8_t byte = in_.U8();
            if (!in_.ok()) {
                return false;
            }
            if (byte == 0) {
                return true;
            }
            if (static_cast<int>(out->size()) >= limit) {
                return false;
            }
            out->push_back(static_cast<char>(byte));
        }
    }
    // Reads n bytes after checking that the file still holds them.
    bool Block(uint32_t n, std::vector<uint8_t>* out) {
        // Compared before the resize: a damaged size such as 4,000,000,000 in a small file is
        // refused here without asking for that memory. The second bound keeps later conversions to
        // int and int32_t in range.
        if (n > static_cast<uint64_t>(in_.left()) || n > static_cast<uint32_t>(INT32_MAX)) {
            in_.Fail();
            return false;
        }
        out->resize(n);
        return n == 0 || in_.Bytes(out->data(), n);
    }

private:
    FILE* stream_;
    BoundedReader in_;
};

bool ReadName(DocumentInput* input, int version, int limit, std::u16string* name) {
    if (version >= kStreamVersionLongTexts) {
        return input->Text16(limit, name);
    }
    std::string bytes;
    if (!input->Text8(limit, &bytes)) {
        return false;
    }
    // Text that cannot be converted gives an empty name; the document is not refused for it. Only
    // a missing terminator or the end of the file makes ReadName fail.
    const char16_t* text = Str_FromSystemText(bytes.c_str(), false, 0);
    *name = text != nullptr ? text : u"";
    return true;
}

bool IsStoreNumber(uint16_t number) {
    for (int32_t i = 0; i < PageTable.count; ++i) {
        if (static_cast<uint16_t>(PageTable.records[i].number) == number) {
            return true;
        }
    }
    return false;
}

const PageRecord* StoreRecordWithId(int32_t id) {
    // -1 stands for no id. Without this test a page that has none would match the first record
    // that has none either.
    if (id == -1) {
        return nullptr;
    }
    for (int32_t i = 0; i < PageTable.count; ++i) {
        if (PageTable.records[i].id == id) {
            return &PageTable.records[i];
        }
    }
    return nullptr;
}

// The number a page of the document gets: a page found in the page store keeps the store's number; another
// keeps its stored number unless an earlier page or a stored page has it. False when no number is left.
bool ChooseNumber(const StagedDocument& doc, size_t page, bool matched, uint16_t stored, uint16_t* number) {
    // matched must come from StoreRecordWithId for the same page id, as the result is used here
    // without a null test.
    if (matched) {
        *number = static_cast<uint16_t>(StoreRecordWithId(doc.pageIds[page])->number);
        return true;
    }
    if (stored == kNoNumber) {
        *number = kNoNumber;  // a page without data files
        return true;
    }
    // Held in 32 bits so that counting past 0xFFFE is noticed instead of wrapping to 0. The value
    // 0xFFFF is never given out, as it means a page without data files.
    int32_t candidate = stored;
    int32_t largestEarlier = -1;
    for (size_t e = 0; e < page; ++e) {
        if (doc.pages[e].number != kNoNumber) {
            largestEarlier = std::max<int32_t>(largestEarlier, doc.pages[e].number);
        }
    }
    for (;;) {
        bool taken = IsStoreNumber(static_cast<uint16_t>(candidate));
        for (size_t e = 0; e < page && !taken; ++e) {
            taken = doc.pages[e].number == candidate;
        }
        if (!taken) {
            break;
        }
        // Jumps past the largest earlier number as well as the one refused. With stored number 7
        // in use and earlier pages numbered 3 and 9, the next try is max(8, 10) = 10, then 11 if
        // the page store has 10.
        candidate = std::max(candidate + 1, largestEarlier + 1);
        if (candidate >= kNoNumber) {
            return false;
        }
    }
    *number = static_cast<uint16_t>(candidate);
    return true;
}

// Reads the document after its header. Null when it is whole and sound, else the message key to report.
const char* ReadDocument(DocumentInput* input, bool backup, bool repairOld, StagedDocument* doc) {
    // Reads strictly in the order WriteDocument writes. Groups of small fields are read first and
    // tested together through in.ok(); sizes and counts are checked before they are used for
    // allocation.
    BoundedReader& in = input->in();
    std::string maker;
    if (!input->Text8(kMakerReadLimit, &maker)) {
        return kErrBadScoreDocument;
    }
    doc->version = in.U8();
    if (!in.ok() || doc->version < 1 || doc->version > kMaxStoredVersion) {
        return kErrBadScoreDocument;
    }
    // Comes after the version byte and before the sizes, where WriteDocument puts the clock bytes
    // of a backup.
    if (backup && !input->Skip(kBackupFillerBytes)) {
        return kErrBadScoreDocument;
    }
    doc->pageWidth = 2 * input->U16();
    doc->pageHeight = 2 * input->U16();
    doc->staveSize = 2 * in.U8();
    doc->secondSize = 2 * input->U16();
    // Told apart from a damaged file: a count above kMaxStoredSlots has its own message. The test
    // of in.ok() comes first, so a value from a failed read is not judged as a count.
    const int slotCount = in.U8();
    if (!in.ok()) {
        return kErrBadScoreDocument;
    }
    if (slotCount > kMaxStoredSlots) {
        return kErrTooManyStaves;
    }

    // Item lengths and text heads follow the document's version while its streams are walked.
    StreamVersionScope version(doc->version);
    const int headSize = ScoreDocItems_TextHeadSize(doc->version);
    const ScoreDocPassOptions pass = {ScoreDocPass::kRead, doc->version, headSize,
                                      repairOld && doc->version <= kLastVersionWithOldBits};
    doc->slots.resize(slotCount);
    std::vector<const std::vector<uint8_t>*> counted;
    for (StagedSlot& slot : doc->slots) {
        slot.word = input->U24();
        std::u16string shortName;
        if (!ReadName(input, doc->version, kStaveNameUnits - 1, &slot.name) ||
            !ReadName(input, doc->version, kShortNameUnitsRead - 1, &shortName)) {
            return kErrBadScoreDocument;
        }
        // ConvertStream also does the checking: when it rejects the items, the document is refused
        // before anything of the open score has changed.
        if (!input->Block(in.U32(), &slot.items) || !ScoreDocItems_ConvertStream(&slot.items, pass)) {
            return kErrBadScoreDocument;
        }
        counted.push_back(&slot.items);
    }
    if (!input->Block(in.U32(), &doc->markers) || !ScoreDocItems_ConvertStream(&doc->markers, pass)) {
        return kErrBadScoreDocument;
    }
    if (slotCount < kMaxStoredSlots) {
        counted.push_back(&doc->markers);
    }
    // Must follow the conversion of the slots and the markers, since these are the streams the
    // score will have once loaded. The result sizes the id lists and the page entries below.
    doc->pageCount = PagesOfStreams(counted);
    if (doc->pageCount > kMaxScorePages) {
        return kErrTooManyPages;
    }

    // With -1 in the lists, a document without a page section gets pages that match nothing in the
    // page store.
    doc->pageIds.assign(doc->pageCount, -1);
    doc->dataIds.assign(doc->pageCount, -1);
    doc->pages.resize(doc->pageCount);
    if (doc->version < 2) {
        return nullptr;  // the page section of the first version is not read
    }
    for (int32_t& id : doc->pageIds) {
        id = in.I32();
    }
    for (int32_t& id : doc->dataIds) {
        id = in.I32();
    }
    const int32_t entryCount = in.I32();
    if (!in.ok()) {
        return kErrBadScoreDocument;
    }
    // Zero or less means that no page entries follow. Otherwise one entry is read for each page
    // counted from the streams.
    if (entryCount <= 0) {
        return nullptr;
    }
    for (size_t p = 0; p < doc->pages.size(); ++p) {
        StagedPage& page = doc->pages[p];
        const uint16_t entryLength = input->U16();
        const uint16_t stored = input->U16();
        page.value = in.I16();
        page.id = in.I32();
        // The length must cover at least the 8 known bytes, which also keeps the subtraction from
        // going negative. A length of 10 skips 2 more bytes, so entries with added fields can
        // still be read.
        if (!in.ok() || entryLength < kPageEntryFields || !input->Skip(entryLength - kPageEntryFields)) {
            return kErrBadScoreDocument;
        }
        // Looked up by the id from the page id list, not by the entry's own id. CommitDocument
        // uses the same id when it fills the table row.
        const bool matched = StoreRecordWithId(doc->pageIds[p]) != nullptr;
        if (!ChooseNumber(*doc, p, matched, stored, &page.number)) {
            return kErrBadScoreDocument;
        }
        page.hasEntry = true;
        // Read even when the page has no number, because the next entry begins after these bytes.
        if (!input->Block(in.U32(), &page.data)) {
            return kErrBadScoreDocument;
        }
    }
    return nullptr;
}

void DecodeStaveWord(int slot, uint32_t word) {
    for (int k = 0; k < kStaveValues; ++k) {
        ScoreSettings.staveValues[slot][k] =
            static_cast<uint8_t>((word >> (kStaveValueBits * k)) & kStaveValueMask);
    }
    MainPageBuffer.staveLineCounts[slot] = static_cast<int32_t>((word >> kLinesShift) & kLinesMask);
    ScoreSettings.smallStave[slot] = (word & kSmallStave) != 0 ? 1 : 0;
    ScoreViewServices.StaveHidden[slot] = (word & kHiddenStave) != 0 ? 1 : 0;
    const bool tablature = (word & kTablatureStave) != 0;
    MainPageBuffer.tablatureFlags[slot] = tablature ? 1 : 0;
    // The option is one setting for the whole score, though it is stored with the staves. Other
    // staves leave it alone, so the last tablature stave decodes last and decides.
    if (tablature) {
        ScoreSettings.tablatureOption = (word & kTablatureOptionOff) != 0 ? 0 : 1;
    }
}

// CommitDocument calls this for the slots past the document's last stave too; otherwise names and
// flags of a longer score opened earlier would remain there.
void ClearSlotSettings(int slot) {
    std::memset(ScoreSettings.staveValues[slot], 0, sizeof ScoreSettings.staveValues[slot]);
    ScoreSettings.smallStave[slot] = 0;
    ScoreViewServices.StaveHidden[slot] = 0;
    MainPageBuffer.staveLineCounts[slot] = 0;
    MainPageBuffer.tablatureFlags[slot] = 0;
    MainPageBuffer.staveNames[slot][0] = 0;
}

bool FillSlot(int slot, const std::vector<uint8_t>& items) {
    // Emptied before the reservation, so that the slot counts as holding nothing if the memory
    // cannot be had.
    ScoreStreamTable.used[slot] = 0;
    if (!ScoreStream_Reserve(slot, static_cast<int32_t>(items.size()) + kStreamRoom)) {
        return false;
    }
    // The vector's pointer may be null when it is empty, and memcpy must not be given a null
    // pointer even for no bytes.
    if (!items.empty()) {
        std::memcpy(ScoreStreamTable.base[slot], items.data(), items.size());
    }
    ScoreStreamTable.used[slot] = static_cast<int32_t>(items.size());
    return true;
}

void FreeAllSlots() {
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        ScoreStream_Free(slot);
        ScoreStreamTable.used[slot] = 0;
    }
}

// Writes an embedded page data file to the working folder of its page.
bool WriteWorkingPageData(uint16_t number, const std::vector<uint8_t>& data) {
    char16_t folder[kPathCapacity];
    // The page's folder has to exist before a file can be created in it. A page newly numbered by
    // ChooseNumber may not have one yet.
    PageFolderPath(folder, number, true);
    if (!FileExists(folder)) {
        File_MakeFolder(folder);
    }
    char16_t path[kPathCapacity];
    PageDataPath(path, number, true);
    ReplacingFile file(path, kFileCacheBytes);
    if (file.stream() == nullptr) {
        return false;
    }
    CheckedWriter out(file.stream());
    out.Bytes(data.data(), static_cast<int>(data.size()));
    return file.Finish(out.ok());
}

// The window title of an opened document: its file name with an extension of up to three characters cut.
void TitleName(char16_t* out, const char16_t* path) {
    const char16_t* leaf = path;
    for (const char16_t* at = path; *at != 0; ++at) {
        if (*at == u'/') {
            leaf = at + 1;
        }
    }
    u16copy_bounded(out, kDocumentNameUnits, leaf);
    const size_t length = u16len(out);
    // Looks at the last four units of the copy. In "song.mus" the point is the fourth from the end
    // and the title becomes "song"; in "song.score" it lies further forward and the name stays
    // whole.
    for (size_t i = length; i > 0 && i + 4 > length; --i) {
        if (out[i - 1] == u'.') {
            out[i - 1] = 0;
            break;
        }
    }
}

// Replaces the open score by the document read. False when the score could not be rebuilt (no memory for
// a stream, or its pages overflowing); the score is then left without pages.
bool CommitDocument(const StagedDocument& doc, const char16_t* path, bool noQuestions, bool backup) {
    ScoreDocumentServiceState& shell = ScoreDocumentServices;
    // Skipped for an undo snapshot, which keeps its document name. Unsaved changes were settled in
    // SettleUnsavedChanges, so the old score is marked saved, given no pages and cleared with ask
    // false.
    if (!noQuestions) {
        CopyNameWithoutExtension(shell.documentName, path);
        PageStartTable.pageCount = 0;
        DocumentServices_SetSaved(true);
        deleteAllPages(nullptr, false, false);
    }
    FreeAllSlots();
    // Goes over the full tables, not just the pages of the new score, so that no id of the old
    // score is left behind a shorter one.
    for (int32_t p = 0; p < kMaxScorePages; ++p) {
        ScorePages.pageIds[p] = -1;
        ScorePages.dataIds[p] = -1;
        ScorePages.table[p] = ScorePageEntry{static_cast<int16_t>(kNoNumber), -1, -1};
    }

    // Must precede ScorePages_Index, which walks the loaded streams: item lengths depend on the
    // version in force.
    SetStreamVersion(static_cast<uint8_t>(doc.version));
    ScorePages.pageWidth = doc.pageWidth;
    ScorePages.pageHeight = doc.pageHeight;
    ScoreSettings.staveSize = doc.staveSize;
    ScoreSettings.secondSize = doc.secondSize;
    const int slotCount = static_cast<int>(doc.slots.size());
    MainPageBuffer.streamCount = slotCount;
    // Stops the loop at the first slot that cannot get memory. The old score is gone by then, so
    // the failure path resets the pages instead of restoring it.
    bool filled = true;
    for (int slot = 0; slot < kStreamSlots && filled; ++slot) {
        ClearSlotSettings(slot);
        if (slot < slotCount) {
            const StagedSlot& staged = doc.slots[slot];
            DecodeStaveWord(slot, staged.word);
            u16copy_bounded(MainPageBuffer.staveNames[slot], kStaveNameUnits, staged.name.c_str());
            filled = FillSlot(slot, staged.items);
        } else {
            // Slots without a stored stave still get the system ends, page breaks and stream end,
            // so that they divide into the same systems and pages as the others.
            filled = FillSlot(slot, doc.markers);
        }
    }
    if (!filled) {
        DocumentServices_ResetDocumentPages();
        return false;
    }
    // Builds the page starts from the streams and so needs the slots filled. On failure the
    // streams are freed and the score cleared, and no page is left pointing into them.
    if (!ScorePages_Index()) {
        FreeAllSlots();
        PageStartTable.pageCount = 0;
        deleteAllPages(nullptr, false, false);
        return false;
    }
    if (!noQuestions && shell.updatePageCounter != nullptr) {
        shell.updatePageCounter();
    }

    // A page data file that cannot be written does not undo the open; the rest is still loaded and
    // one report covers however many pages failed.
    bool stored = true;
    for (int32_t p = 0; p < doc.pageCount; ++p) {
        ScorePages.pageIds[p] = doc.pageIds[p];
        ScorePages.dataIds[p] = doc.dataIds[p];
        // A page still in the page store takes number and resolution from there. An entry in the
        // document then replaces the row, but with the same number, because ChooseNumber gave a
        // matched page the store's number.
        if (const PageRecord* record = StoreRecordWithId(doc.pageIds[p])) {
            ScorePages.table[p].number = record->number;
            ScorePages.table[p].value = record->resolution;
        }
        const StagedPage& page = doc.pages[p];
        if (!page.hasEntry) {
            continue;
        }
        ScorePages.table[p] = ScorePageEntry{static_cast<int16_t>(page.number), page.value, page.id};
        if (page.number != kNoNumber && !WriteWorkingPageData(page.number, page.data)) {
            stored = false;
        }
    }
    if (!stored) {
        Report(kErrNotStored);
    }

    // The first anchoring after an open also refuses items too long for a sound document.
    scoreOpenCheck = true;
    if (!noQuestions) {
        // A reopened undo snapshot keeps the score's own copy of the setting.
        autoPageMargins = shell.autoPageMarginsSetting != 0;
        // Undo steps, caret and selection refer to positions in the old streams and mean nothing
        // in the new ones. An undo snapshot skips this, as clearing the ring would end the undoing
        // it is part of.
        Undo_Reset();
        Editing.caret = -1;
        Editing.selectionCount = 0;
        if (shell.resetViewState != nullptr) {
            shell.resetViewState();
        }
        // No page counts as current until GoToPage(1) below, which runs after the document path,
        // pages list and index have been brought up to date.
        PageStartTable.currentPage = 0;
        // A backup is not added to the recent documents. Its path becomes the document's path only
        // when it lies in the working folder; otherwise a looked-up name takes that place.
        if (!backup) {
            AddRecentDocument(path);
            u16copy_bounded(shell.documentPath, kPathCapacity, path);
        } else if (DocumentServices_IsInWorkingDocuments(path)) {
            u16copy_bounded(shell.documentPath, kPathCapacity, path);
        } else {
            Msgs_Lookup(kMsgBackupScoreName, shell.documentPath, kPathCapacity);
        }
        if (shell.linkPagesToDocumentPath != nullptr) {
            shell.linkPagesToDocumentPath(shell.documentPath, true);
        }
        if (shell.readQueueRenumber != nullptr) {
            shell.readQueueRenumber();
        }
        if (PageStoreServices.refreshPagesList != nullptr) {
            PageStoreServices.refreshPagesList(false, -1);
        }
        WritePagesIndex();
        if (shell.setScoreWindowTitle != nullptr) {
            char16_t title[kDocumentNameUnits];
            TitleName(title, path);
            shell.setScoreWindowTitle(title);
        }
        DocumentServices_SetSaved(true);
        // The edits of the page that was shown belong to the score that has gone.
        shell.pageDataChanged = 0;
        GoToPage(1, false, false, false);
        if (shell.requestRedraw != nullptr) {
            shell.requestRedraw();
        }
        // Shorter texts of versions 1 and 2 stay in memory as they are, so the old version remains
        // in force for them and VersionToWrite later saves with it. From long texts on, the
        // current version takes over.
        if (doc.version >= kStreamVersionLongTexts) {
            SetStreamVersion(kStreamVersionCurrent);
        }
    }
    return true;
}

// Asks whether to save the unsaved changes first. False when the open must not go on.
bool SettleUnsavedChanges() {
    if (ScoreDocumentServices.documentSaved != 0) {
        return true;
    }
    // The question can be put only on the main task; elsewhere the open is refused and the unsaved
    // score stays.
    if (!IsMainTask()) {
        return false;
    }
    char16_t text[kMessageUnits];
    char16_t title[kMessageUnits];
    Msgs_Lookup(kMsgUnsavedOpen, text, kMessageUnits);
    Msgs_Lookup(kMsgWarning, title, kMessageUnits);
    const int answer = MessageAlert(text, title, kUnsavedQuestionStyle);
    if (answer == kAnswerYes) {
        // The changes are kept only when they really were saved; otherwise nothing is opened over them.
        const ScoreDocumentServiceState& shell = ScoreDocumentServices;
        // The dialog is tried only when the gate is absent or returns false. With neither
        // installed the result is false and the open does not go on.
        const bool saved = (shell.saveGate != nullptr && shell.saveGate(kSaveCommandBeforeClosing)) ||
                           (shell.saveAsDialog != nullptr && shell.saveAsDialog(kSaveCommandBeforeClosing));
        return saved;
    }
    // No lets the open go on without saving. Cancel, or any answer other than Yes and No, stops
    // it.
    return answer == kAnswerNo;
}

}  // namespace

bool SaveScoreDocument(const char16_t* path, bool quiet, int exportType, bool backupHeader,
                       bool keepCurrentPage, int version, bool skipCheck) {
    if (path == nullptr || path[0] == 0) {
        return false;
    }
    ScoreDocumentServiceState& shell = ScoreDocumentServices;
    // Runs before anything is written, so a refusal leaves both the old file and the state of the
    // document alone.
    if (!quiet && !skipCheck && shell.checkBarTimings != nullptr && !shell.checkBarTimings()) {
        return false;
    }
    // Has to come before WriteDocument, because PageDataOf takes page data from the working files,
    // not from memory.
    if (!backupHeader && !keepCurrentPage) {
        WritePageData(false, true, nullptr);
    }
    const int written = VersionToWrite(exportType, backupHeader, version);
    DocumentOutput output(path);
    if (output.stream() == nullptr) {
        return false;
    }
    // The argument is evaluated first, so the document is written completely before Finish closes
    // and renames. On failure the function returns before the saved state, path or recent list
    // changes.
    if (!output.Finish(WriteDocument(output.stream(), backupHeader, written))) {
        return false;
    }
    File_SetType(path, kScoreDocumentFileType);

    // A quiet save, or one with keepCurrentPage, writes the file and nothing more: the score keeps
    // its unsaved mark and its path. An export marks the score saved but, with exportType other
    // than 0, does not adopt the new path.
    if (!quiet && !keepCurrentPage) {
        DocumentServices_SetSaved(true);
        if (exportType == 0) {
            // Called while the current page's record still has the path it was read from; that is
            // how the old working file is found. Linking the pages to the new path comes later.
            RemoveWorkingCopy(path);
            AddRecentDocument(path);
            u16copy_bounded(shell.documentPath, kPathCapacity, path);
            CopyNameWithoutExtension(shell.documentName, path);
            if (shell.linkPagesToDocumentPath != nullptr) {
                shell.linkPagesToDocumentPath(path, false);
            }
            if (shell.setScoreWindowTitle != nullptr) {
                shell.setScoreWindowTitle(shell.documentName);
            }
        }
        MarkDocumentPagesSaved();
    }
    return true;
}

int OpenScoreDocument(const char16_t* path, bool noQuestions, bool asBackup) {
    if (path == nullptr || path[0] == 0) {
        return 0;
    }
    if (!noQuestions && StaveServices.recognitionActive) {
        Report(kMsgNoOpenWhileReading);
        return 0;
    }
    // Asked before the file is opened. Saving may write to the very path about to be opened, and
    // the read must then see the saved state.
    if (!noQuestions && !SettleUnsavedChanges()) {
        return 0;
    }
    FILE* stream = File_Open(path, kFileRead, true, kFileCacheBytes);
    if (stream == nullptr) {
        return 0;
    }
    DocumentInput input(stream, File_ReadExtent(stream));
    const int headerBytes = asBackup ? kBackupHeaderBytes : kScoreHeaderBytes;
    char header[kScoreHeaderBytes] = {};
    const char* expected = asBackup ? kBackupDocumentHeader : kScoreDocumentHeader;
    StagedDocument doc;
    const char* failure = nullptr;
    // The 0 byte after the word is compared too. A backup opened as a score, or the reverse, fails
    // here, as the two headers differ from their first letter.
    if (!input.in().Bytes(header, headerBytes) || std::memcmp(header, expected, headerBytes) != 0) {
        failure = kErrBadScoreDocument;
    } else {
        // Old documents get their early bits repaired; undo snapshots were written by this program.
        const bool repairOld = !asBackup && !noQuestions;
        failure = ReadDocument(&input, asBackup, repairOld, &doc);
    }
    // The whole document is in memory by now, so the file is closed before the message or the
    // commit; the commit may then work on files without this one being open.
    File_Close(stream);
    if (failure != nullptr) {
        Report(failure);
        return 0;
    }
    return CommitDocument(doc, path, noQuestions, asBackup) ? 1 : 0;
}

void MarkDocumentPagesSaved() {
    // The count is limited to the size of the tables that the inner loop indexes.
    const int32_t pages = std::clamp<int32_t>(PageStartTable.pageCount, 0, kMaxScorePages);
    for (int32_t i = 0; i < PageTable.count; ++i) {
        PageRecord& record = PageTable.records[i];
        for (int32_t p = 0; p < pages; ++p) {
            // Unused rows hold -1, so a record without an id would match them and be marked by
            // mistake. Either id is enough for a match, as a page without an entry has just its
            // pageIds value.
            if (record.id != -1 &&
                (ScorePages.table[p].id == record.id || ScorePages.pageIds[p] == record.id)) {
                record.state = kPageOutputSaved;
                break;
            }
        }
    }
    if (PageStoreServices.refreshPagesList != nullptr) {
        PageStoreServices.refreshPagesList(false, -1);
    }
    WritePagesIndex();
}

void CopyNameWithoutExtension(char16_t* out, const char16_t* path) {
    const char16_t* leaf = path;
    for (const char16_t* at = path; *at != 0; ++at) {
        if (*at == u'/') {
            leaf = at + 1;
        }
    }
    const size_t length = u16len(leaf);
    // memmove copies correctly even when out and path overlap, and the length plus one takes the
    // terminator along.
    std::memmove(out, leaf, (length + 1) * sizeof(char16_t));
    // Looks one unit further than TitleName and so cuts extensions of up to four characters:
    // "song.musx" becomes "song", while "song.score" stays. A name without a point in that range
    // is left whole.
    for (size_t i = length; i > 0 && i + 5 > length; --i) {
        if (out[i - 1] == u'.') {
            out[i - 1] = 0;
            break;
        }
    }
}
