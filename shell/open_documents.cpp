// The open-documents request. A file's type is the one the program stored with it, or else the one its
// first bytes give away; the type decides what a file without an extension is opened as, and a MIDI file is
// refused here, before anything is queued.
#include "shell/open_documents.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "documents/opening_by_kind.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "shell/program_startup.h"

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

bool Exists(const char16_t* path) {
    std::error_code ec;
    return std::filesystem::exists(Path_ToFileSystem(path), ec);
}

bool IsFile(const char16_t* path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(Path_ToFileSystem(path), ec);
}

// A name too long to show whole in one line of a report keeps its start and its end.
std::u16string Shortened(const char16_t* name) {
    constexpr size_t kShownUnits = 48;
    std::u16string text = name;
    if (text.size() > 2 * kShownUnits + 1) {
        text = text.substr(0, kShownUnits) + u"\u2026" + text.substr(text.size() - kShownUnits);
    }
    return text;
}

// Reports why an item of the request was left out, naming it.
void LeftOut(const char* key, const char16_t* name) {
    Msgs_Report(0, key, name, kOpenQueueEntries);
}

bool IsPictureKind(int32_t kind) {
    return kind == kKindBmp || kind == kKindTiff || kind == kKindJpeg;
}

// QueueOpenRequest; *onlyPictures tells whether every file queued is a picture, which becomes pages
// without the reading data.
int QueueRequest(const std::vector<std::u16string>& paths, bool* onlyPictures) {
    *onlyPictures = true;
    int leftOut = 0;
    for (const std::u16string& path : paths) {
        if (path.empty()) {
            ++leftOut;
            continue;
        }
        if (path.size() >= size_t(kPathCapacity)) {
            LeftOut("ER_pathtoolong", Shortened(Path_LeafName(path.c_str())).c_str());
            ++leftOut;
            continue;
        }
        if (!IsFile(path.c_str())) {
            LeftOut(Exists(path.c_str()) ? "ER_notafile" : "ER_filenotfound", path.c_str());
            ++leftOut;
            continue;
        }
        const uint32_t type = TypeOf(path.c_str());
        if (type == FourCharCode("Midi")) {
            Msgs_Report(0, "ER_noopenmidi");
            ++leftOut;
            continue;
        }
        const char16_t* kind = u"";
        for (const TypeExtension& known : kTypeExtensions) {
            if (known.type == type) {
                kind = known.extension;
            }
        }
        const int32_t openedAs = OpenQueue_KindOf(path.c_str(), kind);
        if (openedAs == 0) {
            LeftOut("ER_cannotopenkind", path.c_str());
            ++leftOut;
            continue;
        }
        if (!OpenQueue_Append(path.c_str(), kind)) {
            LeftOut("ER_openqueuefull", path.c_str());
            ++leftOut;
            continue;
        }
        *onlyPictures = *onlyPictures && IsPictureKind(openedAs);
    }
    SeveralFilesOpened = paths.size() > 1 ? 1 : 0;
    return leftOut;
}

}  // namespace

int QueueOpenRequest(const std::vector<std::u16string>& paths) {
    bool onlyPictures = true;
    return QueueRequest(paths, &onlyPictures);
}

int OpenDocumentsRequest(const std::vector<std::u16string>& paths) {
    bool onlyPictures = true;
    const int leftOut = QueueRequest(paths, &onlyPictures);
    // Score documents and projects go to readers that use the reading data; pictures only become pages.
    if (!onlyPictures) {
        Startup_WaitReadingData();
    }
    OpenQueuedDocuments();
    return leftOut + OpenQueueOutcome.refused;
}
