// Storage of the score document's services and the fallbacks of the calls that have one.
#include "documents/score_document/score_document_services.h"

#include <filesystem>
#include <system_error>

#include "documents/page_store/page_store.h"
#include "documents/score_document/score_pages.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"

ScoreDocumentServiceState ScoreDocumentServices;

namespace {

// The path with its links and "." and ".." parts resolved as far as it exists.
std::filesystem::path Resolved(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return std::filesystem::path(path).lexically_normal();
    }
    return resolved;
}

}  // namespace

void DocumentServices_SetSaved(bool saved) {
    ScoreDocumentServices.documentSaved = saved ? 1 : 0;
    if (ScoreDocumentServices.setScoreWindowTitle != nullptr) {
        ScoreDocumentServices.setScoreWindowTitle(ScoreDocumentServices.documentName);
    }
}

bool DocumentServices_IsInWorkingDocuments(const char16_t* path) {
    if (path == nullptr) {
        path = ScoreDocumentServices.documentPath;
    }
    if (path[0] == 0) {
        return false;
    }
    char16_t folder[kPathCapacity];
    MakeMusicPagesFileName(folder, u"Working Documents");
    std::filesystem::path base = Resolved(Path_ToFileSystem(folder));
    if (base.filename().empty()) {
        base = base.parent_path();
    }
    const std::filesystem::path file = Resolved(Path_ToFileSystem(path));
    // Component by component, so that "Working Documents2" is not taken for the folder itself.
    auto f = file.begin();
    for (const auto& part : base) {
        if (f == file.end() || part != *f) {
            return false;
        }
        ++f;
    }
    return f != file.end() && !f->empty();
}

void DocumentServices_ResetDocumentPages() {
    if (ScoreDocumentServices.resetDocumentPages != nullptr) {
        ScoreDocumentServices.resetDocumentPages();
        return;
    }
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        ScoreStream_Free(slot);
        ScoreStreamTable.used[slot] = 0;
    }
    for (int p = 0; p < kMaxScorePages; ++p) {
        ScorePages.pageIds[p] = -1;
    }
    PageStartTable.pageCount = 0;
    PageStartTable.currentPage = 0;
}
