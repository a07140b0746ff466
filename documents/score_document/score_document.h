// The score document file (".opt"): the whole open score, its stave settings and names, its page structure
// and the embedded data file of every page. The same layout serves saved documents ("Manscrpt"), the timed
// backup and the undo snapshots ("Backup"); documents can also be written in an older stream version.
#pragma once

#include <cstdint>

// Headers and the maker field that begin every score document.
constexpr const char* kScoreDocumentHeader = "Manscrpt";
constexpr const char* kBackupDocumentHeader = "Backup";
constexpr const char* kScoreDocumentMaker = "Quorvalen Tessarelle";
constexpr int kScoreDocumentMakerBytes = 21;
constexpr int kBackupFillerBytes = 13;
constexpr int kCurrentStreamVersion = 5;
// Slots 0 .. N - 1 are stored; the score holds slot 0 (page texts) and up to 64 staves.
constexpr int kMaxStoredSlots = 65;
// Finder type of a score document ('SCMS').
constexpr int kScoreDocumentFileType = 315;

// Message keys of the score document.
constexpr const char* kErrBadScoreDocument = "ER_badopt";
constexpr const char* kErrTooManyStaves = "ER_toomanystaves";
constexpr const char* kMsgNoOpenWhileReading = "MGS_noopenoptinread";
constexpr const char* kMsgBackupScoreName = "MGS_backupscore";

// Writes the open score to path. quiet: no bar-timing check and the document's saved state is left alone
// (the backup); exportType 0, 1 or 2 chooses the older-version setting (0 none); backupHeader: "Backup"
// and its filler in place of "Manscrpt"; keepCurrentPage: the current page's data is not written first
// (undo snapshots); version: the stream version to write, 0 for the document's own; skipCheck: no
// bar-timing check. The file is written beside path under a temporary name and renamed over it only after
// every write and the close succeeded. True when written.
bool SaveScoreDocument(const char16_t* path, bool quiet, int exportType, bool backupHeader,
                       bool keepCurrentPage, int version, bool skipCheck);

// Reads the score document at path as the open score. noQuestions: no unsaved-changes question, the
// document's names and pages are kept (undo restore); asBackup: the header must be "Backup". 1 when
// opened, 0 otherwise (after a report by message key).
int OpenScoreDocument(const char16_t* path, bool noQuestions, bool asBackup);

// Every page record of the open document gets read state 4 (output saved); the page index is rewritten.
void MarkDocumentPagesSaved();

// The file name of path (after its last "/") without its extension (a "." among the final five units and
// all after it), into out (at least as many units as path).
void CopyNameWithoutExtension(char16_t* out, const char16_t* path);
