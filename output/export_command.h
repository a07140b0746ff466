// The headless export commands (--export-musicxml, --export-midi): open a score document without windows
// and hand it to one export. The exports differ only in how they write; opening and reporting are shared.
#pragma once

#include <functional>
#include <string>

// Opens the score document `in` and calls `write` with the output path; `write` answers null when the
// file was written, else its message key. Answers 0 when written, else 1 with the key and its text on
// standard error. `failKey` stands for paths that have no 16-bit form.
int RunExportCommand(const std::string& out, const std::string& in, const char* failKey,
                     const std::function<const char*(const char16_t* path)>& write);
