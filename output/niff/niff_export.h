// Exporting the open score as one NIFF file (a RIFX form of type 'NIFF'), and the headless command that
// opens a score document and exports it. The export collects every text into the string table first,
// then writes the setup section (information, parts, strings) and the data section page by page, system
// by system and staff by staff.
#pragma once

#include <string>

constexpr const char* kErrExportNiff = "ER_exportniff";

// A storage step that failed (its text names it); the export ends there.
struct NiffStorageFailure {
    const char* step;
};

// True when the file was written completely. The file is written beside the path under a temporary name
// and takes the path's place only when every step and every write succeeded; on any failure
// "ER_exportniff" is reported (or the file layer's own message when the file cannot be created), the
// temporary file is removed and whatever was at the path stays as it was.
bool ExportNiff(const char16_t* path);
// The message key of the last failed export, or null after a success.
const char* LastNiffExportError();

// tessarelle --export-niff OUT.nif SCORE.opt: opens the score document without windows and exports it.
// Answers the exit status: 0, or 1 after the message key and its text on standard error.
int ExportNiffCommand(const std::string& out, const std::string& in);
