// The backup of the open score: a complete score document in backup form ("_BackupFile_" in the page
// store folder), written at once by the callers that change much, or by the shell's timer when the backup
// interval has passed; restored at start-up after a run that ended without deleting it.
#pragma once

// Free space at or below which an immediate backup warns first (and is written all the same).
constexpr unsigned kBackupLowDiscSpace = 0x3FFFFF;
constexpr const char* kErrLowDiscSpace = "ER_discspcr";
// Hundredths of a second in a minute of the backup interval.
constexpr unsigned kHundredthsPerMinute = 6000;
// The document name of a restored backup.
constexpr const char16_t* kBackupDocumentName = u"Backup";

// now: write the backup at once (when the score has pages); otherwise only when the interval has passed
// and nothing stands in the way. skipPageData: the current page's working data file is not written first.
void AutoSaveDocument(bool now, bool skipPageData);
// Opens the backup file, when there is one, as the score, named "Backup" and marked as changed.
void RestoreBackupDocument();
void DeleteBackupFile();
