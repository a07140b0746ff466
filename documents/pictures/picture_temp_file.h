// A new file beside a picture file's destination, written in full and then renamed over it; removed
// again when it is not committed. Shared by the picture writers.
#pragma once

#include <string>

class PictureTempFile {
public:
    // Creates an empty file of a name no other file has, in the destination's folder.
    explicit PictureTempFile(const char16_t* destination);
    ~PictureTempFile();
    PictureTempFile(const PictureTempFile&) = delete;
    PictureTempFile& operator=(const PictureTempFile&) = delete;

    bool Created() const { return created_; }
    const char16_t* Path() const { return path_.c_str(); }
    const std::string& FileSystemPath() const { return fileSystemPath_; }
    // Renames the file over destination; false (and the file removed) when that fails.
    bool Commit(const char16_t* destination);

private:
    std::u16string path_;
    std::string fileSystemPath_;
    bool created_ = false;
};
