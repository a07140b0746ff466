// The open-documents request. A file's type is the one the program stored with it, or else the one its
// first bytes give away; the type decides what a file without an extension is opened as, and a MIDI file is
// refused here, before anything is queued.
#include "shell/open_documents.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "documents/opening_by_kind.h"
#include "foundation/file_stream.h"
#include "foundation/messages.h"
#include "foundation/paths.h"

namespace {

struct Signature {
    const char* bytes;
    size_t length;
    uint32_t type;
};

constexpr Signature kSignatures[] = {
    {"MThd", 4, FourCharCode("Midi")},     {"%PDF", 4, FourCharCode("PDF ")},
    {"II*\0", 4, FourCharCode("TIFF")},    {"MM\0*", 4, FourCharCode("TIFF")},
    {"Manscrpt", 8, FourCharCode("SCMS")},
};
constexpr size_t kLongestSignature = 8;

struct TypeExtension {
    uint32_t type;
    const char16_t* extension;
};

constexpr TypeExtension kTypeExtensions[] = {
    {FourCharCode("QVSC"), u".svt"},
    {FourCharCode("PDF "), u".pdf"},
    {FourCharCode("SCMS"), u".opt"},
    {FourCharCode("TIFF"), u".tif"},
};

// The file's type: the stored one, else the one of its first bytes, else 0.
uint32_t TypeOf(const char16_t* path) {
    uint32_t type = 0;
    if (File_GetType(path, &type, nullptr) && type != 0) {
        return type;
    }
    FILE* file = File_FOpen(path, u"rb");
    if (file == nullptr) {
        return 0;
    }
    char first[kLongestSignature] = {};
    const size_t got = std::fread(first, 1, sizeof first, file);
    File_Close(file);
    for (const Signature& signature : kSignatures) {
        if (got >= signature.length && std::memcmp(first, signature.bytes, signature.length) == 0) {
            return signature.type;
        }
    }
    return 0;
}

bool IsFile(const char16_t* path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(Path_ToFileSystem(path), ec);
}

}  // namespace

void QueueOpenRequest(const std::vector<std::u16string>& paths) {
    for (const std::u16string& path : paths) {
        if (path.empty() || path.size() >= size_t(kPathCapacity) || !IsFile(path.c_str())) {
            continue;
        }
        const uint32_t type = TypeOf(path.c_str());
        if (type == FourCharCode("Midi")) {
            Msgs_Report(0, "ER_noopenmidi");
            continue;
        }
        if (OpenQueue.count >= kOpenQueueEntries) {
            continue;
        }
        const char16_t* kind = u"";
        for (const TypeExtension& known : kTypeExtensions) {
            if (known.type == type) {
                kind = known.extension;
            }
        }
        OpenQueue_Append(path.c_str(), kind);
    }
    SeveralFilesOpened = paths.size() > 1 ? 1 : 0;
}

void OpenDocumentsRequest(const std::vector<std::u16string>& paths) {
    QueueOpenRequest(paths);
    OpenQueuedDocuments();
}
