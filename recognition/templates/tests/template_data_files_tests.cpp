// The committed data files "Xxxdata", "Notation" and "TextChrs": the generator in tools/templates/ makes
// them again byte for byte, they load whole, and their records score themselves as the stages expect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "recognition/characters/char_templates.h"
#include "recognition/templates/recognition_data.h"
#include "recognition/templates/template_files.h"
#include "recognition/templates/template_matching.h"
#include "recognition/tests/prep_test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(TemplateDataGenerator, MakesTheCommittedFilesByteForByte) {
    const fs::path tool = fs::path(TESSARELLE_BIN_DIR) / "make_template_data";
    if (!fs::exists(tool)) {
        GTEST_SKIP() << "the generator is not built";
    }
    prep_test::TempFolder out;
    const fs::path source = TESSARELLE_SOURCE_DIR;
    const std::string text = out.path() + "/text_chars.txt";
    const std::string command = tool.string() + " '" + out.path() + "' '" + text + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"Xxxdata", "Notation", "TextChrs"}) {
        SCOPED_TRACE(name);
        const Bytes made = ReadFile(fs::path(out.path()) / name);
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == ReadFile(source / "resources" / name));
    }
    // The character templates' text form, committed beside the generator for reading.
    EXPECT_TRUE(ReadFile(text) == ReadFile(source / "tools/templates/text_chars.txt"));
}

class CommittedDataTest : public prep_test::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        TemplateFiles_Free();
        TemplateFilesFailed = false;
    }
    void TearDown() override {
        TemplateFiles_Free();
        PrepTest::TearDown();
    }
};

TEST_F(CommittedDataTest, LoadWholeAndEachGroupScoresItselfPerfectly) {
    Templates_LoadIfPresent();
    EXPECT_FALSE(TemplateFilesFailed);
    EXPECT_TRUE(AlertKeys().empty());
    const TemplateBlock* big = TemplateStore_Block(8, 16);
    const TemplateBlock* small = TemplateStore_Block(8, 8);
    ASSERT_TRUE(big != nullptr && small != nullptr);
    ASSERT_GT(big->count, 8);
    ASSERT_GT(small->count, 48);
    EXPECT_EQ(big->count % 8, 0);
    EXPECT_EQ(int8_t(big->records[0]), -1);  // the group the sweep never visits
    for (int i = 8; i < big->count; i += 8) {
        const uint8_t* r = big->records + i * 72;
        EXPECT_EQ(Template_BestMatch72(r + 6, r, big->count - i, 101, 0), 100) << "group " << i / 8;
    }
    for (int i = 0; i < small->count; i += 8) {
        const uint8_t* r = small->records + i * 40;
        EXPECT_EQ(Template_Score40(r + 6, r + 6), 104) << "group " << i / 8;
    }
    // The note accidentals start at the seventh group, the key signature's flats and sharps before it.
    EXPECT_EQ(small->records[0], 16);
    EXPECT_EQ(small->records[6 * 8 * 40], 128);
    ASSERT_GT(NotationData.entryCount, 0u);
    EXPECT_GT(NotationData.levels[1], 0);
    EXPECT_LE(NotationData.levels[1], 100);
    // The first entry is the black head; its own first profile is within its low threshold.
    ASSERT_NE(MusicBlock_Find(0), nullptr);
    RunWorkList a, b;
    uint8_t grade = 0;
    const uint8_t* entry = NotationData.database;
    const uint32_t firstProfile = uint32_t(entry[entry[0] - 12]) | uint32_t(entry[entry[0] - 11]) << 8;
    EXPECT_GE(MusicBlock_Confidence(0, NotationData.store + firstProfile, &grade, &a, &b), 90);
    EXPECT_EQ(grade, 2);
}

}  // namespace

namespace {

TEST_F(CommittedDataTest, TheStartUpLoadFillsEveryStoreAndTheShutDownEmptiesThem) {
    EXPECT_TRUE(RecognitionData_Load());
    EXPECT_NE(TemplateStore_Block(8, 16)->records, nullptr);
    EXPECT_NE(NotationData.database, nullptr);
    EXPECT_GT(CharTemplateTable.count, 0);
    RecognitionData_Free();
    EXPECT_EQ(TemplateStore_Block(8, 16)->records, nullptr);
    EXPECT_EQ(NotationData.database, nullptr);
    EXPECT_EQ(CharTemplateTable.count, 0);
}

TEST_F(CommittedDataTest, WithoutTheFilesTheStartUpGoesOnWithEmptyStores) {
    prep_test::TempFolder empty;
    Roots_SetResources(empty.path());
    EXPECT_TRUE(RecognitionData_Load());
    EXPECT_EQ(TemplateStore_Block(8, 16)->records, nullptr);
    EXPECT_EQ(CharTemplateTable.count, 0);
}

}  // namespace
