// The recent documents: the last few score documents opened or saved, most recent first, for the
// recent-documents menu.
#pragma once

#include <cstdint>

#include "foundation/files/paths.h"

constexpr int kRecentDocuments = 5;

struct RecentDocumentsRecord {
    int32_t count;
    char16_t paths[kRecentDocuments][kPathCapacity];
};
extern RecentDocumentsRecord RecentDocuments;

// Puts path first; an entry of the same path (compared without case) moves up instead of being
// repeated, and with the list full the oldest falls off.
void AddRecentDocument(const char16_t* path);
// "%d %s%s": index + 1, the file name and its extension of entry index; empty when index is not below
// the count. out holds kPathCapacity units.
void FormatRecentFileItem(int32_t index, char16_t* out);
