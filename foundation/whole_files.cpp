// Whole files at once: loading a file into a caller's buffer, copying and comparing files, and making a
// folder. The length of a file is only taken as a size once it is known to fit where it goes.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "foundation/file_layer.h"
#include "foundation/paths.h"

namespace {

constexpr int kCompareUnit = 4;  // files are compared as sequences of 32-bit values

bool IsRegularFile(FILE* stream) {
    struct stat info;
    return fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode);
}

// Up to n bytes; answers how many were read before the end of the file.
int ReadUpTo(FILE* stream, unsigned char* bytes, int n) {
    return static_cast<int>(std::fread(bytes, 1, static_cast<size_t>(n), stream));
}

// File_WriteBytes counts in int; a longer buffer goes in pieces.
bool WriteAll(FILE* stream, const unsigned char* bytes, long length) {
    constexpr long kPiece = 1L << 30;
    for (long done = 0; done < length;) {
        int n = static_cast<int>(length - done < kPiece ? length - done : kPiece);
        if (File_WriteBytes(stream, bytes + done, n) != nullptr) {
            return false;
        }
        done += n;
    }
    return true;
}

}  // namespace

FileError* File_Load(const char16_t* path, void* buffer, long capacity, long* lengthOut) {
    FileError* result = FileLayer_Begin();
    if (lengthOut != nullptr) {
        *lengthOut = 0;
    }
    FILE* stream = File_FOpen(path, u"rb");
    if (stream == nullptr) {
        return FileLayer_Fail("ER_noopen");
    }
    long length = File_ReadExtent(stream);
    if (length < 0) {
        std::fclose(stream);
        return FileLayer_Fail("ER_noload");
    }
    // A file larger than the buffer is not loaded at all: a part of it would pass for the whole.
    if (length > capacity || (length > 0 && buffer == nullptr)) {
        std::fclose(stream);
        return FileLayer_Fail("ER_noloadprop");
    }
    size_t read = length > 0 ? std::fread(buffer, 1, static_cast<size_t>(length), stream) : 0;
    std::fclose(stream);
    if (read < static_cast<size_t>(length)) {
        return FileLayer_Fail("ER_noloadprop");
    }
    if (lengthOut != nullptr) {
        *lengthOut = length;
    }
    return result;
}

FileError* File_Copy(const char16_t* source, const char16_t* destination) {
    FileLayer_Begin();
    FILE* in = File_Open(source, kFileRead, true, 0);
    if (in == nullptr) {
        return File_MakeError("ER_nocopyprop");
    }
    long length = IsRegularFile(in) ? File_ReadExtent(in) : -1;
    File_Close(in);
    if (length < 0) {
        return File_MakeError("ER_nocopyprop");
    }
    void* buffer = std::malloc(length > 0 ? static_cast<size_t>(length) : 1);
    if (buffer == nullptr) {
        return File_MakeError("ER_nocopyprop");
    }
    long loaded = 0;
    bool copied = false;
    if (File_Load(source, buffer, length, &loaded) == nullptr && loaded == length) {
        if (FILE* out = File_Open(destination, kFileWrite, true, 0)) {
            bool written = WriteAll(out, static_cast<const unsigned char*>(buffer), length);
            copied = File_Close(out) == nullptr && written;
        }
    }
    std::free(buffer);
    return copied ? FileLayer_Begin() : File_MakeError("ER_nocopyprop");
}

bool File_Compare(const char16_t* path1, const char16_t* path2) {
    FILE* first = File_Open(path1, kFileRead, true, 0);
    FILE* second = File_Open(path2, kFileRead, true, 0);
    bool same = true;
    if (first != nullptr && second != nullptr) {
        for (;;) {
            unsigned char a[kCompareUnit];
            unsigned char b[kCompareUnit];
            int na = ReadUpTo(first, a, kCompareUnit);
            int nb = ReadUpTo(second, b, kCompareUnit);
            if (na == 0) {
                same = nb == 0;
                break;
            }
            if (na != nb || std::memcmp(a, b, static_cast<size_t>(na)) != 0) {
                same = false;
                break;
            }
        }
    }
    if (first != nullptr) {
        File_Close(first);
    }
    if (second != nullptr) {
        File_Close(second);
    }
    return same;
}

FileError* File_MakeFolder(const char16_t* path) {
    FileError* result = FileLayer_Begin();
    if (File_MakeDir(path) != 0) {
        return &fl_error;  // no message of its own: the record keeps the text it had
    }
    return result;
}
