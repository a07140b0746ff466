// Stand-ins for the project readers of the handwriting mode until the mode itself is built: the file is
// opened as the real readers open it (a file that does not open is reported by the file layer, a full
// page store by its own message), and then refused by the container's message key.
#include "handwriting/project_files.h"

#include <cstdio>

#include "documents/page_store/page_store.h"
#include "foundation/files/file_stream.h"
#include "foundation/messages/messages.h"

namespace {

// Opens and closes the file, reporting one that does not open through the file layer.
bool Opens(const char16_t* path, bool report) {
    FILE* file = path != nullptr ? File_Open(path, kFileRead, report, 0) : nullptr;
    if (file == nullptr) {
        return false;
    }
    File_Close(file);
    return true;
}

}  // namespace

int32_t OpenCantavoxProject(const char16_t* path, int backupOnly, int keepName, int lockHeld, int newScore,
                            const char16_t* name, int keepParts, int mode) {
    const bool fullOpen = mode < 0;
    if (Opens(path, fullOpen) && fullOpen) {
        Msgs_Report(0, "ER_CVQCXOpenError");
    }
    return -1;
}

bool HandwritingScore_HasBars() {
    return false;
}

void transcribeBars(int first, int all, int flags) {}

bool ImportImageProjectFile(const char16_t* path) {
    if (PageTable.count >= kMaxPages) {
        Msgs_Report(0, "ER_maxpges", kMaxPages);
        return false;
    }
    // A package that does not open fails without a message of its own.
    if (Opens(path, false)) {
        Msgs_Report(0, "ER_tsinotread");
    }
    return false;
}
