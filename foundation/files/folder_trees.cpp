// Removing and copying whole folder trees, and the clean-up of page folders. The walk goes through
// descriptors of the folders it has opened (openat, unlinkat) and never through a symbolic link: a link
// found in a tree is removed or copied as a link, so a tree can never reach outside itself.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/files/paths.h"
#include "foundation/text/wide_adapters.h"

namespace {

constexpr size_t kDeleteFolderMinimum = 12;  // units; shorter paths are too near the root to remove
constexpr size_t kDeleteContentsMinimum = 20;
constexpr int kPageFolderLimit = 0xFFFF;  // page folder numbers 0 to 0xFFFE
constexpr int kDataFilesPerFolder = 32;
// Each level of the walk holds one descriptor; deeper trees are left as they are.
constexpr int kMaxDepth = 256;
constexpr size_t kCopyBlock = 65536;

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// The trailing "/" would make the system follow a final symbolic link.
std::string FileSystemPath(const char16_t* path) {
    std::string converted = Path_ToFileSystem(path);
    while (converted.size() > 1 && converted.back() == '/') {
        converted.pop_back();
    }
    return converted;
}

// The names of a folder, read completely before anything in it changes.
std::vector<std::string> FolderNames(int folderFd) {
    std::vector<std::string> names;
    int fd = dup(folderFd);
    if (fd < 0) {
        return names;
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return names;
    }
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

bool IsRealFolder(int parentFd, const char* name) {
    struct stat info;
    return fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

void RemoveEntry(int parentFd, const std::string& name, bool keepHidden, int depth);

void RemoveContents(int folderFd, bool keepHidden, int depth) {
    for (const std::string& name : FolderNames(folderFd)) {
        if (keepHidden && name[0] == '.') {
            continue;
        }
        RemoveEntry(folderFd, name, keepHidden, depth);
    }
}

// Entries that cannot be removed are left in place and the walk goes on.
void RemoveEntry(int parentFd, const std::string& name, bool keepHidden, int depth) {
    if (!IsRealFolder(parentFd, name.c_str())) {
        unlinkat(parentFd, name.c_str(), 0);
        return;
    }
    if (depth >= kMaxDepth) {
        return;
    }
    {
        Descriptor folder(openat(parentFd, name.c_str(), kOpenFolder));
        if (!folder.ok()) {
            return;
        }
        RemoveContents(folder.get(), keepHidden, depth + 1);
    }
    unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

bool TooShortToRemove(const char16_t* path, size_t minimum) {
    return path == nullptr || path[0] == 0 || path[0] == u'*' || u16len(path) < minimum;
}

// Removes whatever stands at name in the destination unless it is a real folder.
void ClearForFolder(int parentFd, const char* name) {
    if (!IsRealFolder(parentFd, name)) {
        unlinkat(parentFd, name, 0);
    }
}

// Removes whatever stands at name in the destination, a whole tree included.
void ClearForFile(int parentFd, const char* name) {
    if (IsRealFolder(parentFd, name)) {
        RemoveEntry(parentFd, name, false, 0);
    } else {
        unlinkat(parentFd, name, 0);
    }
}

bool CopyFileData(int from, int to) {
    std::vector<char> block(kCopyBlock);
    for (;;) {
        ssize_t n = read(from, block.data(), block.size());
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        for (ssize_t written = 0; written < n;) {
            ssize_t w = write(to, block.data() + written, static_cast<size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            written += w;
        }
    }
}

// The copy is written beside its final name and renamed over it when complete, so an entry that was
// there already is only replaced by a whole copy.
bool CopyRegularFile(int sourceFd, int destinationFd, const std::string& name, mode_t mode) {
    Descriptor from(openat(sourceFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (!from.ok() || fstat(from.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    std::string partial = "." + name + ".partial";
    unlinkat(destinationFd, partial.c_str(), 0);
    int to = openat(destinationFd, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    (mode & 0777) | 0600);
    if (to < 0) {
        return false;
    }
    bool copied = CopyFileData(from.get(), to);
    copied = close(to) == 0 && copied;
    if (copied) {
        if (IsRealFolder(destinationFd, name.c_str())) {
            RemoveEntry(destinationFd, name, false, 0);
        }
        copied = renameat(destinationFd, partial.c_str(), destinationFd, name.c_str()) == 0;
    }
    if (!copied) {
        unlinkat(destinationFd, partial.c_str(), 0);
    }
    return copied;
}

bool CopyLink(int sourceFd, int destinationFd, const char* name) {
    std::string target(4096, '\0');
    ssize_t n = readlinkat(sourceFd, name, target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) {
        return false;
    }
    target.resize(static_cast<size_t>(n));
    ClearForFile(destinationFd, name);
    return symlinkat(target.c_str(), destinationFd, name) == 0;
}

bool CopyContents(int sourceFd, int destinationFd, int depth);

bool CopyEntry(int sourceFd, int destinationFd, const std::string& name, int depth) {
    struct stat info;
    if (fstatat(sourceFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        return CopyLink(sourceFd, destinationFd, name.c_str());
    }
    if (S_ISREG(info.st_mode)) {
        return CopyRegularFile(sourceFd, destinationFd, name, info.st_mode);
    }
    if (!S_ISDIR(info.st_mode) || depth >= kMaxDepth) {
        return false;  // devices, pipes and sockets are not copied
    }
    // A folder of the same name takes the copied entries in: nothing already in it is lost.
    ClearForFolder(destinationFd, name.c_str());
    if (mkdirat(destinationFd, name.c_str(), (info.st_mode & 0777) | 0700) != 0 && errno != EEXIST) {
        return false;
    }
    Descriptor from(openat(sourceFd, name.c_str(), kOpenFolder));
    Descriptor to(openat(destinationFd, name.c_str(), kOpenFolder));
    if (!from.ok() || !to.ok()) {
        return false;
    }
    return CopyContents(from.get(), to.get(), depth + 1);
}

bool CopyContents(int sourceFd, int destinationFd, int depth) {
    bool all = true;
    for (const std::string& name : FolderNames(sourceFd)) {
        if (!CopyEntry(sourceFd, destinationFd, name, depth)) {
            all = false;
        }
    }
    return all;
}

// The data files of a page folder: 32 page numbers from first on share it.
void DeleteDataFiles(int folderFd, int first) {
    for (int i = first; i < first + kDataFilesPerFolder; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Data%04x", i);
        unlinkat(folderFd, name, 0);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The page folder number of a name that is prefix + four lower-case hexadecimal digits (0 to 0xFFFE, as
// the page folder names are written); -1 for any other name.
int PageFolderNumber(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    int number = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const int digit = HexDigit(name[i]);
        if (digit < 0) {
            return -1;
        }
        number = number * 16 + digit;
    }
    return number < kPageFolderLimit ? number : -1;
}

}  // namespace

int File_DeleteFolder(const char16_t* path) {
    if (TooShortToRemove(path, kDeleteFolderMinimum)) {
        return 0;
    }
    std::string target = FileSystemPath(path);
    size_t slash = target.rfind('/');
    std::string parent = slash == 0 ? std::string("/") : target.substr(0, slash);
    std::string name = target.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return 0;
    }
    Descriptor parentFd(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.ok()) {
        RemoveEntry(parentFd.get(), name, false, 0);
    }
    return 0;
}

int File_DeleteFolderContents(const char16_t* path) {
    if (TooShortToRemove(path, kDeleteContentsMinimum)) {
        return 0;
    }
    Descriptor folder(open(FileSystemPath(path).c_str(), kOpenFolder));
    if (folder.ok()) {
        RemoveContents(folder.get(), true, 0);
    }
    return 0;
}

bool File_CopyFolder(const char16_t* source, const char16_t* destination) {
    if (source == nullptr || destination == nullptr) {
        return false;
    }
    Descriptor from(open(FileSystemPath(source).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Descriptor to(open(FileSystemPath(destination).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!from.ok() || !to.ok()) {
        return false;
    }
    return CopyContents(from.get(), to.get(), 0);
}

int PageFolders_Delete(const char16_t* base) {
    if (base == nullptr || base[0] == 0) {
        return 0;
    }
    // The folder that holds the page folders is listed once; only the names that are base + four digits
    // are page folders. Trying every possible number would cost tens of thousands of failed opens a run.
    const std::string full = Path_ToFileSystem(base);
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos) {
        return 0;
    }
    const std::string parent = slash == 0 ? std::string("/") : full.substr(0, slash);
    const std::string prefix = full.substr(slash + 1);
    Descriptor parentFd(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.ok()) {
        return 0;
    }
    for (const std::string& name : FolderNames(parentFd.get())) {
        const int number = PageFolderNumber(name, prefix);
        if (number < 0) {
            continue;
        }
        {
            Descriptor folder(openat(parentFd.get(), name.c_str(), kOpenFolder));
            if (!folder.ok()) {
                continue;  // not a folder, or a link to one elsewhere
            }
            DeleteDataFiles(folder.get(), number * kDataFilesPerFolder);
        }
        unlinkat(parentFd.get(), name.c_str(), AT_REMOVEDIR);  // stays when other files are left in it
    }
    return 0;
}

void PageFolder_DeleteDataFiles(const char16_t* folder) {
    if (folder == nullptr || folder[0] == 0) {
        return;
    }
    Descriptor fd(open(FileSystemPath(folder).c_str(), kOpenFolder));
    if (fd.ok()) {
        DeleteDataFiles(fd.get(), 0);
    }
}
