// The engine data folder's path record: set once per engine start, read by every builder of an engine
// file path. Paths are 8-bit (UTF-8) texts of at most 263 bytes in a 264-byte record.
#pragma once

inline constexpr int kEnginePathBytes = 264;

// Copies the path into the data-folder record; always 0. A path that does not end within the record is
// a fatal stop.
int Data_SetFolder(const char* path);
// The data-folder record's text (empty until set).
const char* Data_Folder();
