// Page data files: writing a page's staves (code 6) or a score page's staves and item layout (code 7),
// and reading every code from 0 to 7 back into a page buffer. Readers take each block only when the file
// still holds its bytes; a damaged file is reported and leaves the buffer with no staves and no items.
#include "documents/page_store/page_data_files.h"

#include <cstring>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/bounded_file.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_services.h"
#include "documents/pictures/sprite_area.h"
#include "documents/score_document/score_pages.h"
#include "documents/score_document/score_settings.h"
#include "foundation/files/file_refs.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/text/wide_adapters.h"
#include "score/editing/caret.h"
#include "score/editing/score_view_services.h"
#include "score/staves/stave_records.h"
#include "score/staves/stave_services.h"

namespace {

constexpr int kDataCacheBytes = 64 * 1024;
// The head word carries the stave count in its low byte and the format code in the byte above.
// Three staves in code 7 are written as 3 + 1,792 = 1,795; the reader gets back 1,795 & 255 = 3
// and 1,795 >> 8 = 7. The low byte can say up to 255, so the reader still has to cap the staves it
// keeps at 64.
constexpr uint32_t kHeadCodeShift = 8;
constexpr uint32_t kHeadCountMask = 0xFF;
constexpr int kHighestCode = 7;
constexpr int kOldShapeColumns = 256;  // codes up to 4 keep 256 samples a line
constexpr char kNoScanName[] = "NoScan";
constexpr double kPlainViewScale = 100.0;

// LoadPageData reduces both ways of choosing a page to the one number that names its file. Only
// the field of the way taken is set, so storeIndex stays -1 for a load by score page.
struct PageDataSlot {
    int32_t number = -1;  // page number naming the files; -1 none
    int32_t storeIndex = -1;
    int32_t scorePage = 0;  // from 1; 0 when read by store index
};

// Callers compare the address of the result with MainPageBuffer, so passing the main buffer
// explicitly behaves the same as passing null.
PageBuffer& BufferOf(PageBuffer* buffer) {
    return buffer != nullptr ? *buffer : MainPageBuffer;
}

// Callers test this before subtracting 1 to index the score page tables, so page 0 and negative
// pages are refused as well as those past either limit.
bool IsScorePage(int32_t page) {
    return page >= 1 && page <= PageStartTable.pageCount && page <= kMaxScorePages;
}

// The working copy when it exists, else the kept file; false when neither exists.
bool ExistingDataPath(char16_t* out, int32_t number) {
    PageDataPath(out, number, true);
    if (FileExists(out)) {
        return true;
    }
    PageDataPath(out, number, false);
    return FileExists(out);
}

// No result is given: a folder that could not be made shows up when the caller finds that it
// cannot open its file there.
void MakeFolderFor(int32_t number, bool working) {
    char16_t folder[kPathCapacity];
    PageFolderPath(folder, number, working);
    if (File_Access(folder, 0) != 0) {
        File_MakeFolder(folder);
    }
}

// Writes the stave block shared by codes 6 and 7. ReadStave must take the same fields in the same
// order and widths, because nothing in the file marks where a stave begins.
void WriteStave(CheckedWriter& out, const PageStaffRecord& record, uint8_t sampled, uint8_t second,
                const int16_t (*shapes)[kLineShapeColumns]) {
    // The order differs from the struct: rightX comes before topY. Each 16-bit field is widened to
    // 32 bits, and the reader takes these twelve as eleven values plus the kind.
    for (int16_t field :
         {record.leftX, record.rightX, record.topY, record.bottomY, record.valueA, record.system,
          record.lines, record.valueB, record.middleX, record.middleY, record.rightY, record.kind}) {
        out.I32(field);
    }
    out.Bytes(record.extra, sizeof record.extra);
    // This flag tells the reader whether shapes follow. A stave without them takes 68 bytes: 48
    // for the fields, 8 for extra, 4 for the flag and 8 for the links. A sampled five-line stave
    // adds 4 + 5 x 2,048 = 10,244 bytes.
    out.I32(sampled);
    if (sampled != 0) {
        out.I32(second);
        // Lines past the sixth have no shapes kept: they go out as zeros, so the block still holds
        // the number of lines its reader expects.
        std::vector<uint8_t> bytes(kLineShapeColumns * 2);
        for (int line = 0; line < record.lines; ++line) {
            for (int column = 0; column < kLineShapeColumns; ++column) {
                const uint16_t value =
                    line < kLineShapeLines ? static_cast<uint16_t>(shapes[line][column]) : 0;
                // Samples are stored high byte first whatever the machine's own order: 258 goes
                // out as 1, 2 and -1 as 255, 255. ReadStave joins them in the same order.
                bytes[2 * column] = static_cast<uint8_t>(value >> 8);
                bytes[2 * column + 1] = static_cast<uint8_t>(value & 0xFF);
            }
            out.Bytes(bytes.data(), static_cast<int>(bytes.size()));
        }
    }
    out.I32(record.linkA);
    out.I32(record.linkB);
}

void ReportUnwritten() {
    Msgs_Report(0, "ER_pagedatanotsaved");
}

// The sum is formed in 64 bits, so an extreme origin from a file cannot overflow the addition
// before the result is narrowed to the field's 16 bits.
int16_t Moved(int16_t field, int32_t by) {
    return static_cast<int16_t>(static_cast<int64_t>(field) + by);
}

// Each call adds the offset again, so it must run once on records that do not include the origin
// yet, as they come from the file or from ScorePageStaffTable.
void ApplyOrigin(PageStaffRecord* record, int32_t x, int32_t y) {
    record->leftX = Moved(record->leftX, x);
    record->rightX = Moved(record->rightX, x);
    record->middleX = Moved(record->middleX, x);
    record->topY = Moved(record->topY, y);
    record->bottomY = Moved(record->bottomY, y);
    record->middleY = Moved(record->middleY, y);
}

struct ParseOptions {
    bool keepItems = true;        // LoadPageData; ReadPageDataFile reads and drops them
    bool fillScoreTable = false;  // the main buffer's score page stave line table as well
};

// All zeros stand for nothing read. ReadDataFile returns to that state after damage, so
// LoadPageData then sees no staves and no items and takes the layout as out of date.
struct ParseResult {
    int32_t dataId = 0;
    int32_t itemsRead = 0;
    int32_t stavesRead = 0;
};

// Reads one stave of any code. Code 1 brought the kind, 3 the extra bytes, 4 the shapes with
// one-byte flags, 5 the full 1,024 columns, and 6 the 32-bit flags and the links. With shapes null
// the samples are still consumed, so that the next stave starts at the right byte.
bool ReadStave(BoundedReader& in, int code, PageStaffRecord* record, uint8_t* sampled, uint8_t* second,
               int16_t (*shapes)[kLineShapeColumns]) {
    // Fields that an older code does not hold, such as extra below code 3, keep these zeros.
    std::memset(record, 0, sizeof *record);
    int32_t fields[11];
    for (int32_t& field : fields) {
        field = in.I32();
    }
    record->leftX = static_cast<int16_t>(fields[0]);
    record->rightX = static_cast<int16_t>(fields[1]);
    record->topY = static_cast<int16_t>(fields[2]);
    record->bottomY = static_cast<int16_t>(fields[3]);
    record->valueA = static_cast<int16_t>(fields[4]);
    record->system = static_cast<int16_t>(fields[5]);
    record->lines = static_cast<int16_t>(fields[6]);
    record->valueB = static_cast<int16_t>(fields[7]);
    record->middleX = static_cast<int16_t>(fields[8]);
    record->middleY = static_cast<int16_t>(fields[9]);
    record->rightY = static_cast<int16_t>(fields[10]);
    record->kind = code >= 1 ? static_cast<int16_t>(in.I32()) : 0;
    if (code >= 3) {
        in.Bytes(record->extra, sizeof record->extra);
    }
    uint32_t sampledFlag = 0;
    uint32_t secondFlag = 0;
    if (code >= 4) {
        sampledFlag = code >= 6 ? in.U32() : in.U8();
        if (sampledFlag != 0) {
            secondFlag = code >= 6 ? in.U32() : in.U8();
        }
    }
    *sampled = sampledFlag != 0 ? 1 : 0;
    *second = static_cast<uint8_t>(secondFlag);
    if (sampledFlag != 0) {
        // The full 32-bit value is used here, not the narrowed record field, because it decides
        // how many bytes follow.
        const int64_t lines = fields[6];
        const int64_t columns = code <= 4 ? kOldShapeColumns : kLineShapeColumns;
        // The size is checked before any line is read: five lines of 1,024 columns need 5 x 1,024
        // x 2 = 10,240 bytes. The product is formed in 64 bits, so a huge line count fails the
        // test instead of wrapping round or running a very long loop.
        if (lines < 0 || !in.ok() || lines * columns * 2 > in.left()) {
            in.Fail();
            return false;
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(columns) * 2);
        for (int64_t line = 0; line < lines; ++line) {
            in.Bytes(bytes.data(), columns * 2);
            // Lines past the sixth, and those of a stave that is not kept, have been read to move
            // the file position on and are dropped here.
            if (line >= kLineShapeLines || shapes == nullptr) {
                continue;
            }
            // The loop covers the whole row even for 256 stored samples: columns 256 to 1,023
            // become 0, so nothing of an earlier page stays in the row. The test against columns
            // also keeps the index inside the shorter block.
            for (int64_t column = 0; column < kLineShapeColumns; ++column) {
                shapes[line][column] =
                    column < columns ? static_cast<int16_t>((bytes[2 * column] << 8) | bytes[2 * column + 1])
                                     : 0;
            }
        }
    }
    if (code >= 6) {
        record->linkA = static_cast<int16_t>(in.I32());
        record->linkB = static_cast<int16_t>(in.I32());
    } else {
        record->linkA = -1;
        record->linkB = -1;
    }
    return in.ok();
}

// Steps 4 to 6 of reading: the staves, the items, the data id, and from code 2 the values, page size and
// origin. False at the first sign of damage.
bool ParsePageData(BoundedReader& in, PageBuffer& buffer, const ParseOptions& options, ParseResult* result) {
    const uint32_t head = in.U32();
    const int64_t count = head & kHeadCountMask;
    const int code = static_cast<int>((head >> kHeadCodeShift) & 0xFF);
    if (!in.ok() || code > kHighestCode) {
        return false;
    }
    // The count starts at 0 and grows only after a record and its flags are in place, so it never
    // covers a stave that was not fully read.
    buffer.staveCount = 0;
    for (int64_t i = 0; i < count; ++i) {
        PageStaffRecord record;
        uint8_t sampled = 0;
        uint8_t second = 0;
        // A head saying 70 staves fills the 64 places, and the last six are parsed and dropped,
        // because the item block can be found only by reading past them.
        const bool kept = i < kPageMaxStaves;
        if (!ReadStave(in, code, &record, &sampled, &second, kept ? buffer.lineShapes[i] : nullptr)) {
            return false;
        }
        if (!kept) {
            continue;
        }
        buffer.staves[i] = record;
        buffer.sampled[i] = sampled;
        buffer.second[i] = second;
        // The score table takes the record as the file holds it, before the origin is applied
        // below. WritePageData writes that table with the origin beside it, so loading and saving
        // does not move the staves twice.
        if (options.fillScoreTable) {
            ScorePageStaffTable.records[i] = record;
        }
        buffer.staveCount = static_cast<int32_t>(i + 1);
    }
    result->stavesRead = buffer.staveCount;
    if (options.fillScoreTable) {
        ScorePageStaffTable.count = buffer.staveCount;
    }

    const int64_t items = in.I32();
    // Each rectangle is four 32-bit values, hence 16 bytes. A negative count, or one the rest of
    // the file cannot hold, is refused before the loop starts.
    if (!in.ok() || items < 0 || items * 16 > in.left()) {
        return false;
    }
    // Of 4,100 items the first 4,096 are kept. The loops still run over all 4,100, so that the
    // data id and the values are read from their right places.
    const int32_t keptItems = static_cast<int32_t>(items < kPageItemsLoaded ? items : kPageItemsLoaded);
    for (int64_t i = 0; i < items; ++i) {
        PageItemRect rect;
        rect.left = in.I32();
        rect.right = in.I32();
        rect.top = in.I32();
        rect.bottom = in.I32();
        if (options.keepItems && i < keptItems) {
            buffer.itemRects[i] = rect;
            // Codes 0 and 1 store no values, so this 0 stays; later codes overwrite it below.
            buffer.itemValues[i] = 0.0f;
        }
    }
    if (options.keepItems) {
        buffer.itemCount = static_cast<int16_t>(keptItems);
    }
    result->itemsRead = keptItems;
    result->dataId = in.I32();
    if (code >= 2) {
        if (items * 4 > in.left()) {
            return false;
        }
        for (int64_t i = 0; i < items; ++i) {
            // Codes 2 to 6 hold each value in thousandths, so 1,500 is read as 1.5; code 7 holds
            // the float itself.
            const float value =
                code == kPageDataCodeItems ? in.Float() : static_cast<float>(in.I32()) / 1000.0f;
            if (options.keepItems && i < keptItems) {
                buffer.itemValues[i] = value;
            }
        }
        const int32_t width = in.I32();
        const int32_t height = in.I32();
        const int32_t originX = in.I32();
        const int32_t originY = in.I32();
        // All four values are tested together before one is used, so a file cut off here does not
        // change the buffer's page size or origin.
        if (!in.ok()) {
            return false;
        }
        // The page size goes with the items and is left alone in a staves-only read. The origin is
        // taken in both cases, since the staves need it.
        if (options.keepItems) {
            buffer.pageWidth = width;
            buffer.pageHeight = height;
        }
        buffer.originX = originX;
        buffer.originY = originY;
        // The origin lies behind the staves and items in the file, so the staves can be moved only
        // now. Codes 0 and 1 have none, and their staves stay as read.
        for (int32_t i = 0; i < buffer.staveCount; ++i) {
            ApplyOrigin(&buffer.staves[i], originX, originY);
        }
    }
    return in.ok();
}

// Opens and parses the file; a damaged one is reported and leaves no staves and no items.
bool ReadDataFile(const char16_t* path, bool report, PageBuffer& buffer, const ParseOptions& options,
                  ParseResult* result) {
    FILE* stream = File_Open(path, kFileRead, report, kDataCacheBytes);
    if (stream == nullptr) {
        return false;
    }
    BoundedReader in(stream, File_ReadExtent(stream));
    const bool whole = ParsePageData(in, buffer, options, result);
    File_Close(stream);
    if (whole) {
        return true;
    }
    // Parsing may have filled part of the tables. Setting the counts to 0 is enough to drop those
    // records, and only the tables that this read was allowed to fill are emptied.
    buffer.staveCount = 0;
    if (options.keepItems) {
        buffer.itemCount = 0;
    }
    if (options.fillScoreTable) {
        ScorePageStaffTable.count = 0;
    }
    *result = ParseResult{};
    Msgs_Report(0, "ER_badpagedata");
    return false;
}

void MarkLayoutForRebuild() {
    // The service is optional: with no function set the request is dropped.
    if (PageStoreServices.markLayoutForRebuild != nullptr) {
        PageStoreServices.markLayoutForRebuild();
    }
}

void UpdateScoreWindowLayout() {
    if (PageStoreServices.updateScoreWindowLayout != nullptr) {
        PageStoreServices.updateScoreWindowLayout();
    }
}

// The score view's scale for a page: its staves drawn at the score's stave size (2,400 / (pixels per tenth
// of a millimetre x stave size)), or 100 when the page has no staves. A resolution or stave size that is
// not positive gives no scale to divide by, and also leaves 100.
double ViewScaleOfPage(int32_t resolution, bool stavesRead) {
    // An inch is 254 tenths of a millimetre, so 254 dots per inch is 1 pixel per tenth, and a
    // stave size of 60 then gives 2,400 / 60 = 40.
    const double pixelsPerTenthMm = resolution / 254.0;
    const double staveSize = ScoreSettings.staveSize;
    // Written as "not greater than 0" so that a value that is not a number also ends at the plain
    // scale.
    if (!stavesRead || !(pixelsPerTenthMm > 0) || !(staveSize > 0)) {
        return kPlainViewScale;
    }
    return 2400.0 / (pixelsPerTenthMm * staveSize);
}

// The slot of the score page's data id: found by the page's identifier, else the page itself.
int32_t DataIdSlot(int32_t page) {
    const int32_t id = ScorePages.table[page - 1].id;
    // pageIds and dataIds run in parallel, and their order need not follow the page table, so the
    // identifier is searched for. The page must already have passed IsScorePage, because the
    // fallback indexes by it directly.
    for (int32_t s = 0; s < PageStartTable.pageCount && s < kMaxScorePages; ++s) {
        if (ScorePages.pageIds[s] == id) {
            return s;
        }
    }
    return page - 1;
}

// Chooses the data id for a file without items. The main buffer takes the id kept for the score
// page with the same identifier, else that of the current score page; another buffer gets 0, as
// does the main one when no score page is current.
int32_t EmptyDataId(const PageBuffer& buffer, const PageRecord& record) {
    if (&buffer != &MainPageBuffer) {
        return 0;
    }
    for (int32_t s = 0; s < PageStartTable.pageCount && s < kMaxScorePages; ++s) {
        if (ScorePages.pageIds[s] == record.id) {
            return ScorePages.dataIds[s];
        }
    }
    const int32_t current = PageStartTable.currentPage;
    return IsScorePage(current) ? ScorePages.dataIds[current - 1] : 0;
}

}  // namespace

void PageDataPath(char16_t* out, int32_t number, bool working) {
    PageFolderPath(out, number, working);
    u16cat_bounded(out, kPathCapacity, u"/Data");
    char16_t digits[8];
    HexName(digits, number);
    u16cat_bounded(out, kPathCapacity, digits);
}

// Only the item part is empty: the buffer's staves and their shapes are written in full.
bool WriteEmptyPageData(bool toWorking, PageBuffer* buffer) {
    PageBuffer& page = BufferOf(buffer);
    const bool main = &page == &MainPageBuffer;
    // The main buffer always stands for the shown page here, whatever its own storeIndex says.
    const int32_t index = main ? PageTable.shown : page.storeIndex;
    if (index < 0 || index >= PageTable.count) {
        return false;
    }
    const PageRecord& record = PageTable.records[index];
    if (toWorking) {
        MakeFolderFor(record.number, true);
    }
    char16_t path[kPathCapacity];
    const int32_t current = PageStartTable.currentPage;
    // ExistingDataPath prefers the working copy, so one left behind would hide the kept file about
    // to be written. It is deleted, except when the page is the current score page.
    if (main && !toWorking && IsScorePage(current) && ScorePages.pageIds[current - 1] != record.id) {
        PageDataPath(path, record.number, true);
        if (FileExists(path)) {
            File_Delete(path);
        }
    }
    PageDataPath(path, record.number, toWorking);
    ReplacingFile file(path, kDataCacheBytes);
    if (file.stream() == nullptr) {
        ReportUnwritten();
        return false;
    }
    CheckedWriter out(file.stream());
    // The limit keeps the loop inside the stave table and the count inside the head's low byte.
    const int32_t staves =
        page.staveCount < 0 ? 0 : (page.staveCount > kPageMaxStaves ? kPageMaxStaves : page.staveCount);
    out.I32(staves + (kPageDataCodeStaves << kHeadCodeShift));
    for (int32_t i = 0; i < staves && out.ok(); ++i) {
        // These are the buffer's own staves, with the origin already in them. A leftX of 100 moved
        // by an origin of 40 is stored as 140, and the origin written below is 0, so reading it
        // back gives 140 again.
        WriteStave(out, page.staves[i], page.sampled[i], page.second[i], page.lineShapes[i]);
    }
    out.I32(0);
    out.I32(EmptyDataId(page, record));
    // The zeros stand for width, height and the two origin values, which the reader expects from
    // code 2 on. No item values come before them because the item count is 0.
    for (int i = 0; i < 4; ++i) {
        out.I32(0);
    }
    if (!file.Finish(out.ok())) {
        ReportUnwritten();
        return false;
    }
    return true;
}

int32_t WritePageData(bool newDataId, bool toWorking, PageBuffer* buffer) {
    PageBuffer& page = BufferOf(buffer);
    const bool main = &page == &MainPageBuffer;
    const int32_t scorePage = main ? PageStartTable.currentPage : page.scorePage;
    // A page without items has no layout to store, so nothing is written and an existing file
    // stays.
    if (page.itemCount <= 0 || !IsScorePage(scorePage)) {
        return -1;
    }
    // LoadPageData narrows the number in the same way, so that both compare alike with
    // kNoPageNumber and name the same file.
    const int32_t number = static_cast<uint16_t>(ScorePages.table[scorePage - 1].number);
    if (number == kNoPageNumber) {
        return -1;
    }
    // Little free space only brings a message; the write is still tried, and its own checks decide
    // whether it succeeded.
    if (File_FreeSpace(nullptr) <= kLowDiscSpace) {
        Msgs_Report(0, "ER_discspcr");
    }
    if (toWorking) {
        MakeFolderFor(number, true);
    }
    const int32_t slot = DataIdSlot(scorePage);
    int32_t dataId = ScorePages.dataIds[slot];
    // Without a new id the file carries the one already kept for the page, which LoadPageData
    // compares to decide whether the stored layout still matches.
    if (newDataId) {
        dataId = NewPageId();
        ScorePages.dataIds[slot] = dataId;
    }
    char16_t path[kPathCapacity];
    PageDataPath(path, number, toWorking);
    ReplacingFile file(path, kDataCacheBytes);
    if (file.stream() == nullptr) {
        ReportUnwritten();
        return -1;
    }
    CheckedWriter out(file.stream());
    // The main buffer's staves come from the score table, which lacks the origin, and the origin
    // is written beside them. Another buffer's staves already include theirs, so it writes zeros
    // for the origin instead.
    const StaffLineTable* table = main ? &ScorePageStaffTable : nullptr;
    int32_t staves = table != nullptr ? table->count : page.staveCount;
    staves = staves < 0 ? 0 : (staves > kPageMaxStaves ? kPageMaxStaves : staves);
    out.I32(staves + (kPageDataCodeItems << kHeadCodeShift));
    for (int32_t i = 0; i < staves && out.ok(); ++i) {
        const PageStaffRecord& record = table != nullptr ? table->records[i] : page.staves[i];
        // Flags and shapes come from the page buffer by the same index even when the record comes
        // from the score table, so both tables must list the staves in the same order.
        WriteStave(out, record, page.sampled[i], page.second[i], page.lineShapes[i]);
    }
    const int32_t items = page.itemCount > kPageItemEntries ? kPageItemEntries : page.itemCount;
    out.I32(items);
    for (int32_t i = 0; i < items; ++i) {
        out.I32(page.itemRects[i].left);
        out.I32(page.itemRects[i].right);
        out.I32(page.itemRects[i].top);
        out.I32(page.itemRects[i].bottom);
    }
    out.I32(dataId);
    // The values follow the data id and not the rectangles; ParsePageData relies on that order.
    for (int32_t i = 0; i < items; ++i) {
        out.Float(page.itemValues[i]);
    }
    out.I32(page.pageWidth);
    out.I32(page.pageHeight);
    out.I32(main ? page.originX : 0);
    out.I32(main ? page.originY : 0);
    if (!file.Finish(out.ok())) {
        ReportUnwritten();
        return -1;
    }
    // The slot is tied to the page only once the file is whole. If DataIdSlot had fallen back to
    // the page's own position, the next search by identifier now finds it.
    if (newDataId) {
        ScorePages.pageIds[slot] = ScorePages.table[scorePage - 1].id;
    }
    return dataId;
}

// Settles which file belongs to the page, parses it, and then, for the main buffer only, brings
// the scale, the item layout and the score window into line with what was read.
int32_t LoadPageData(bool byStoreIndex, bool keepScoreTable, PageBuffer* buffer, int32_t* index) {
    PageBuffer& page = BufferOf(buffer);
    const bool main = &page == &MainPageBuffer;
    // These defaults are set before any return, and they stay when there is no file or its code is
    // too old to hold a page size and origin.
    page.pageWidth = ScorePages.pageWidth;
    page.pageHeight = ScorePages.pageHeight;
    page.originX = 0;
    page.originY = 0;

    PageDataSlot slot;
    if (byStoreIndex) {
        slot.storeIndex = index != nullptr ? *index : PageTable.shown;
        if (slot.storeIndex < 0 || slot.storeIndex >= PageTable.count) {
            return 0;
        }
        slot.number = PageTable.records[slot.storeIndex].number;
    } else {
        slot.scorePage = PageStartTable.currentPage;
        if (!IsScorePage(slot.scorePage)) {
            return 0;
        }
        slot.number = static_cast<uint16_t>(ScorePages.table[slot.scorePage - 1].number);
        if (slot.number == kNoPageNumber) {
            return 0;
        }
    }
    // The order of the test matters: for a load by score page storeIndex is -1 and must not reach
    // the lookup.
    const bool handwritingByStore = byStoreIndex && IsHandwritingPage(slot.storeIndex);
    const bool fillScoreTable = main && !keepScoreTable;

    char16_t path[kPathCapacity];
    ParseResult result;
    bool read = false;
    if (!ExistingDataPath(path, slot.number)) {
        page.staveCount = 0;
        page.itemCount = 0;
        if (main) {
            ScorePageStaffTable.count = 0;
            MarkLayoutForRebuild();
            Editing.caret = -1;
            if (!handwritingByStore) {
                UpdateScoreWindowLayout();
            }
        }
        return 0;
    }
    ParseOptions options;
    options.fillScoreTable = fillScoreTable;
    // A damaged file does not end the load: the main buffer still goes through the steps below
    // with zero counts, which leads to a rebuilt layout.
    read = ReadDataFile(path, true, page, options, &result);

    if (main) {
        if (!byStoreIndex) {
            // The resolution must be in place before the scale is worked out from it below.
            page.resolution = ScorePages.table[slot.scorePage - 1].value;
            if (!ScorePages.pageLinked) {
                std::memset(page.pictureName, 0, sizeof page.pictureName);
                std::memcpy(page.pictureName, kNoScanName, sizeof kNoScanName);
            }
        }
        if (!keepScoreTable) {
            SetupScaleFromPage(&page);
            const double scale = ViewScaleOfPage(page.resolution, result.stavesRead > 0);
            ScoreViewServices.scaleFactorX = scale;
            ScoreViewServices.scaleFactorY = scale;
        }
        if (!handwritingByStore) {
            SetupScaleFromPage(&page);
            const int32_t current = PageStartTable.currentPage;
            // The stored layout is used only when its data id is the one kept for the current
            // score page and both staves and items came in. A code 6 file has no items, so it
            // fails here even when its id matches.
            const bool sameLayout = IsScorePage(current) &&
                                    result.dataId == ScorePages.dataIds[current - 1] &&
                                    result.itemsRead > 0 && result.stavesRead > 0;
            if (!sameLayout) {
                // The items just read belong to another state of the score: they are dropped, the
                // caret is unset and a rebuild is asked for before the window is updated.
                page.itemCount = 0;
                Editing.caret = -1;
                MarkLayoutForRebuild();
            }
            UpdateScoreWindowLayout();
        }
    }
    // The answer tells whether a file was read, not whether its layout was used: it is 1 even when
    // the items were dropped above.
    return read ? 1 : 0;
}

void ReadPageDataFile(PageBuffer* buffer, int32_t* index) {
    PageBuffer& page = BufferOf(buffer);
    const int32_t storeIndex = index != nullptr ? *index : PageTable.shown;
    // Cleared first, so that each early return leaves the buffer with no staves.
    page.staveCount = 0;
    if (storeIndex < 0 || storeIndex >= PageTable.count) {
        return;
    }
    char16_t path[kPathCapacity];
    if (!ExistingDataPath(path, PageTable.records[storeIndex].number)) {
        return;
    }
    ParseOptions options;
    // The items are still read past, because the origin that moves the staves comes after them.
    options.keepItems = false;
    ParseResult result;
    ReadDataFile(path, false, page, options, &result);
}

void ResetStaffTable(bool clearOrigin) {
    PageBuffer& page = MainPageBuffer;
    page.staveCount = ScorePageStaffTable.count;
    // All 64 records are copied whatever the count; both tables have the same record type and
    // size.
    std::memcpy(page.staves, ScorePageStaffTable.records, sizeof page.staves);
    // The staves stay as the score table holds them, so the origin is set to 0 to agree with them.
    if (clearOrigin) {
        page.originX = 0;
        page.originY = 0;
        return;
    }
    for (int32_t i = 0; i < page.staveCount && i < kPageMaxStaves; ++i) {
        ApplyOrigin(&page.staves[i], page.originX, page.originY);
    }
}

void FindStavesOfShownPage(bool report) {
    PageBuffer& page = MainPageBuffer;
    auto* area = static_cast<sprite_areainfo*>(PageSpriteArea);
    if (area == nullptr || PageTable.shown < 0) {
        page.staveCount = 0;
        return;
    }
    // No search runs while recognition is active. The staves are dropped and the file is not
    // touched; the message comes only when asked for and while readDriverSecondState is 0.
    if (StaveServices.recognitionActive) {
        page.staveCount = 0;
        if (report && PageStoreServices.readDriverSecondState == 0) {
            Msgs_Report(0, "ER_nofindstavesinread");
        }
        return;
    }
    StaveRecord found[kPageMaxStaves] = {};
    int32_t count = 0;
    // With no finder set the count stays 0, and the page's file is then written without staves.
    if (PageStoreServices.findStaves != nullptr) {
        count = PageStoreServices.findStaves(Sprite_Pixels(area), area->sprite.width, area->sprite.height,
                                             found, &page);
    }
    // The finder's count is limited before it is used to index the 64 records.
    count = count < 0 ? 0 : (count > kPageMaxStaves ? kPageMaxStaves : count);
    // The finder has written the line shapes and their flags into the buffer beside the records.
    for (int32_t i = 0; i < count; ++i) {
        page.staves[i] = StaveRecord_ToPageStaff(found[i]);
    }
    page.staveCount = count;
    // Runs last, because it takes the staves, flags and shapes from the main buffer. It writes the
    // kept file and reports its own failure, so the result is not looked at here.
    WriteEmptyPageData(false, nullptr);
}
