// Helpers for the tests of the picture files: a headless toolbox, the real message texts and a temporary
// folder for each test, sprite areas of an exact capacity (so that the sanitizers see any write past
// it), the fixtures and a way to run an outside program on a file.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "documents/pictures/sprite_area.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "platform/roots/roots.h"
#include "platform/strings/string_resources.h"
#include "platform/toolbox/headless_toolbox.h"
#include "shell/scan_settings.h"

extern char** environ;

namespace picture_test {

inline std::u16string U16(const std::string& utf8) {
    std::u16string text;
    Path_FromFileSystem(utf8, &text);
    return text;
}

inline std::string Fixture(const std::string& name) {
    return std::string(TESSARELLE_SOURCE_DIR) + "/documents/tests/data/pictures/" + name;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::u16string TextOf(const char* key) {
    char16_t text[kSpriteErrorUnits + 2];
    Msgs_Lookup(key, text, kSpriteErrorUnits + 1);
    return text;
}

// The error record carries the text of exactly this key.
inline ::testing::AssertionResult HasKey(const sprite_error* error, const char* key) {
    if (error == nullptr) {
        return ::testing::AssertionFailure() << "no error, expected " << key;
    }
    if (std::u16string(error->errmess) != TextOf(key)) {
        return ::testing::AssertionFailure() << "another error than " << key;
    }
    return ::testing::AssertionSuccess();
}

// A block of exactly capacity bytes, its first word set to the capacity, as a caller allocates it.
class AreaBlock {
public:
    explicit AreaBlock(int32_t capacity)
        : bytes_(std::make_unique<uint8_t[]>(static_cast<size_t>(capacity))) {
        std::memset(bytes_.get(), 0xA5, static_cast<size_t>(capacity));
        area()->size = capacity;
    }
    sprite_areainfo* area() { return reinterpret_cast<sprite_areainfo*>(bytes_.get()); }
    uint8_t* pixels() { return Sprite_Pixels(area()); }
    size_t stride() { return (size_t(area()->sprite.width) + 1) * 4; }
    uint8_t* row(int y) { return pixels() + stride() * size_t(y); }

private:
    std::unique_ptr<uint8_t[]> bytes_;
};

// Runs a program found on the PATH with its output (both streams) into a file; answers its exit status,
// or -1 when it could not be started.
inline int RunTool(const std::vector<std::string>& arguments, const std::string& outputPath,
                   std::string* output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (output != nullptr) {
        *output = ReadBytes(outputPath);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Toolbox_Install(std::make_unique<HeadlessToolbox>());
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        StringResources_Reset();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessarelle-pictures-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ScanSettings.resolution = kDefaultScanResolution;
        TiffPageIndex = 0;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        Toolbox_Install(nullptr);
        Roots_SetResources("");
        StringResources_Reset();
        ScanSettings.resolution = kDefaultScanResolution;
        TiffPageIndex = 0;
        PageSpriteArea = nullptr;
    }
    std::string At(const std::string& leaf) const { return folder_ + "/" + leaf; }
    std::u16string At16(const std::string& leaf) const { return U16(At(leaf)); }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace picture_test
