// Helpers for the file-layer tests: a temporary folder removed with everything in it, and whole-file
// reads and writes that do not go through the code under test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/files/paths.h"

namespace file_test {

// Converts with the path layer's own routine, so names built here have the form that layer gives
// to file-system names.
inline std::u16string U16(const std::string& utf8) {
    std::u16string text;
    Path_FromFileSystem(utf8, &text);
    return text;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessarelle-files-XXXXXX").string();
        // mkdtemp writes the unique name over the six X's, so it needs a buffer it can change. On
        // failure path_ stays empty and the check below reports it.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
        EXPECT_FALSE(path_.empty());
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string At(const std::string& leaf) const { return path_ + "/" + leaf; }
    std::u16string At16(const std::string& leaf) const { return U16(At(leaf)); }

private:
    std::string path_;
};

// The stream closes on return, so the bytes are written out before the caller goes on.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace file_test
