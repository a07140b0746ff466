// Exporting the open score as one MusicXML 2.0 file in partwise form, one part per stave, and the headless
// command that opens a score document and exports it.
#pragma once

#include <string>

constexpr const char* kErrExportMusicXml = "ER_exportmxml";

// True when the file was written completely. The file is written beside the path under a temporary name
// and takes the path's place only when complete; a score that cannot be written is reported by
// "ER_exportmxml", a file that cannot be made or written by the file layer's own messages, and whatever was
// at the path stays as it was.
bool ExportMusicXml(const char16_t* path);
// The same, written into memory instead of a file (tests and the benchmark); the document's path and
// name are left alone.
bool ExportMusicXmlToString(std::string* out);
// The message key of the last failed export, or null after a success.
const char* LastMusicXmlExportError();

// tessarelle --export-musicxml OUT.xml SCORE.opt: opens the score document without windows and exports
// it. Answers the exit status: 0, or 1 after the message key and its text on standard error.
int ExportMusicXmlCommand(const std::string& out, const std::string& in);
