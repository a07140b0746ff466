// The character template file: the committed file loads; a saved table reads back as it was; damaged
// files (truncated, a count one too high, more than ten strokes, an aspect without a denominator) are
// refused whole; a count past the table keeps what fits after a word to the user; and the number reader
// of the developer text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "recognition/characters/char_templates.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Exercises the character table's file at byte level, and the number reader on in-memory streams.
// The fixture makes a Resources folder under Home() and empties the global table before and after
// each test. SavedPair() fills that table and writes it through the real save, Write() puts down
// bytes made by hand, and CharTemplates_Load() fills the table that the checks then read.
// UseFolder() has to come before the first save or load, so that both work on the TextChrs file
// that Read() and Write() open.
class CharTemplateFileTest : public prep_test::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        folder_ = Home() + "/Resources";
        fs::create_directories(folder_);
        CharTemplates_Free();
    }
    void TearDown() override {
        CharTemplates_Free();
        PrepTest::TearDown();
    }
    void UseFolder() { Roots_SetResources(folder_); }
    void Write(const Bytes& bytes) {
        std::ofstream out(folder_ + "/TextChrs", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes Read() {
        std::ifstream in(folder_ + "/TextChrs", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // An empty table alone is no proof of refusal, since an absent file leaves one too; the alert
    // must have been raised as well.
    bool Refused() {
        const auto keys = AlertKeys();
        return CharTemplateTable.count == 0 &&
               std::find(keys.begin(), keys.end(), "ER_baddatafile") != keys.end();
    }
    std::string folder_;
};

// Two templates as the file holds them.
Bytes SavedPair() {
    CharTemplateTable.count = 2;
    for (int i = 0; i < 2; ++i) {
        CharTemplate& t = CharTemplateTable.templates[i];
        // Starts from the defaults, so that only the values set below differ, whatever the table
        // held before.
        t = CharTemplate{};
        t.code = uint8_t('3' + i);
        t.classByte = 16;
        t.third = 7;
        t.strokeCount = 2;
        t.priority = 9 - i;
        // Two fractions, 10/32 and 40/32: the narrowest and widest shape.
        t.aspect[0] = 10, t.aspect[1] = 32, t.aspect[2] = 40, t.aspect[3] = 32;
        t.preferred = i == 1;
        CharStroke& s = t.strokes[1];
        s.startZone[1] = 12;
        s.minHeight = 5;
        s.horizontalMode = 3;
        s.verticalMode = 2;
        s.ink = false;
        s.importance = 2;
        s.edges[3].openPreferred[1] = 14;
        s.edges[3].direction = 4;
        s.edges[3].bridging = true;
    }
    EXPECT_TRUE(CharTemplates_Save());
    return {};
}

TEST_F(CharTemplateFileTest, TheCommittedFileLoadsTheDigitsAndTheCross) {
    CharTemplates_Load();
    // The digits and the cross in each of the text faces, face by face.
    const std::string codes = "0123456789x";
    // A count of zero would pass the remainder check and skip both loops.
    ASSERT_GT(CharTemplateTable.count, 0);
    ASSERT_EQ(CharTemplateTable.count % int(codes.size()), 0);
    for (int i = 0; i < CharTemplateTable.count; ++i) {
        EXPECT_EQ(CharTemplateTable.templates[i].code, uint8_t(codes[size_t(i) % codes.size()])) << i;
    }
    for (int i = 0; i < CharTemplateTable.count; ++i) {
        const CharTemplate& t = CharTemplateTable.templates[i];
        EXPECT_GT(t.strokeCount, 0);
        // Compares the fractions aspect[0]/aspect[1] and aspect[2]/aspect[3] by cross-multiplying,
        // with no division: 10/32 and 40/32 would give 320 < 1280.
        EXPECT_LT(t.aspect[0] * t.aspect[3], t.aspect[2] * t.aspect[1]);  // a real range of shapes
    }
    EXPECT_TRUE(AlertKeys().empty());
}

TEST_F(CharTemplateFileTest, ASavedTableReadsBackAsItWas) {
    UseFolder();
    SavedPair();
    const Bytes file = Read();
    ASSERT_EQ(file.size(), size_t(4 + 2 * 780));
    // The count takes 4 bytes and each template 780, so the second template starts at byte 784 and
    // its preferred flag lies at 1560.
    EXPECT_EQ(file[4 + 780 + 0], '4');
    EXPECT_EQ(file[4 + 780 + 776], 1);
    // The second stroke's bits: modes in bits 0-3, colour and importance at 72, the right edge's class.
    const size_t stroke = 4 + 8 + 76;
    // Horizontal mode 3 and vertical mode 2 share one byte: 3 + 8 = 11.
    EXPECT_EQ(file[stroke + 16], 3 | 2 << 2);
    EXPECT_EQ(file[stroke + 72], 0 | 2 << 1);
    EXPECT_EQ(file[stroke + 68], 4 | 8);
    CharTemplates_Free();
    CharTemplates_Load();
    ASSERT_EQ(CharTemplateTable.count, 2);
    const CharTemplate& t = CharTemplateTable.templates[1];
    EXPECT_EQ(t.code, '4');
    EXPECT_EQ(t.third, 7);
    EXPECT_EQ(t.priority, 8);
    EXPECT_TRUE(t.preferred);
    EXPECT_EQ(t.strokes[1].horizontalMode, 3);
    EXPECT_EQ(t.strokes[1].verticalMode, 2);
    EXPECT_FALSE(t.strokes[1].ink);
    EXPECT_EQ(t.strokes[1].importance, 2);
    EXPECT_EQ(t.strokes[1].edges[3].openPreferred[1], 14);
    EXPECT_EQ(t.strokes[1].edges[3].direction, 4);
    EXPECT_TRUE(t.strokes[1].edges[3].bridging);
    // The first stroke kept its default, so ink has to survive both as true and as false.
    EXPECT_TRUE(t.strokes[0].ink);
}

TEST_F(CharTemplateFileTest, DamagedFilesAreRefusedWhole) {
    UseFolder();
    SavedPair();
    const Bytes good = Read();
    struct Case {
        const char* what;
        std::function<void(Bytes*)> spoil;
    };
    // The good file has 1564 bytes; a count of 3 would need 2344. The last two cases spoil one
    // template only, yet the whole table must stay empty.
    const Case cases[] = {
        {"truncated", [](Bytes* b) { b->resize(b->size() - 1); }},
        {"no count", [](Bytes* b) { b->resize(2); }},
        {"a count one too high", [](Bytes* b) { (*b)[0] = 3; }},
        {"eleven strokes", [](Bytes* b) { (*b)[4 + 780 + 769] = 11; }},
        {"an aspect without a denominator", [](Bytes* b) { (*b)[4 + 772 + 3] = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.spoil(&bad);
        Write(bad);
        // Without this, the alert of an earlier case could pass for this one's.
        Headless().ClearLog();
        CharTemplates_Load();
        EXPECT_TRUE(Refused());
    }
}

TEST_F(CharTemplateFileTest, ACountPastTheTableKeepsWhatFitsAndSaysSo) {
    UseFolder();
    // The records end where the table does, so the load must not demand the 250 that the count
    // claims.
    Bytes file(4 + size_t(kCharTemplates) * 780, 0);
    file[0] = 250;
    for (int i = 0; i < kCharTemplates; ++i) {
        file[4 + size_t(i) * 780] = uint8_t('0' + i % 10);
        // Both denominators must be non-zero, or the file would be refused as damaged; the stroke
        // count may stay zero.
        file[4 + size_t(i) * 780 + 773] = 1;
        file[4 + size_t(i) * 780 + 775] = 1;
    }
    Write(file);
    CharTemplates_Load();
    EXPECT_EQ(CharTemplateTable.count, kCharTemplates);
    EXPECT_EQ(Headless().Log().size(), 1u);
}

TEST_F(CharTemplateFileTest, AbsentFileLeavesTheTableEmpty) {
    UseFolder();
    CharTemplates_Load();
    EXPECT_EQ(CharTemplateTable.count, 0);
}

TEST(TextReadNumber, NumbersQuotedCharactersCommentsAndTheEnd) {
    const char text[] = "  12, /a comment 99/ 'x' 300\n7";
    // The length leaves out the terminating zero byte, so the stream ends right after the 7.
    FILE* f = fmemopen(const_cast<char*>(text), sizeof text - 1, "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Text_ReadNumber(f), 12);
    EXPECT_EQ(Text_ReadNumber(f), 'x');
    // Values are cut to a byte: 300 reads as 44.
    EXPECT_EQ(Text_ReadNumber(f), 300 & 0xFF);
    EXPECT_EQ(Text_ReadNumber(f), 7);
    // The end of the text reads as 0, however often it is asked for, so a caller cannot tell it
    // from a written 0.
    EXPECT_EQ(Text_ReadNumber(f), 0);
    EXPECT_EQ(Text_ReadNumber(f), 0);
    std::fclose(f);
    const char open[] = "/ never closed 5";
    f = fmemopen(const_cast<char*>(open), sizeof open - 1, "r");
    // An unclosed comment runs to the end of the text and swallows the 5.
    EXPECT_EQ(Text_ReadNumber(f), 0);
    std::fclose(f);
}

}  // namespace
