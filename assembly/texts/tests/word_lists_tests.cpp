// The committed word lists: their format, the loader's view of them, and the generator that makes them
// (where its inputs, the music glossary, the schemas and the FreeDict dictionaries, are installed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "assembly/texts/expression_texts.h"
#include "assembly/texts/text_records.h"
#include "assembly/texts/word_lists.h"
#include "documents/page_store/page_buffer.h"
#include "platform/roots/roots.h"

namespace {

namespace fs = std::filesystem;

const char* const kListNames[] = {"compotext", "lyrictext", "exprtext", "techntext", "tempotext"};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path Committed() {
    return fs::path(TESSARELLE_SOURCE_DIR) / "resources";
}

std::string Generator() {
    return "python3 " + (fs::path(TESSARELLE_SOURCE_DIR) / "tools/wordlists/make_wordlists.py").string();
}

// Words of one or more bytes, none of them a byte that code page 1252 leaves undefined, each ended by a
// 0 byte, and an empty word at the very end.
TEST(CommittedWordLists, AreZeroTerminatedWindowsLatin1WordsEndedByAnEmptyWord) {
    for (const char* name : kListNames) {
        const std::string bytes = ReadAll(Committed() / name);
        ASSERT_GE(bytes.size(), 2u) << name;
        EXPECT_EQ(bytes[bytes.size() - 1], '\0') << name;
        EXPECT_EQ(bytes[bytes.size() - 2], '\0') << name;
        EXPECT_EQ(bytes.find(std::string(2, '\0')), bytes.size() - 2) << name << ": an empty word inside";
        for (unsigned char c : bytes) {
            EXPECT_TRUE(c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) << name;
        }
    }
    Roots_SetResources(Committed().string());
    EXPECT_EQ(TextWordLists_Load(), kTextWordListCount);
    Roots_SetResources("");
    for (int list = 0; list < kTextWordListCount; ++list) {
        EXPECT_GT(TextWordList_Count(list), 2) << kListNames[list];
    }
    TextWordLists_Free();
}

// With the committed lists, the expression reader takes the letter dynamics as printed (upright too when
// they are short enough to pass its style test), the forms of a sudden accent among them ("sf", "sfz",
// "rfz"), which the readings of the playback words leave to the list; a one-letter dynamic still comes from
// those readings.
TEST(CommittedWordLists, TheExpressionReaderTakesTheLetterDynamics) {
    Roots_SetResources(Committed().string());
    ASSERT_EQ(TextWordLists_Load(), kTextWordListCount);
    Roots_SetResources("");
    const int32_t resolution = MainPageBuffer.resolution;
    MainPageBuffer.resolution = 300;
    for (const std::u16string text : {u"sf", u"sfz", u"sffz", u"sfp", u"sfpp", u"fz", u"fp", u"rf", u"rfz",
                                      u"mf", u"ff", u"fff", u"ppp", u"p", u"f"}) {
        for (const bool italic : {false, true}) {
            if (!italic && text.size() > 2) {
                continue;
            }
            const std::u16string read = italic ? std::u16string(1, kStyleItalicOn) + text : text;
            char16_t out[kReadTextUnits] = {};
            EXPECT_TRUE(ReadExpressionText(read.c_str(), 100, 100, 150, 140, out))
                << std::string(text.begin(), text.end()) << (italic ? " in italics" : "");
            EXPECT_EQ(std::u16string(out), text);
        }
    }
    MainPageBuffer.resolution = resolution;
    TextWordLists_Free();
}

// Damaged list files: random bytes, with and without 0 bytes, up to the size limit and past it.
TEST(WordListBytes, DamagedListsIndexOnlyWholeWords) {
    std::mt19937 random(1217);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes(static_cast<size_t>(random() % 200));
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
        }
        TextWordList_Set(kWordListTempo, bytes.data(), static_cast<long>(bytes.size()));
        EXPECT_EQ(TextWordList_Loaded(kWordListTempo), !bytes.empty());
        for (int32_t n = 0; n < TextWordList_Count(kWordListTempo); ++n) {
            ASSERT_NE(TextWordList_Entry(kWordListTempo, n), nullptr);
            ASSERT_NE(TextWordList_Entry16(kWordListTempo, n), nullptr);
            ASSERT_NE(TextWordList_Entry(kWordListTempo, n)[0], 0);
        }
    }
    std::vector<uint8_t> huge(static_cast<size_t>(kMaxWordListBytes) + 1, 'a');
    TextWordList_Set(kWordListTempo, huge.data(), static_cast<long>(huge.size()));
    EXPECT_FALSE(TextWordList_Loaded(kWordListTempo));
    TextWordList_Set(kWordListTempo, nullptr, 10);
    EXPECT_FALSE(TextWordList_Loaded(kWordListTempo));
    TextWordLists_Free();
}

TEST(CommittedWordLists, TheGeneratorGivesTheCommittedFiles) {
    if (std::system((Generator() + " --check").c_str()) != 0) {
        GTEST_SKIP() << "the glossary, the schemas or the FreeDict dictionaries are not installed";
    }
    const fs::path out = fs::temp_directory_path() / ("tessarelle_wordlists_" + std::to_string(::getpid()));
    fs::remove_all(out);
    ASSERT_EQ(std::system((Generator() + " " + out.string()).c_str()), 0);
    for (const char* name : kListNames) {
        EXPECT_EQ(ReadAll(out / name), ReadAll(Committed() / name)) << name;
    }
    fs::remove_all(out);
}

}  // namespace
