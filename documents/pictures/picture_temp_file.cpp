// Files written beside their destination and renamed over it, so that a half-written picture never
// takes the place of a good one.
#include "documents/pictures/picture_temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "foundation/files/paths.h"

namespace {

constexpr int kAttempts = 100;
constexpr mode_t kFileMode = 0666;  // the umask decides, as for any file the program makes

// Shared by every object in the process, so two saves to one destination at once still get
// different names; the process id separates programs.
std::atomic<unsigned> counter{0};

// Digits come out last first and go in at the front: 407 builds 7, 07, 407. The do-while makes 0
// give "0", not an empty string.
std::u16string Digits(unsigned long value) {
    std::u16string text;
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

}  // namespace

PictureTempFile::PictureTempFile(const char16_t* destination) {
    if (destination == nullptr || destination[0] == 0) {
        return;
    }
    for (int attempt = 0; attempt < kAttempts && !created_; ++attempt) {
        path_ = std::u16string(destination) + u".part-" + Digits(static_cast<unsigned long>(getpid())) +
                u"-" + Digits(counter.fetch_add(1));
        fileSystemPath_ = Path_ToFileSystem(path_.c_str());
        if (fileSystemPath_.empty()) {
            return;
        }
        // O_EXCL makes the open fail if the name exists, so a file already there is never
        // truncated or later removed as ours.
        int fd = open(fileSystemPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd >= 0) {
            close(fd);
            // Only a taken name is worth retrying, with the next counter value.
            created_ = true;
        } else if (errno != EEXIST) {
            return;
        }
    }
}

PictureTempFile::~PictureTempFile() {
    if (created_) {
        std::remove(fileSystemPath_.c_str());
    }
}

bool PictureTempFile::Commit(const char16_t* destination) {
    if (!created_) {
        return false;
    }
    std::string target = Path_ToFileSystem(destination);
    if (target.empty() || std::rename(fileSystemPath_.c_str(), target.c_str()) != 0) {
        return false;
    }
    // Ends the destructor's duty to delete; after a failed rename the flag stays set and the part
    // file is removed.
    created_ = false;
    return true;
}
