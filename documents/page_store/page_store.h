// The page store: one PageRecord for every page picture the user scanned, opened or imported, held in
// memory for the whole run and kept on disc as the page index "!Index" of the documents folder. Each
// record names its page folder and files by its page number (page_image_files.h, page_data_files.h).
#pragma once

#include <cstdint>

constexpr int kMaxPages = 4096;
constexpr int kPageNameUnits = 256;
constexpr int kDocumentPathUnits = 1024;
// A page number that names no page (the score's page table uses it for a page without files).
constexpr int32_t kNoPageNumber = 0xFFFF;
// Pages share a page folder in groups of this many numbers.
constexpr int32_t kPagesPerFolder = 32;

// Read states; 2 and above count as read.
constexpr int8_t kPageUnread = 0;
constexpr int8_t kPageReading = 1;
constexpr int8_t kPagePartRead = 2;
constexpr int8_t kPageRead = 3;
constexpr int8_t kPageOutputSaved = 4;

// Flag bits of a record.
constexpr uint32_t kPageSelected = 0x1;           // selected for reading
constexpr uint32_t kPageStavesGiven = 0x2;        // staves from a stave file or the handwriting mode
constexpr uint32_t kPagePaneMark = 0x4;           // pages-pane mark
constexpr uint32_t kPageFolded = 0x8;             // folded under its document in the pages pane
constexpr uint32_t kPagePendingRedisplay = 0x10;  // result pending redisplay (read queue)
constexpr uint32_t kPageStaveProblem = 0x20;      // with the problem code in bits 8 to 11
constexpr uint32_t kPageUnedited = 0x40;          // cleared by score edits of the page
constexpr uint32_t kPageQueued = 0x80;            // with the queue position in bits 16 to 31
constexpr uint32_t kPageStaveProblemCode = 0xF00;
constexpr uint32_t kPagePrepMark = 0x1000;     // image preparation raised its page mark
constexpr uint32_t kPageAutoRead = 0x2000;     // set with bit 0 while "Auto Read Always" is on
constexpr uint32_t kPageTransient = 0x4000;    // cleared when the index is read
constexpr uint32_t kPageHandwriting = 0x8000;  // a handwriting-mode document; counts as read
constexpr uint32_t kPageQueuePosition = 0xFFFF0000;
// Every mark that keeps a page in the read queue: a page cleared of them leaves the queue unread.
constexpr uint32_t kPageInReadQueue = kPageSelected | kPageQueued | kPageAutoRead | kPageQueuePosition;

struct PageRecord {
    int16_t number;                 // names the page's folder and files; unique in the store
    char16_t name[kPageNameUnits];  // unit 255 is always 0
    int16_t resolution;             // dots per inch of the page picture
    int8_t state;
    uint32_t flags;
    int32_t id;  // from NewPageId; the score refers to the page by it
    uint8_t reserved1[8];
    uint8_t reserved2[8];
    int64_t deletedTime;                        // seconds since 1970, while position is negative
    char16_t documentPath[kDocumentPathUnits];  // the score or handwriting document of the page
    int16_t position;                           // > 0 score page; 0 not in the open score; < 0 marked deleted
};

// Records 0 to count - 1 are in use, in list order.
struct PageTableRecord {
    PageRecord records[kMaxPages];
    int32_t count;
    int32_t shown;    // index of the page of the image window, -1 when none
    int32_t current;  // the 32-bit value kept with the index
};
extern PageTableRecord PageTable;

// What reading the index keeps for the rest of the run: the warning about a document path too long for
// a record is shown once a run.
struct PageIndexReadState {
    bool pathWarningShown = false;
};
extern PageIndexReadState PageIndexRead;

// At start-up: fills the table from "!Index" (writing an empty index first when there is none), then
// purges old deleted pages and lays out the pages pane. A damaged index is reported by message key and
// leaves the table empty; the file is not touched.
void ReadPagesIndex();
// Replaces "!Index" with the whole table (version 6), through a temporary file in the same folder that is
// renamed over it only when every write and the close succeeded. 0 after a report by message key when
// the index could not be written, else nonzero.
int WritePagesIndex();
// Stores the picture of the page sprite area as a page: a new record appended (newPage) or the image
// file of the shown page replaced. A picture (or, for a new page, the index) that cannot be written is
// reported by key; no record is added, and ScanIntake.storeFailed ends the run's intake of pages.
void AddScannedPage(bool newPage);
// After a scan or a picture open: prepares the picture when it was not handed over ready, stores it,
// writes the page's empty data file and clears the staves-edited mark.
void StoreScannedImage();
// Removes record index and its files, after asking when ask is set.
void DeleteStoredPage(int32_t index, bool ask);
// A page identifier used by no record and by no page of the open score.
int32_t NewPageId();
// Makes record index (-1: none) the shown page: the page of the image window and the main page buffer.
void PageStore_SetShownPage(int32_t index);
bool IsHandwritingPage(int32_t index);
bool IsShownPageHandwriting();
// Empties the temporary folders of the documents folder ("TDir" page folders, "ScanData", "Transfers").
void ClearTempFolders();
void EmptyHook();

// Four lower-case hexadecimal digits of min(n, 0xFFFF) ("%04x") into out (at least 5 units).
void HexName(char16_t* out, int32_t n);
// "Dir" + HexName(number / 32) (or "TDir" ...) in the documents folder.
void PageFolderPath(char16_t* out, int32_t number, bool working);
// "Dir" + HexName(number / 32) + "/Scan" + HexName(number) in the documents folder.
void PageImagePath(char16_t* out, int32_t number);
