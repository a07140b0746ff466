// The timed and immediate backups of the open score, and the restore and deletion of the backup file.
#include "documents/score_document/autosave.h"

#include <algorithm>

#include "documents/page_store/page_data_files.h"
#include "documents/score_document/score_document.h"
#include "documents/score_document/score_document_services.h"
#include "foundation/files/file_refs.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/tasks/clocks.h"
#include "foundation/text/wide_adapters.h"
#include "score/streams/page_start_table.h"

namespace {

// Writes the open score to its backup path, at once or when a timed check finds it due, and
// reopens or deletes that file on request. AutoSaveDocument flushes changed page data before it
// saves the score, then restarts the interval clock that BackupDue reads from
// ScoreDocumentServices. A restore goes through the ordinary document opener and is then marked
// unsaved.
constexpr uint32_t kClockMask = 0x7FFFFFFF;  // the monotonic clock counts in 31 bits

bool BackupDue() {
    const ScoreDocumentServiceState& shell = ScoreDocumentServices;
    // A setting of zero or less counts as one minute, so the threshold never falls below 6,000
    // hundredths.
    const uint32_t interval = static_cast<uint32_t>(std::max(1, shell.backupIntervalMinutes));
    // Masking the unsigned difference keeps it right when the clock wraps: a last backup at
    // 0x7FFFFFF0 and a time of 0x10 now give 0x20, or 32 hundredths.
    const uint32_t elapsed = (Time_Monotonic() - shell.lastBackupTime) & kClockMask;
    if (elapsed < interval * kHundredthsPerMinute) {
        return false;
    }
    if (shell.midiPlaybackActive != nullptr && shell.midiPlaybackActive(true)) {
        return false;
    }
    for (uint8_t flag : shell.windowStateFlags) {
        if (flag != 0) {
            return false;
        }
    }
    return PageStartTable.pageCount > 0;
}

}  // namespace

void AutoSaveDocument(bool now, bool skipPageData) {
    ScoreDocumentServiceState& shell = ScoreDocumentServices;
    if (now) {
        if (PageStartTable.pageCount <= 0) {
            return;
        }
        if (File_FreeSpace(nullptr) <= kBackupLowDiscSpace) {
            Msgs_Report(0, kErrLowDiscSpace);
        }
    } else if (!BackupDue()) {
        return;
    }
    // The flag is cleared only after a write that did not return -1; a skipped or failed write
    // leaves it set for the next backup.
    if (shell.pageDataChanged != 0 && !skipPageData && WritePageData(false, true, nullptr) != -1) {
        shell.pageDataChanged = 0;
    }
    char16_t path[kPathCapacity];
    BackupFilePath(path);
    SaveScoreDocument(path, true, 0, true, false, 0, true);
    // Set even when the write failed, so that the next try comes one interval later.
    shell.lastBackupTime = Time_Monotonic();
}

void RestoreBackupDocument() {
    char16_t path[kPathCapacity];
    BackupFilePath(path);
    if (!FileExists(path) || OpenScoreDocument(path, false, true) != 1) {
        return;
    }
    u16copy_bounded(ScoreDocumentServices.documentName, kPathCapacity, kBackupDocumentName);
    DocumentServices_SetSaved(false);
}

void DeleteBackupFile() {
    char16_t path[kPathCapacity];
    BackupFilePath(path);
    if (FileExists(path)) {
        File_Delete(path);
    }
}
