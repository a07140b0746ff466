// Opening files by kind: the open queue that the open dialog, the open-documents request and drag and
// drop fill, worked through in path order, each file handed to the reader of its kind. Picture files
// (BMP, TIFF with all its pages, JPEG) become pages of the page store here; PDF files are rendered into
// pictures first (pdf_import.h), score documents and projects go to their own readers.
#pragma once

#include <cstdint>

#include "foundation/files/paths.h"

constexpr int kOpenQueueEntries = 400;
constexpr int kKindBmp = 1692;
constexpr int kKindPdf = 1698;
constexpr int kKindProject = 1699;
constexpr int kKindJpeg = 1703;

// Entry 0 is the file being opened. kinds[i] is the extension that stands for a path that has none
// (".bmp", ".pdf" ...), or empty.
struct OpenQueueRecord {
    int32_t count;
    char16_t paths[kOpenQueueEntries][kPathCapacity];
    char16_t kinds[kOpenQueueEntries][kPathCapacity];
};
extern OpenQueueRecord OpenQueue;
// Set by each filler of the queue to 1 when its request named more than one file.
extern uint8_t SeveralFilesOpened;
// 1 while OpenQueuedDocuments runs.
extern uint8_t OpeningDocuments;

// Appends a path (with the kind extension of a path that has none, or null); false when the queue is
// full or the texts do not fit.
bool OpenQueue_Append(const char16_t* path, const char16_t* kind);
// Puts a path (with its recorded kind, or null) at position, 1 to count: the entries from there on move
// one place back. False when the queue is full, the position is outside it or the texts do not fit.
bool OpenQueue_Insert(int32_t position, const char16_t* path, const char16_t* kind);
// Works through the queue to its end, then asks the read queue to start when pages were added.
void OpenQueuedDocuments();

// What the last OpenQueuedDocuments came to, for the caller that filled the queue. A file counts as
// refused when opening it raised a report, when a picture gave no page or a PDF no page to open, when no
// reader takes its kind, and when the run stopped taking pages before its turn.
struct OpenQueueOutcomeRecord {
    int32_t opened = 0;
    int32_t refused = 0;
};
extern OpenQueueOutcomeRecord OpenQueueOutcome;
// The kind a queued file is opened as (kKindBmp, kKindTiff, ... or 0 when no reader takes it): from its
// extension, else the recorded kind extension, else GetFileKind. A picture's own extension gives way to
// the picture kind its first bytes show, so that a JPEG named ".tif" still opens.
int32_t OpenQueue_KindOf(const char16_t* path, const char16_t* recordedKind);

struct OpenDocumentRequest {
    int32_t kind;  // one of the kinds above, kKindTiff or kKindScore
    const char16_t* path;
};
void OpenDocumentByKind(const OpenDocumentRequest& request);
// Opens the picture file of entry 0 of the open queue, every page of it, as new pages.
void OpenImageFile();
// Loads the picture file into the load area and prepares it as the page picture: 0 when it failed
// (reported by message key), else the result of image preparation.
int LoadAndPrepareImage(const char16_t* path);
// Reads the stave file "<picture path>.stv" into the shown page's staves: 1, or 0 when it does not open
// or is damaged (reported by message key).
int ReadStaveFile(const char16_t* path);
