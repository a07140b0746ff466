// The page index "!Index": the whole page table on disc, written in version 6 and read in versions 1 to
// 6. Every count and length in the file is checked against the table and against the bytes the file
// still holds before it is used; the index is replaced through a temporary file, so a failed write
// leaves the old index whole.
#include <cstring>
#include <vector>

#include "documents/page_store/bounded_file.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_services.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"

PageIndexReadState PageIndexRead;

namespace {

constexpr uint32_t kIndexMarker = 0x0FFFFFFE;
constexpr uint32_t kIndexMarkerVersion2 = 0x0FFFFFFF;
constexpr int kIndexVersion = 6;
constexpr int kOldNameBytes = 40;  // version 1: 8-bit text; versions 2 and 3: 40 units
constexpr int kOldNameUnits = 40;
constexpr int kVersion1NameUnits = 80;
constexpr int kOldPathBytes = 260;  // versions 3 and 4 store the path without a length
constexpr int32_t kWrittenPathBytes = 1024;
constexpr uint32_t kOldFlagMask = 0xFA;
constexpr uint32_t kFlagMask = 0xFFFF9FFA;
constexpr int kIndexCacheBytes = 64 * 1024;
constexpr int32_t kLargestPageNumber = 0x7FFF;
constexpr const char16_t* kIndexName = u"!Index";
// A damaged index is set aside under this name before anything can write over it.
constexpr const char16_t* kDamagedIndexName = u"!Index.damaged";

struct IndexLayout {
    int version = 0;
    int nameUnits = 0;
    uint32_t flagMask = 0;
};

IndexLayout LayoutOf(int version) {
    IndexLayout layout;
    layout.version = version;
    layout.nameUnits = version <= 3 ? kOldNameUnits : kPageNameUnits;
    layout.flagMask = version <= 2 ? kOldFlagMask : kFlagMask;
    return layout;
}

uint16_t UnitAt(const uint8_t* bytes, int unit, bool bigEndian) {
    const uint8_t first = bytes[2 * unit];
    const uint8_t second = bytes[2 * unit + 1];
    return bigEndian ? static_cast<uint16_t>((first << 8) | second)
                     : static_cast<uint16_t>(first | (second << 8));
}

void ReadName(BoundedReader& in, const IndexLayout& layout, PageRecord* record) {
    std::memset(record->name, 0, sizeof record->name);
    if (layout.version == 1) {
        char bytes[kOldNameBytes + 1] = {};
        if (!in.Bytes(bytes, kOldNameBytes)) {
            return;
        }
        u16copy_bounded(record->name, kVersion1NameUnits + 1, Str_FromSystemText(bytes, false, 0));
        return;
    }
    uint8_t bytes[2 * kPageNameUnits];
    if (!in.Bytes(bytes, 2 * layout.nameUnits)) {
        return;
    }
    const bool bigEndian = layout.version <= 5;
    for (int i = 0; i < layout.nameUnits; ++i) {
        record->name[i] = UnitAt(bytes, i, bigEndian);
    }
    record->name[kPageNameUnits - 1] = 0;
}

// The stored path: L bytes taken as a 0-terminated little-endian 16-bit text. One that does not fit the
// record is dropped with a warning shown once a run.
void ReadDocumentPath(BoundedReader& in, const IndexLayout& layout, PageRecord* record) {
    std::memset(record->documentPath, 0, sizeof record->documentPath);
    int64_t length = kOldPathBytes;
    if (layout.version >= 5) {
        length = in.I32();
    }
    if (!in.ok() || length < 0 || length > in.left()) {
        in.Fail();
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length) + 2, 0);
    if (!in.Bytes(bytes.data(), length)) {
        return;
    }
    const int64_t units = (length + 1) / 2;
    int64_t textLength = 0;
    while (textLength < units && UnitAt(bytes.data(), static_cast<int>(textLength), false) != 0) {
        ++textLength;
    }
    if (textLength < kDocumentPathUnits) {
        for (int64_t i = 0; i < textLength; ++i) {
            record->documentPath[i] = UnitAt(bytes.data(), static_cast<int>(i), false);
        }
        return;
    }
    if (!PageIndexRead.pathWarningShown) {
        PageIndexRead.pathWarningShown = true;
        char16_t text[512];
        LoadStringByKey(nullptr, "ER_indexpathlong", text, 512);
        Error_ReportText(nullptr, text);
    }
}

bool ReadRecord(BoundedReader& in, const IndexLayout& layout, PageRecord* record) {
    std::memset(record, 0, sizeof *record);
    const int32_t number = in.I32();
    ReadName(in, layout, record);
    const int32_t resolution = in.I32();
    record->state = static_cast<int8_t>(in.U8());
    record->flags = in.U32() & layout.flagMask;
    record->id = in.I32();
    if (layout.version >= 3) {
        in.Bytes(record->reserved1, sizeof record->reserved1);
        in.Bytes(record->reserved2, sizeof record->reserved2);
        record->deletedTime = static_cast<int64_t>(in.U64());
        ReadDocumentPath(in, layout, record);
        record->position = in.I16();
    }
    // Page numbers name folders and files: one outside the numbers the store ever gives is damage.
    if (!in.ok() || number < 0 || number > kLargestPageNumber) {
        return false;
    }
    record->number = static_cast<int16_t>(number);
    record->resolution = static_cast<int16_t>(resolution);
    if ((record->flags & kPageHandwriting) != 0 && record->state < kPageRead) {
        record->state = kPageRead;
    }
    return true;
}

void IndexPath(char16_t* out, const char16_t* name) {
    MakeMusicPagesFileName(out, name);
}

// Reads the header and the records into the table. False at the first sign of damage; the records read
// whole before it stay in the table.
bool ReadIndexFile(FILE* stream) {
    BoundedReader in(stream, File_ReadExtent(stream));
    const uint32_t first = in.U32();
    int version = 1;
    int64_t count = static_cast<int32_t>(first);
    if (first == kIndexMarkerVersion2) {
        version = 2;
        count = in.I32();
    } else if (first == kIndexMarker) {
        // A marker with a version byte below 2 is never written: such a file is damaged.
        version = in.U8();
        count = in.I32();
        if (version < 2) {
            version = 0;
        }
    }
    PageTable.current = in.I32();
    if (!in.ok() || version < 1 || version > kIndexVersion || count < 0 || count > kMaxPages) {
        PageTable.current = -1;
        return false;
    }
    const IndexLayout layout = LayoutOf(version);
    for (int64_t i = 0; i < count; ++i) {
        if (!ReadRecord(in, layout, &PageTable.records[PageTable.count])) {
            std::memset(&PageTable.records[PageTable.count], 0, sizeof(PageRecord));
            return false;
        }
        ++PageTable.count;
    }
    return true;
}

void WriteUnits(CheckedWriter& out, const char16_t* units, int count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    out.Bytes(bytes.data(), count * 2);
}

void WriteRecord(CheckedWriter& out, const PageRecord& record) {
    out.U32(static_cast<uint32_t>(static_cast<int32_t>(record.number)));
    WriteUnits(out, record.name, kPageNameUnits);
    out.U32(static_cast<uint32_t>(static_cast<int32_t>(record.resolution)));
    out.U8(static_cast<uint8_t>(record.state));
    out.U32(record.flags);
    out.U32(static_cast<uint32_t>(record.id));
    out.Bytes(record.reserved1, sizeof record.reserved1);
    out.Bytes(record.reserved2, sizeof record.reserved2);
    out.U64(static_cast<uint64_t>(record.deletedTime));
    out.U32(kWrittenPathBytes);
    WriteUnits(out, record.documentPath, kWrittenPathBytes / 2);
    out.I16(record.position);
}

// Keeps a copy of a damaged index, so that the next write of the table loses none of its bytes.
void SetDamagedIndexAside(const char16_t* path) {
    char16_t aside[kPathCapacity];
    IndexPath(aside, kDamagedIndexName);
    File_Copy(path, aside);
}

}  // namespace

int WritePagesIndex() {
    char16_t path[kPathCapacity];
    IndexPath(path, kIndexName);
    ReplacingFile file(path, kIndexCacheBytes);
    bool written = false;
    if (file.stream() != nullptr) {
        CheckedWriter out(file.stream());
        out.U32(kIndexMarker);
        out.U8(kIndexVersion);
        out.I32(PageTable.count);
        out.I32(PageTable.current);
        for (int32_t i = 0; i < PageTable.count && out.ok(); ++i) {
            WriteRecord(out, PageTable.records[i]);
        }
        written = file.Finish(out.ok());
    }
    if (!written) {
        Msgs_Report(0, "ER_indexnotsaved");
        return 0;
    }
    return 1;
}

void ReadPagesIndex() {
    PageTable.count = 0;
    char16_t path[kPathCapacity];
    IndexPath(path, kIndexName);
    if (!FileExists(path)) {
        WritePagesIndex();
    }
    FILE* stream = File_Open(path, kFileRead, true, kIndexCacheBytes);
    if (stream == nullptr) {
        return;
    }
    const bool whole = ReadIndexFile(stream);
    File_Close(stream);
    if (!whole) {
        SetDamagedIndexAside(path);
        Msgs_Report(0, "ER_badindex");
    }
    Pages_PurgeDeleted();
    if (PageStoreServices.layoutPagesPane != nullptr) {
        PageStoreServices.layoutPagesPane();
    }
}
