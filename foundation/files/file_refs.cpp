// File references, free space and data forks. A reference is the UTF-8 path itself; turning it into a
// 16-bit path fails rather than cutting it or guessing at a name the 16-bit form cannot hold.
#include "foundation/files/file_refs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "foundation/files/paths.h"

namespace {

// Moves file names between UTF-8 references and 16-bit path buffers, and wraps stat, statvfs and
// raw descriptors. Both reference kinds share one conversion, and failures come back as return
// values with no error record. The only state kept here is the replaceable free-space source,
// which is read without a lock.
constexpr uint32_t kFreeSpaceUnknown = 0x80000000u;
constexpr uint32_t kFreeSpaceMany = 0xFFFFFFFFu;
uint32_t (*g_freeSpaceSource)(const char16_t* path) = nullptr;

int PathFromRef(const FileRef& ref, char16_t* out, int capacity) {
    if (out == nullptr || capacity <= 0) {
        return kRefBadName;
    }
    // A later failure leaves an empty string behind, so no stale path stays in the buffer.
    out[0] = 0;
    if (ref.path.empty()) {
        return kRefFileNotFound;
    }
    std::u16string text;
    // One unit is kept for the terminator: a capacity of 4 takes 3 units and refuses a path of 4.
    if (!Path_FromFileSystem(ref.path, &text) || text.size() > static_cast<size_t>(capacity - 1)) {
        return kRefBadName;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return kRefOk;
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int Path_FromFSSpec(const FSSpec& spec, char16_t* out, int capacity) {
    return PathFromRef(spec, out, capacity);
}

int Path_FromFSRef(const FSRef& ref, char16_t* out, int capacity) {
    return PathFromRef(ref, out, capacity);
}

int Path_ToFSSpec(FSSpec* specOut, const char16_t* path) {
    if (specOut == nullptr || path == nullptr || path[0] == 0) {
        return kRefBadName;
    }
    std::string converted = Path_ToFileSystem(path);
    while (converted.size() > 1 && converted.back() == '/') {
        converted.pop_back();
    }
    if (!Exists(converted)) {
        // For a new "/a/b" the folder tested is "/a"; for "/b" the slash is at 0 and the cut would
        // be empty, so "/" is put in.
        size_t slash = converted.rfind('/');
        std::string folder = slash == 0 ? std::string("/") : converted.substr(0, slash);
        if (!IsFolder(folder)) {
            return kRefFolderNotFound;
        }
    }
    specOut->path = converted;
    return kRefOk;
}

void File_SetFreeSpaceSource(uint32_t (*source)(const char16_t* path)) {
    g_freeSpaceSource = source;
}

uint32_t File_FreeSpace(const char16_t* path) {
    if (g_freeSpaceSource != nullptr) {
        return g_freeSpaceSource(path);
    }
    std::string target;
    if (path == nullptr) {
        char16_t store[kPathCapacity];
        MakeMusicPagesFileName(store, u"");
        target = Path_ToFileSystem(store);
    } else {
        target = Path_ToFileSystem(path);
    }
    struct statvfs volume;
    if (target.empty() || statvfs(target.c_str(), &volume) != 0) {
        return kFreeSpaceUnknown;
    }
    uint64_t blocks = volume.f_bavail;
    uint64_t blockSize = volume.f_frsize;
    // Dividing keeps the test itself from overflowing: with 4096-byte blocks the limit is 1048575,
    // so 1048576 blocks, exactly 4 GiB, answer kFreeSpaceMany.
    if (blockSize != 0 && blocks > kFreeSpaceMany / blockSize) {
        return kFreeSpaceMany;
    }
    return static_cast<uint32_t>(blocks * blockSize);
}

bool File_OpenDataFork(const char* fileSystemPath, FileFork* forkOut) {
    if (forkOut == nullptr) {
        return false;
    }
    *forkOut = -1;
    if (fileSystemPath == nullptr) {
        return false;
    }
    // Without O_CREAT the file has to exist already.
    int fd = open(fileSystemPath, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    *forkOut = fd;
    return true;
}

bool File_SetForkSize(FileFork fork, int64_t size) {
    return fork >= 0 && size >= 0 && ftruncate(fork, static_cast<off_t>(size)) == 0;
}

// The descriptor comes by value, so the caller's variable keeps the old number and must not be
// used again.
bool File_CloseFork(FileFork fork) {
    return fork >= 0 && close(fork) == 0;
}
