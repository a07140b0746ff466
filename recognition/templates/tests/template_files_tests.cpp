// The template and notation data files: small files made here load into their stores; damaged ones
// (truncated, counts beyond the file, unknown or repeated shapes, too many rule groups, entries, records,
// offsets and run lists that leave their blocks) are refused whole with a word to the user; the notation
// data writes back the bytes it read; and the two text helpers of the template tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/template_files.h"
#include "recognition/tests/prep_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Appends the low 16 bits, low byte first, and drops anything above them, so callers must pass
// values below 65,536 or split them first, as Put32 does.
void Put16(Bytes* b, uint32_t v) {
    b->push_back(uint8_t(v));
    b->push_back(uint8_t(v >> 8));
}
// The low half goes first, which with Put16 gives a little-endian word: 77 becomes 4D 00 00 00.
void Put32(Bytes* b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Two blocks (two 8 x 8 records, and an empty 8 x 16 block), the kind tables, one left rule group and no
// right ones.
Bytes TemplateFile(int groups = 1) {
    // Byte 0 is the number of blocks; each block then has its two shape bytes and a 16-bit record
    // count. The first head takes bytes 1 to 4 and its 80 record bytes 5 to 84, so the second head
    // begins at 85. The damage test edits these positions by number, so they must move together.
    Bytes b = {2, 8, 8, 2, 0};
    for (int i = 0; i < 2 * 40; ++i) {
        b.push_back(uint8_t(i));
    }
    b.insert(b.end(), {8, 16, 0, 0});
    for (int k = 0; k < 256; ++k) {
        b.push_back(uint8_t(k));
    }
    for (int k = 0; k < 256; ++k) {
        b.push_back(k % 3 == 0 ? 1 : 0);
    }
    b.push_back(uint8_t(groups));
    // Each group is 32 entries of 3 bytes, valued 1 to 96 in order, so entry 31's last byte reads
    // 31 * 3 + 2 + 1 = 96.
    for (int g = 0; g < groups; ++g) {
        for (int e = 0; e < 32 * 3; ++e) {
            b.push_back(uint8_t(e + 1));
        }
    }
    b.push_back(0);
    return b;
}

// One entry: thresholds, a band, block data and the end record naming one stored profile.
Bytes NotationFile() {
    uint8_t cells[64] = {};
    for (int i = 0; i < 64; ++i) {
        cells[i] = uint8_t(i % 16);
    }
    // The buffer starts at the largest size a profile can take, because the build returns the real
    // length only after writing; the resize then cuts it to that length.
    Bytes profile(size_t(RunProfile_MaxBytes(8, 8)));
    profile.resize(size_t(RunProfile_Build(cells, 8, 8, -1, profile.data())));
    Bytes entry = {0, 0, 255, 42};
    // Every record starts with its type and its length, and the length counts those two bytes.
    // After the four head bytes the records therefore lie at entry offsets 4, 10 and 18, which the
    // damage test relies on.
    entry.insert(entry.end(), {10, 6, 0x10, 0x00, 0x20, 0x00});
    entry.insert(entry.end(), {4, 8, 42, 1, 9, 0, 4, 7});
    entry.insert(entry.end(), {3, 4, 0, 0x30});
    entry.insert(entry.end(), {0, 0, 0, 0});
    // The end record closes with the number of profiles and one offset for each, counted from the
    // start of the store; 0 names the profile at its very beginning.
    Put32(&entry, 1);
    Put32(&entry, 0);
    // The length can be filled in only once the entry is complete: 4 + 6 + 8 + 4 + 12 = 34. It is
    // a single byte, so an entry built here must stay within 255 bytes.
    entry[0] = uint8_t(entry.size());
    Bytes b;
    Put32(&b, 1);
    Put32(&b, uint32_t(entry.size()));
    b.insert(b.end(), entry.begin(), entry.end());
    Put32(&b, 77);
    Put32(&b, uint32_t(profile.size()));
    b.insert(b.end(), profile.begin(), profile.end());
    for (int i = 0; i < 256; ++i) {
        Put32(&b, uint32_t(i * 3));
    }
    return b;
}

// Where each part of the notation file begins.
constexpr size_t kEntryStart = 8;

// Gives each test its own resources folder and empty stores. The stores and the failure flag are
// globals, so they are reset both before and after a test; otherwise one test's data could satisfy
// or spoil the next one's checks.
class TemplateFilesTest : public prep_test::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        folder_ = Home() + "/Resources";
        fs::create_directories(folder_);
        Roots_SetResources(folder_);
        TemplateFiles_Free();
        TemplateFilesFailed = false;
    }
    void TearDown() override {
        TemplateFiles_Free();
        TemplateFilesFailed = false;
        PrepTest::TearDown();
    }
    // Truncates, so a shorter damaged file leaves no tail of the one written before it.
    void Write(const char* name, const Bytes& bytes) {
        std::ofstream out(folder_ + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes Read(const char* name) {
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Samples one field from each part that the good files make non-zero, such as kindValue[5],
    // which they set to 5. A load that stopped halfway and kept what it had read would show up
    // here.
    static bool StoreEmpty() {
        for (const TemplateBlock& block : TemplateStore.blocks) {
            if (block.records != nullptr || block.count != 0) {
                return false;
            }
        }
        return TemplateStore.kindValue[5] == 0 && TemplateStore.leftRules.groupCount == 0 &&
               NotationData.database == nullptr && NotationData.entryCount == 0;
    }
    std::string folder_;
};

TEST_F(TemplateFilesTest, WithoutTheTemplateFileNothingIsLoaded) {
    // This file is valid, so loading it would set the database pointer and make StoreEmpty false.
    Write("Notation", NotationFile());  // looked for only beside the template file
    Templates_LoadIfPresent();
    EXPECT_TRUE(StoreEmpty());
    EXPECT_TRUE(AlertKeys().empty());
    EXPECT_FALSE(TemplateFilesFailed);
}

TEST_F(TemplateFilesTest, BothFilesLoadAndTheNotationDataWritesBackItsBytes) {
    Write("Xxxdata", TemplateFile());
    const Bytes notation = NotationFile();
    Write("Notation", notation);
    Templates_LoadIfPresent();
    EXPECT_TRUE(AlertKeys().empty());
    const TemplateBlock* small = TemplateStore_Block(8, 8);
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->count, 2);
    // The last byte of the second 40-byte record, which shows that both records arrived in full.
    EXPECT_EQ(small->records[79], 79);
    EXPECT_EQ(TemplateStore_Block(8, 16)->count, 0);
    EXPECT_EQ(TemplateStore_Block(8, 16)->records, nullptr);
    EXPECT_EQ(TemplateStore_Block(7, 7), nullptr);
    EXPECT_EQ(TemplateStore.kindValue[200], 200);
    EXPECT_TRUE(TemplateStore.kindFlag[3]);
    EXPECT_FALSE(TemplateStore.kindFlag[4]);
    EXPECT_EQ(TemplateStore.leftRules.groupCount, 1);
    EXPECT_EQ(TemplateStore.leftRules.entries[0][31][2], 96);
    EXPECT_EQ(TemplateStore.rightRules.groupCount, 0);
    EXPECT_EQ(NotationData.entryCount, 1u);
    EXPECT_EQ(NotationData.reserve, 77u);
    EXPECT_EQ(NotationData.levels[1], 3);
    EXPECT_EQ(NotationData.database[2], 255);

    // With the old file gone, the comparison below can succeed only on bytes that the save wrote.
    fs::remove(folder_ + "/Notation");
    ASSERT_TRUE(NotationData_Save());
    EXPECT_EQ(Read("Notation"), notation);
}

TEST_F(TemplateFilesTest, DamagedTemplateFilesAreRefusedWhole) {
    const Bytes good = TemplateFile();
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // The cuts fall before the block count, inside the first block's head, inside its records,
    // inside the kind flags, and just before the closing count of right groups.
    for (size_t cut : {size_t(0), size_t(3), size_t(60), good.size() - 300, good.size() - 1}) {
        cases.push_back({"cut short", Bytes(good.begin(), good.begin() + long(cut))});
    }
    Bytes b = good;
    b[3] = 3;  // one record more than the file holds
    cases.push_back({"a count beyond the file", b});
    b = good;
    b[1] = 7;
    b[2] = 7;
    cases.push_back({"a shape the store does not keep", b});
    b = good;
    // The second block's head now repeats 8 x 8 while its record count stays 0, so a repeated
    // shape is refused even when it brings no records.
    b[85] = 8;
    b[86] = 8;
    cases.push_back({"a shape given twice", b});
    // The file really holds all 129 groups, so the refusal comes from the limit and not from
    // missing bytes.
    cases.push_back({"129 rule groups", TemplateFile(129)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared for each case, so the check below demands exactly one alert from this
        // file alone.
        Headless().ClearLog();
        Write("Xxxdata", c.bytes);
        Templates_LoadIfPresent();
        EXPECT_TRUE(StoreEmpty());
        EXPECT_EQ(AlertKeys(), std::vector<std::string>{kErrBadDataFile});
        EXPECT_FALSE(TemplateFilesFailed);
    }
    // 128 groups are room enough.
    Headless().ClearLog();
    Write("Xxxdata", TemplateFile(128));
    SymbolTemplates_Load();
    EXPECT_EQ(TemplateStore.leftRules.groupCount, 128);
    EXPECT_TRUE(AlertKeys().empty());
}

TEST_F(TemplateFilesTest, DamagedNotationFilesAreRefusedWhole) {
    const Bytes good = NotationFile();
    // Taken from the good file before any edit. With a length of 34 the end record starts at 8 +
    // 34 - 12 = 30, and the store at 8 + 34 + 8 = 50, past the reserve word and the store's size.
    const size_t entryLength = good[kEntryStart];
    const size_t end = kEntryStart + entryLength - 12;  // the end record
    const size_t store = kEntryStart + entryLength + 8;
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, uint8_t>> edits;
    };
    // Each edit changes a length, count, type or offset and leaves the bytes around it alone. The
    // end record turned into type 9 keeps a correct length of 12, so a walk over the records still
    // lands on the entry's end without having met an end record. Two offsets would need 8 bytes
    // where 4 remain. A run list takes 4 bytes plus 4 for each run, so 8 is one run and 6 is
    // impossible.
    const Case kCases[] = {
        {"an entry shorter than its head", {{kEntryStart, 3}}},
        {"an entry longer than the database", {{kEntryStart, uint8_t(entryLength + 1)}}},
        {"a record shorter than two bytes", {{kEntryStart + 4 + 1, 1}}},
        {"a band record too short for its fields", {{kEntryStart + 10 + 1, 5}}},
        {"a record past its entry", {{kEntryStart + 18 + 1, 40}}},
        {"no end record", {{end, 9}, {end + 1, 12}}},
        {"more offsets than the entry holds", {{end + 4, 2}}},
        {"an offset past the store", {{end + 8, 200}}},
        {"a profile longer than the store", {{store, 255}}},
        {"a run list past its profile", {{store + 8, 250}}},
        {"a run list of a length no runs make", {{store + 8, 6}}},
        {"two entries where the database holds one", {{0, 2}}},
        {"a database larger than the file", {{4, 255}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        for (const auto& [at, value] : c.edits) {
            ASSERT_LT(at, b.size());
            b[at] = value;
        }
        Headless().ClearLog();
        Write("Notation", b);
        NotationData_Load();
        EXPECT_EQ(NotationData.database, nullptr);
        EXPECT_EQ(NotationData.entryCount, 0u);
        EXPECT_EQ(AlertKeys(), std::vector<std::string>{kErrBadDataFile});
    }
    // One byte short, in the last word of the level table, is enough to refuse the entries already
    // read.
    Write("Notation", Bytes(good.begin(), good.end() - 1));
    NotationData_Load();
    EXPECT_EQ(NotationData.database, nullptr);
}

TEST(TemplateText, TokensAndKeyValues) {
    char token[8];
    const char* text = "  alpha\tbe  verylongtoken";
    int32_t at = Text_NextToken(token, 8, text, 0);
    EXPECT_STREQ(token, "alpha");
    at = Text_NextToken(token, 8, text, at);
    EXPECT_STREQ(token, "be");
    at = Text_NextToken(token, 8, text, at);
    // Seven characters and the terminator fill the buffer. The rest of the word is passed over,
    // not returned as a token of its own, so the next call finds the end and answers -1 with an
    // empty token.
    EXPECT_STREQ(token, "verylon");  // cut to the buffer
    EXPECT_EQ(Text_NextToken(token, 8, text, at), -1);
    EXPECT_STREQ(token, "");

    struct Case {
        const char* text;
        int values;
        const char* key;
        const char* value;
        const char* second;
    };
    const Case kCases[] = {
        {"size", 0, "size", "", ""},           {"size next", 0, "size", "", ""},
        {"size:12 next", 1, "size", "12", ""}, {"range:3-9", 2, "range", "3", "9"},
        {"ratio:4/5 x", 2, "ratio", "4", "5"},
    };
    for (const Case& c : kCases) {
        const char* p = c.text;
        // The buffers start uninitialised, so the comparisons with "" hold only if the split
        // writes an empty string for each value it doesn't find.
        char key[16], value[16], second[16];
        EXPECT_EQ(Text_SplitKeyValue(&p, key, value, second, 16), c.values) << c.text;
        EXPECT_STREQ(key, c.key) << c.text;
        EXPECT_STREQ(value, c.value) << c.text;
        EXPECT_STREQ(second, c.second) << c.text;
    }
}

}  // namespace
