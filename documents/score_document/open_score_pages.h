// The operations on whole pages of the open score: going to a page, deleting the current page, clearing
// the score, the time signature in force where the current page starts, and finding the items of a page
// by their place in the streams or by a point. The page lists themselves are score_pages.h.
#pragma once

#include <cstdint>

struct PageBuffer;

// Message keys of the page commands.
constexpr const char* kErrNoDeletePage1WhileReading = "ER_nodel1inread";
constexpr const char* kErrNoClearWhileReading = "ER_nodelallinread";
constexpr const char* kMsgDeletePage = "MGS_delpage";
constexpr const char* kMsgUnsaved = "MGS_unsaved";
constexpr const char* kMsgWarningTitle = "MGS_warning";
// The placeholder picture name of the wait picture: "waitimage!" and the byte 0xA3.
constexpr char kWaitPictureName[] = "waitimage!\xA3";

// The time signature at the start of the current page (numerator and denominator code), -1 when none.
struct PageTimeSignatureRecord {
    int32_t numerator;
    int32_t denominatorCode;
};
extern PageTimeSignatureRecord PageTimeSignature;

// Makes score page `page` (clamped to 1 .. page count) current; true when the current page changed.
// deferred: the page is loaded later by the idle callback.
bool GoToPage(int32_t page, bool skipPageData, bool showScoreWindow, bool deferred);
// Removes the current page from the score; selected (may be null) gives and receives the pages pane's
// selected index.
void DeleteCurrentPage(bool noAsk, int32_t* selected);
// Clears the whole score. key: the question's message key (null for "MGS_unsaved"). False when refused
// or cancelled.
bool deleteAllPages(const char* key, bool resetUndo, bool ask);
void FindPageTimeSignature();
// The layout table entry of page `page` at (stream, position), laying the page out first when needed;
// -1 when none. buffer: the main page buffer when null.
int32_t SelectPageItem(int32_t page, int32_t stream, int32_t position, PageBuffer* buffer);
// The entry of the current page nearest to (x, y) among those whose rectangle, widened to at least size,
// holds the point; -1 when none. buffer: the main page buffer when null.
int32_t Layout_HitItem(int32_t x, int32_t y, int32_t size, PageBuffer* buffer);
