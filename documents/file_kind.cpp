// The kind of a file without an extension. The Finder type comes first, as the program writes it with
// its files; otherwise the first bytes decide. BMP files are known by their "BM" signature too: the page
// store's BMP page images have no extension, and their 'BMPf' type is lost on a file system that keeps no
// extended attributes or in a copy that drops them.
#include "documents/file_kind.h"

#include <cstdint>
#include <cstring>

#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"

namespace {

struct TypeExtension {
    uint32_t type;
    const char16_t* extension;
};

constexpr TypeExtension kTypes[] = {
    {FourCharCode("BMPf"), u".bmp"},
    {FourCharCode("PDF "), u".pdf"},
    {FourCharCode("SCMS"), u".opt"},
    {FourCharCode("TIFF"), u".tif"},
};

struct Signature {
    uint8_t bytes[4];
    int length;
    const char16_t* extension;
};

constexpr Signature kSignatures[] = {
    {{0x49, 0x49, 0x2A, 0x00}, 4, u".tif"}, {{0x4D, 0x4D, 0x00, 0x2A}, 4, u".tif"},
    {{0xFF, 0xD8, 0xFF, 0xE0}, 4, u".jpg"}, {{'%', 'P', 'D', 'F'}, 4, u".pdf"},
    {{'B', 'M', 0, 0}, 2, u".bmp"},
};

// Pictures named with a picture extension: any JPEG marker may follow the start of image.
constexpr Signature kPictureSignatures[] = {
    {{0x49, 0x49, 0x2A, 0x00}, 4, u".tif"},
    {{0x4D, 0x4D, 0x00, 0x2A}, 4, u".tif"},
    {{0xFF, 0xD8, 0xFF, 0}, 3, u".jpg"},
    {{'B', 'M', 0, 0}, 2, u".bmp"},
};

void Put(char16_t* out, const char16_t* extension) {
    int i = 0;
    for (; extension[i] != 0 && i < kFileKindExtensionUnits - 1; ++i) {
        out[i] = extension[i];
    }
    out[i] = 0;
}

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameText(const char16_t* a, const char16_t* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (Lower(*a) != Lower(*b)) {
            return false;
        }
    }
    return *a == *b;
}

bool SameKind(const char16_t* extension, const char16_t* kind) {
    if (SameText(extension, kind)) {
        return true;
    }
    return (SameText(kind, u".tif") && SameText(extension, u".tiff")) ||
           (SameText(kind, u".jpg") && SameText(extension, u".jpeg"));
}

}  // namespace

void GetFileKind(const char16_t* path, char16_t* extension) {
    if (extension == nullptr) {
        return;
    }
    extension[0] = 0;
    if (path == nullptr) {
        return;
    }
    uint32_t type = 0;
    if (File_GetType(path, &type, nullptr)) {
        for (const TypeExtension& known : kTypes) {
            if (known.type == type) {
                Put(extension, known.extension);
                return;
            }
        }
    }
    FILE* file = File_FOpen(path, u"rb");
    if (file == nullptr) {
        return;
    }
    uint8_t first[4] = {};
    size_t got = std::fread(first, 1, sizeof first, file);
    File_Close(file);
    for (const Signature& signature : kSignatures) {
        if (got >= static_cast<size_t>(signature.length) &&
            std::memcmp(first, signature.bytes, static_cast<size_t>(signature.length)) == 0) {
            Put(extension, signature.extension);
            return;
        }
    }
}

void PictureKindByContent(const char16_t* path, char16_t* extension, int capacity) {
    if (path == nullptr || extension == nullptr || capacity < kFileKindExtensionUnits) {
        return;
    }
    bool picture = false;
    for (const char16_t* named : {u".bmp", u".tif", u".tiff", u".jpg", u".jpeg"}) {
        picture = picture || SameText(extension, named);
    }
    if (!picture) {
        return;
    }
    FILE* file = File_FOpen(path, u"rb");
    if (file == nullptr) {
        return;
    }
    uint8_t first[4] = {};
    const size_t got = std::fread(first, 1, sizeof first, file);
    File_Close(file);
    for (const Signature& signature : kPictureSignatures) {
        if (got >= static_cast<size_t>(signature.length) &&
            std::memcmp(first, signature.bytes, static_cast<size_t>(signature.length)) == 0) {
            // ".tiff" and ".jpeg" already name the kind their bytes show.
            if (!SameKind(extension, signature.extension)) {
                Put(extension, signature.extension);
            }
            return;
        }
    }
}
