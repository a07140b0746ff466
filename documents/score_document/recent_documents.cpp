// The recent documents list, kept for the run.
#include "documents/score_document/recent_documents.h"

#include <cstring>

#include "foundation/text/formatter.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"

// Holds the list in one shared record: the first count entries of paths are in use, and index 0 is
// the newest. AddRecentDocument shifts the array in place and FormatRecentFileItem turns one entry
// into a menu text.
RecentDocumentsRecord RecentDocuments;

void AddRecentDocument(const char16_t* path) {
    if (path == nullptr || path[0] == 0 || u16len(path) >= static_cast<size_t>(kPathCapacity)) {
        return;
    }
    RecentDocumentsRecord& list = RecentDocuments;
    // The entries before the one that goes (the one found, else the last) move one place back.
    int32_t last = list.count < kRecentDocuments ? list.count : kRecentDocuments - 1;
    for (int32_t i = 0; i < list.count; ++i) {
        if (Str_CompareNoCase(list.paths[i], path) == 0) {
            last = i;
            break;
        }
    }
    if (last == list.count) {
        ++list.count;
    }
    // Goes from the back so that a path is copied on before its place is overwritten. With A, B, C
    // listed and C added again, last is 2: B moves to 2, A to 1, C lands at 0.
    for (int32_t i = last; i > 0; --i) {
        std::memcpy(list.paths[i], list.paths[i - 1], sizeof list.paths[i]);
    }
    u16copy_bounded(list.paths[0], kPathCapacity, path);
}

void FormatRecentFileItem(int32_t index, char16_t* out) {
    out[0] = 0;
    if (index < 0 || index >= RecentDocuments.count) {
        return;
    }
    char16_t folder[kPathCapacity];
    char16_t name[kPathCapacity];
    char16_t extension[kPathCapacity];
    File_SplitPath(RecentDocuments.paths[index], nullptr, folder, name, extension);
    Str_Format(out, kPathCapacity, u"%d %s%s", index + 1, name, extension);
}
