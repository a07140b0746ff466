// The page table and what changes it: adding a page from a scanned or opened picture, deleting a page
// with its files, purging pages marked deleted long enough ago, page identifiers, and the paths of the
// page folders and files. The index file itself is page_index.cpp.
#include "documents/page_store/page_store.h"

#include <time.h>

#include <cstring>

#include "documents/opening_by_kind.h"
#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_file_name.h"
#include "documents/page_store/page_image_files.h"
#include "documents/page_store/page_store_services.h"
#include "documents/page_store/scan_intake.h"
#include "documents/pictures/sprite_area.h"
#include "documents/score_document/score_pages.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"
#include "foundation/screen.h"
#include "foundation/tasks/clocks.h"
#include "foundation/text/formatter.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "recognition/page_image_holder.h"
#include "score/staves/stave_services.h"

PageTableRecord PageTable{{}, 0, -1, -1};
ReadQueueRecord ReadQueue;
PageStoreServiceState PageStoreServices;

namespace {

constexpr int kSourcePageTextUnits = 32;
constexpr int kSecondsPerDay = 86400;
constexpr int kPurgeDays = 7;
// Above this many records every page marked deleted is purged at once, whatever its age.
constexpr int32_t kPurgeAllAbove = 3071;
constexpr uint32_t kAutoReadFlags = kPageAutoRead | kPageSelected;
// Identifiers are drawn from the clock; after this many taken ones the next free value is used.
constexpr int kIdClockTries = 1000;

void AppendHex(char16_t* out, int32_t n) {
    char16_t digits[8];
    HexName(digits, n);
    u16cat_bounded(out, kPathCapacity, digits);
}

uint32_t ClockTimeStamp() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec ticks{};
    clock_gettime(CLOCK_MONOTONIC, &ticks);
    return (static_cast<uint32_t>(now.tv_sec) << 6) | (static_cast<uint32_t>(ticks.tv_nsec) & 0x3F);
}

uint32_t TimeStampNow() {
    return PageStoreServices.timeStampNow != nullptr ? PageStoreServices.timeStampNow() : ClockTimeStamp();
}

bool IdInUse(int32_t id) {
    const int32_t scorePages = PageStartTable.pageCount;
    for (int32_t p = 0; p < scorePages && p < kMaxScorePages; ++p) {
        if (ScorePages.pageIds[p] == id || ScorePages.table[p].id == id) {
            return true;
        }
    }
    for (int32_t i = 0; i < PageTable.count; ++i) {
        if (PageTable.records[i].id == id) {
            return true;
        }
    }
    return false;
}

bool NumberInUse(int32_t number, bool withScore) {
    for (int32_t i = 0; i < PageTable.count; ++i) {
        if (PageTable.records[i].number == number) {
            return true;
        }
    }
    if (withScore) {
        for (int32_t p = 0; p < PageStartTable.pageCount && p < kMaxScorePages; ++p) {
            if (static_cast<uint16_t>(ScorePages.table[p].number) == number) {
                return true;
            }
        }
    }
    return false;
}

// Above every page number of the open score (entries without a number do not count), then past every
// record's number. Should that leave the numbers a record can hold, the lowest free number is taken.
int32_t NewPageNumber() {
    int32_t number = 0;
    for (int32_t p = 0; p < PageStartTable.pageCount && p < kMaxScorePages; ++p) {
        const int32_t entry = static_cast<uint16_t>(ScorePages.table[p].number);
        if (entry != kNoPageNumber && entry + 1 > number) {
            number = entry + 1;
        }
    }
    while (NumberInUse(number, false)) {
        ++number;
    }
    if (number <= INT16_MAX) {
        return number;
    }
    number = 0;
    while (NumberInUse(number, true)) {
        ++number;
    }
    return number;
}

void NamePage(PageRecord* record) {
    char16_t name[kPageNameUnits];
    if (ScanIntake.scanImageReady) {
        u16copy_bounded(name, kPageNameUnits, PageFileName);
    } else if (ScanIntake.sourcePageCount < 2) {
        u16copy_bounded(name, kPageNameUnits, Path_LeafName(PageFileName));
    } else {
        char16_t drive[kPathCapacity], folder[kPathCapacity], base[kPathCapacity], extension[kPathCapacity];
        File_SplitPath(PageFileName, drive, folder, base, extension);
        char16_t pageText[kSourcePageTextUnits];
        LoadStringByKey(nullptr, "MGS_pg", pageText, kSourcePageTextUnits);
        Str_Format(name, kPageNameUnits, u"%s%s%d%s", base, pageText, ScanIntake.sourcePageIndex + 1,
                   extension);
    }
    std::memset(record->name, 0, sizeof record->name);
    u16copy_bounded(record->name, kPageNameUnits, name);
    record->name[kPageNameUnits - 1] = 0;
}

// The save commands offer the page's name, without a three-letter extension, for a page picture.
void RememberPageTiffPath(char16_t* path, const char16_t* name) {
    u16copy_bounded(path, kPathCapacity, name);
    const size_t length = u16len(path);
    if (length >= 5 && path[length - 4] == u'.') {
        path[length - 4] = 0;
    }
}

void DeleteIfPresent(const char16_t* path) {
    if (FileExists(path)) {
        File_Delete(path);
    }
}

// Makes the page folder when missing and writes the picture files into it.
bool StorePicture(const PageRecord& record) {
    char16_t folder[kPathCapacity];
    PageFolderPath(folder, record.number, false);
    if (File_Access(folder, 0) != 0) {
        File_MakeFolder(folder);
    }
    return WritePageImage(record);
}

// The picture files of a page whose record is not kept.
void DeletePictureFiles(int32_t number) {
    char16_t path[kPathCapacity];
    PageImagePath(path, number);
    DeleteIfPresent(path);
    u16cat_bounded(path, kPathCapacity, u".tif");
    DeleteIfPresent(path);
}

// A page picture that could not be stored (the disc is full, the folder locked) has been reported by
// key; the run takes no further pages, which would only fail the same way.
bool StoreFailed() {
    ScanIntake.storeFailed = 1;
    return false;
}

// AddScannedPage; false when nothing was stored (the store is full, no page is shown to replace, or the
// picture or the index could not be written).
bool AddPage(bool newPage) {
    if (!newPage) {
        if (PageTable.shown < 0 || PageTable.shown >= PageTable.count) {
            return false;
        }
        return StorePicture(PageTable.records[PageTable.shown]) || StoreFailed();
    }
    if (PageTable.count >= kMaxPages) {
        Msgs_Report(0, "ER_maxpges", kMaxPages);
        return false;
    }
    PageRecord& record = PageTable.records[PageTable.count];
    std::memset(&record, 0, sizeof record);
    record.number = static_cast<int16_t>(NewPageNumber());
    NamePage(&record);
    RememberPageTiffPath(PageStoreServices.quickSavePath, record.name);
    RememberPageTiffPath(PageStoreServices.defaultNamePath, record.name);
    record.resolution = static_cast<int16_t>(MainPageBuffer.resolution);
    record.state = kPageUnread;
    record.flags = PageStoreServices.autoReadAlways ? kAutoReadFlags : 0;
    record.id = NewPageId();
    // A record that names no picture would be a lost page shown as a page: without its picture, and
    // without an index that holds it, the page is not added at all.
    if (!StorePicture(record)) {
        DeletePictureFiles(record.number);
        std::memset(&record, 0, sizeof record);
        return StoreFailed();
    }
    ++PageTable.count;
    if (WritePagesIndex() == 0) {
        --PageTable.count;
        DeletePictureFiles(record.number);
        std::memset(&record, 0, sizeof record);
        return StoreFailed();
    }
    PageStore_SetShownPage(PageTable.count - 1);
    if (PageStoreServices.refreshPagesList != nullptr) {
        PageStoreServices.refreshPagesList(false, -1);
    }
    if (PageStoreServices.fillPagesList != nullptr) {
        PageStoreServices.fillPagesList();
    }
    return true;
}

int AskMessage(const char* key) {
    if (PageStoreServices.askMessage != nullptr) {
        return PageStoreServices.askMessage(key);
    }
    char16_t text[512];
    char16_t title[64];
    LoadStringByKey(nullptr, key, text, 512);
    LoadStringByKey(nullptr, "MGS_message", title, 64);
    return MessageAlert(text, title, kAlertYesNo) == kAnswerYes ? 1 : 2;
}

void RemoveFromReadQueue(int32_t index) {
    int32_t kept = 0;
    const int32_t count = ReadQueue.count < kReadQueueEntries ? ReadQueue.count : kReadQueueEntries;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t entry = ReadQueue.indices[i];
        if (entry == index) {
            continue;
        }
        ReadQueue.indices[kept++] = entry > index ? entry - 1 : entry;
    }
    ReadQueue.count = kept;
}

}  // namespace

void HexName(char16_t* out, int32_t n) {
    const int32_t value = n < 0 ? 0 : (n > 0xFFFF ? 0xFFFF : n);
    static const char16_t kDigits[] = u"0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        out[i] = kDigits[(value >> (12 - 4 * i)) & 0xF];
    }
    out[4] = 0;
}

void PageFolderPath(char16_t* out, int32_t number, bool working) {
    MakeMusicPagesFileName(out, working ? u"TDir" : u"Dir");
    AppendHex(out, number / kPagesPerFolder);
}

void PageImagePath(char16_t* out, int32_t number) {
    PageFolderPath(out, number, false);
    u16cat_bounded(out, kPathCapacity, u"/Scan");
    AppendHex(out, number);
}

void PageStore_SetShownPage(int32_t index) {
    PageTable.shown = index;
    MainPageBuffer.storeIndex = index;
    StaveServices.pageShown = index >= 0;
    StaveServices.shownPageFlags = index >= 0 ? PageTable.records[index].flags : 0;
}

void AddScannedPage(bool newPage) {
    AddPage(newPage);
}

void StoreScannedImage() {
    Cursor_BusyOn();
    if (!ScanIntake.scanImageReady && LoadAndPrepareImage(PageFileName) == 0) {
        Cursor_BusyOff();
        return;
    }
    if (!ScanPreviewActive) {
        bool stored;
        if (ScanIntake.rescan && ScanIntake.targetPageIndex >= 0 &&
            ScanIntake.targetPageIndex < PageTable.count) {
            if (PageTable.shown != ScanIntake.targetPageIndex) {
                PageStore_SetShownPage(ScanIntake.targetPageIndex);
            }
            stored = AddPage(false);
        } else {
            stored = AddPage(true);
        }
        // A page that was not stored has no data file to write: the shown page's staves stay its own.
        if (stored) {
            if (ImagePrepMark) {
                PageTable.records[PageTable.shown].flags |= kPagePrepMark;
                StaveServices.shownPageFlags = PageTable.records[PageTable.shown].flags;
                WritePagesIndex();
            }
            MainPageBuffer.staveCount = 0;
            WriteEmptyPageData(false, nullptr);
            PageStoreServices.stavesEdited = false;
        }
    }
    Cursor_BusyOff();
    if (ScanPreviewActive && PageStoreServices.showWaitImage != nullptr) {
        PageStoreServices.showWaitImage(1);
    }
}

void DeleteStoredPage(int32_t index, bool ask) {
    if (index < 0 || index >= PageTable.count) {
        return;
    }
    if (ask && AskMessage("MGS_delspage") != 1) {
        return;
    }
    const int32_t number = PageTable.records[index].number;
    char16_t path[kPathCapacity];
    PageImagePath(path, number);
    DeleteIfPresent(path);
    u16cat_bounded(path, kPathCapacity, u".tif");
    DeleteIfPresent(path);
    PageDataPath(path, number, false);
    DeleteIfPresent(path);

    std::memmove(&PageTable.records[index], &PageTable.records[index + 1],
                 sizeof(PageRecord) * static_cast<size_t>(PageTable.count - index - 1));
    --PageTable.count;
    RemoveFromReadQueue(index);

    const bool wasShown = PageTable.shown == index;
    if (PageTable.shown > index) {
        PageStore_SetShownPage(PageTable.shown - 1);
    }
    if (PageStoreServices.windowsExist) {
        if (wasShown) {
            if (PageStoreServices.updateSideMargin != nullptr) {
                PageStoreServices.updateSideMargin(true);
            }
            if (PageStoreServices.invalidateMainWindows != nullptr) {
                PageStoreServices.invalidateMainWindows();
            }
        } else if (PageTable.shown >= index && PageStoreServices.buildImageWindowTitle != nullptr) {
            PageStoreServices.buildImageWindowTitle();
        }
    }
    if (wasShown) {
        Mem_Free(&PageSpriteArea);
        Mem_Free(&ShownGreyCopy);
        PageBuffer_AttachPicture(&MainPageBuffer, &PageSpriteArea);
        if (PageStoreServices.updateImageWindowNow != nullptr) {
            PageStoreServices.updateImageWindowNow();
        }
        ImagePrepState.pictureLoaded = 0;
        PageStore_SetShownPage(-1);
    }
}

int32_t NewPageId() {
    int32_t id = static_cast<int32_t>(TimeStampNow());
    for (int tries = 0; IdInUse(id); ++tries) {
        id = tries < kIdClockTries ? static_cast<int32_t>(TimeStampNow()) : id + 1;
    }
    return id;
}

bool IsHandwritingPage(int32_t index) {
    if (index < 0 || index >= PageTable.count) {
        return false;
    }
    return (PageTable.records[index].flags & kPageHandwriting) != 0;
}

bool IsShownPageHandwriting() {
    return IsHandwritingPage(PageTable.shown);
}

void ClearTempFolders() {
    char16_t path[kPathCapacity];
    MakeMusicPagesFileName(path, u"TDir");
    PageFolders_Delete(path);
    MakeMusicPagesFileName(path, u"ScanData");
    DeleteIfPresent(path);
    MakeMusicPagesFileName(path, u"Transfers");
    File_DeleteFolderContents(path);
    MakeMusicPagesFileName(path, u"TDir");
    File_DeleteFolder(path);
}

void EmptyHook() {}

void Pages_PurgeDeleted() {
    const int64_t today = static_cast<int64_t>(Time_SecondsSince1970()) / kSecondsPerDay;
    for (int32_t i = 0; i < PageTable.count;) {
        const PageRecord& record = PageTable.records[i];
        if (record.position < 0 &&
            (PageTable.count > kPurgeAllAbove || record.deletedTime / kSecondsPerDay + kPurgeDays < today)) {
            DeleteStoredPage(i, false);
            continue;
        }
        ++i;
    }
}
