// Whole files at once: loading a file into a caller's buffer, copying and comparing files, and making a
// folder. The length of a file is only taken as a size once it is known to fit where it goes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/files/file_layer.h"
#include "foundation/files/paths.h"

namespace {

constexpr int kCompareUnit = 4;  // files are compared as sequences of 32-bit values
constexpr size_t kCopyBlock = 1 << 20;

// Up to n bytes; answers how many were read before the end of the file.
int ReadUpTo(FILE* stream, unsigned char* bytes, int n) {
    return static_cast<int>(std::fread(bytes, 1, static_cast<size_t>(n), stream));
}

// Copies the bytes from..from + n of one descriptor to the same place in the other, through one buffer
// of a fixed size.
bool CopyRange(int from, int to, int64_t offset, int64_t n) {
    static thread_local std::vector<unsigned char> buffer(kCopyBlock);
    while (n > 0) {
        const size_t want = static_cast<size_t>(n < int64_t(kCopyBlock) ? n : int64_t(kCopyBlock));
        const ssize_t got = pread(from, buffer.data(), want, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;  // the file became shorter while it was copied
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                pwrite(to, buffer.data() + done, static_cast<size_t>(got - done), offset + done);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                return false;
            }
            done += put;
        }
        offset += got;
        n -= got;
    }
    return true;
}

// Copies a file of length bytes in pieces, so that the memory it takes stays the same whatever the file's
// size. The holes of a sparse file stay holes in the copy: only the stretches that hold data are read.
bool CopyData(int from, int to, int64_t length) {
    int64_t position = 0;
    while (position < length) {
        off_t data = lseek(from, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                break;  // only a hole is left
            }
            data = position;  // a file system that cannot tell holes: everything is data
        }
        off_t hole = data < length ? lseek(from, data, SEEK_HOLE) : length;
        if (hole < 0 || hole > length) {
            hole = length;
        }
        if (!CopyRange(from, to, data, hole - data)) {
            return false;
        }
        position = hole;
    }
    return ftruncate(to, length) == 0;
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
    struct stat info;
    if (fstat(fileno(in), &info) != 0 || !S_ISREG(info.st_mode)) {
        File_Close(in);
        return File_MakeError("ER_nocopyprop");
    }
    // A file copied onto itself is already its copy; opening it for writing would empty it first.
    struct stat target;
    if (stat(Path_ToFileSystem(destination).c_str(), &target) == 0 && target.st_dev == info.st_dev &&
        target.st_ino == info.st_ino) {
        File_Close(in);
        return FileLayer_Begin();
    }
    bool copied = false;
    if (FILE* out = File_Open(destination, kFileWrite, true, 0)) {
        const bool written = CopyData(fileno(in), fileno(out), static_cast<int64_t>(info.st_size));
        copied = File_Close(out) == nullptr && written;
    }
    File_Close(in);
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
