// Replacing a file through a temporary file beside it, checked write by write and at the close.
#include "documents/page_store/bounded_file.h"

#include "foundation/files/paths.h"
#include "foundation/text/wide_adapters.h"

ReplacingFile::ReplacingFile(const char16_t* path, int cacheSize) {
    u16copy_bounded(path_, kPathCapacity, path);
    u16copy_bounded(temporary_, kPathCapacity, path);
    // A path with no room for the suffix gets no temporary file; the write then fails.
    if (u16cat_bounded(temporary_, kPathCapacity, u".tmp") == u16len(path) + 4) {
        stream_ = File_Open(temporary_, kFileWrite, false, cacheSize);
    }
}

ReplacingFile::~ReplacingFile() {
    if (stream_ != nullptr) {
        Finish(false);
    }
}

bool ReplacingFile::Finish(bool written) {
    if (stream_ == nullptr) {
        return false;
    }
    const bool closed = File_Close(stream_) == nullptr;
    stream_ = nullptr;
    if (written && closed && File_Rename(temporary_, path_) == 0) {
        return true;
    }
    File_Remove(temporary_);
    return false;
}
