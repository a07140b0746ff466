// The lock on the documents folder. Each process reads "!Index" once and rewrites it after every page, so
// two processes working on one store at once would each write over the other's pages; flock on a file
// of its own serialises them, and is released by the system however the holder ends.
#include "documents/page_store/page_store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/files/paths.h"

namespace {

constexpr const char16_t* kLockName = u"!Index.lock";

struct StoreLockState {
    int fd = -1;
};
StoreLockState g_lock;

}  // namespace

bool PageStore_Lock(void (*waiting)()) {
    if (g_lock.fd >= 0) {
        return true;
    }
    char16_t path[kPathCapacity];
    MakeMusicPagesFileName(path, kLockName);
    const int fd = open(Path_ToFileSystem(path).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK && waiting != nullptr) {
            waiting();
        }
        int taken = -1;
        do {
            taken = flock(fd, LOCK_EX);
        } while (taken != 0 && errno == EINTR);
        if (taken != 0) {
            close(fd);
            return false;
        }
    }
    g_lock.fd = fd;
    return true;
}

void PageStore_Unlock() {
    if (g_lock.fd >= 0) {
        close(g_lock.fd);
        g_lock.fd = -1;
    }
}
