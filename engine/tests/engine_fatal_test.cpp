// The engine's fatal stop, its checked arrays and its error file.
#include "engine/engine_fatal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/data_folder.h"
#include "engine/engine_array.h"
#include "engine/tests/engine_test_support.h"

namespace {

TEST(EngineFatal, ThrowsItsTagAndPlace) {
    try {
        // Must throw: FAIL on the next line is reached only if the call returns.
        EngineFatal("finder.cpp", 42, kEngineTagBadIndex);
        FAIL();
    } catch (const EngineFatalStop& stop) {
        EXPECT_STREQ(stop.Tag(), "Xbadindex");
        EXPECT_STREQ(stop.SourceFile(), "finder.cpp");
        EXPECT_EQ(stop.Line(), 42);
    }
    // Without a tag argument the stop carries the general tag, as EngineFatalExit does.
    EXPECT_ENGINE_STOP(EngineFatal("x", 1), "Xfatal");
    EXPECT_ENGINE_STOP(EngineFatalExit(), "Xfatal");
}

TEST(EngineArray, AccessorsTestEveryIndexAndAppendsTestTheRoom) {
    int32_t storage[3] = {10, 20, 30};
    EngineArray<int32_t> array{storage, 3, 3};
    EXPECT_EQ(array.At(2), 30);  // count - 1 answers the last record
    EXPECT_ENGINE_STOP(array.At(-1), kEngineTagBadIndex);
    EXPECT_ENGINE_STOP(array.At(3), kEngineTagBadIndex);
    // Cut to 32 bits this index would be 0, a valid one, so the test has to be made on the full
    // 64-bit value.
    EXPECT_ENGINE_STOP(array.At(int64_t{1} << 32), kEngineTagBadIndex);
    // All three places are taken, so there is no room to append. Lowering count to 2 below frees
    // the last one, and the appended 99 lands in storage[2].
    EXPECT_ENGINE_STOP(array.AppendSlot(), kEngineTagArrayFull);
    array.count = 2;
    array.AppendSlot() = 99;
    EXPECT_EQ(array.count, 3);
    EXPECT_EQ(storage[2], 99);
}

class ErrorFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and fixture address together give each live fixture a folder of its own.
        folder_ = std::filesystem::temp_directory_path() /
                  ("engine_error_file_" + std::to_string(getpid()) +
                   "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(ErrorFileTest, AppendsAfterTheTextAlreadyThere) {
    const std::filesystem::path file = folder_ / "diagnostics.txt";
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the engine appends to it.
    std::ofstream(file) << "earlier text\n";
    EngineWriteErrorFile(file.c_str());
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "earlier text\nerror number -2147483648\n\n");
}

TEST_F(ErrorFileTest, DoesNothingWhenTheFileCannotBeOpened) {
    // The folder "missing" is never created, so opening the file for writing fails. The call must
    // return quietly and create nothing, as it must for an empty or null path.
    const std::filesystem::path file = folder_ / "missing" / "diagnostics.txt";
    EngineWriteErrorFile(file.c_str());
    EngineWriteErrorFile("");
    EngineWriteErrorFile(nullptr);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The longest path taken has 263 characters, 264 bytes with its closing zero; one character more
// is a fatal stop. A refused path leaves the folder set before it in place, which the last check
// confirms.
TEST(EngineDataFolder, TakesPathsThatFitTheRecordOnly) {
    EXPECT_ENGINE_STOP(EngineSetDataFolder(nullptr), kEngineTagBadArgument);
    const std::string fits(263, 'a');
    EXPECT_TRUE(EngineSetDataFolder(fits.c_str()));
    EXPECT_EQ(std::string(Data_Folder()), fits);
    const std::string tooLong(264, 'b');
    EXPECT_ENGINE_STOP(EngineSetDataFolder(tooLong.c_str()), kEngineTagBadArgument);
    EXPECT_EQ(std::string(Data_Folder()), fits);
}

}  // namespace
