// The engine data folder: joining paths at the record's limit, the path copy, the little-endian reader
// and the token readers.
#include "engine/data_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Exercises the path builders, the file helpers and the token readers by exact results at their
// limits. The stream tests get their input from a temporary file filled here and rewound, so
// reading starts at the first byte; each test closes its own stream. The data folder is state the
// whole process shares, so the test that sets it also clears it.
FILE* StreamOf(const std::string& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

TEST(DatapathJoin, JoinsWithinTheRecordAndGivesTheEmptyPathBeyondIt) {
    EXPECT_STREQ(Datapath_Join(Datapath_Of("/a/b"), "c").c_str(), "/a/b/c");
    EXPECT_TRUE(Datapath_Join(Datapath_Of("/a/b"), nullptr).empty());
    const std::string p260(260, 'p');
    EXPECT_TRUE(Datapath_Join(Datapath_Of(p260.c_str()), "cd").empty());  // 260 + 2 + "/" + NUL = 264
    // The join accepts 259 + 1 + 2 = 262 characters and refuses 263, one fewer than Efile_DupPath
    // will copy.
    const std::string p259(259, 'p');
    const EnginePath joined = Datapath_Join(Datapath_Of(p259.c_str()), "cd");
    EXPECT_EQ(std::string(joined.c_str()).size(), 262u);
    EXPECT_EQ(std::string(joined.c_str()), p259 + "/cd");
}

TEST(DatapathBuilders, NameTheFilesUnderTheDataFolder) {
    Data_SetFolder("/res/Velnor");
    EXPECT_STREQ(Datapath_SymbolRefs(1), "/res/Velnor/Learned/fssOLD");
    EXPECT_STREQ(Datapath_SymbolRefs(0), "/res/Velnor/Learned/fssSTD");
    EXPECT_STREQ(Datapath_HeadRefs(1), "/res/Velnor/Learned/nhOLD");
    EXPECT_STREQ(Datapath_TextRefs(), "/res/Velnor/Learned/Text");
    EXPECT_STREQ(Datapath_LangData("French"), "/res/Velnor/Langs/French/langdata.txt");
    EXPECT_STREQ(Datapath_SyllableGrams("Dutch"), "/res/Velnor/Langs/Dutch/sylngram.bin");
    EXPECT_STREQ(Datapath_UserDict(), "/res/Velnor/User/dict.txt");
    EXPECT_STREQ(Datapath_ScrapOutput(), "/res/Velnor/Scrap/OMRout.mro");
    // An overlong folder gives a path no file matches: a separator and the last name.
    const std::string longFolder(262, 'f');
    // Adding "/User" to 262 characters already needs 267, past what a join accepts, so nothing of
    // the folder or of "User" is left in the result.
    Data_SetFolder(longFolder.c_str());
    EXPECT_STREQ(Datapath_UserDict(), "/dict.txt");
    Data_SetFolder("");
}

TEST(EfileDupPath, CopiesPathsOfAtMost263Characters) {
    const std::string fits(263, 'a'), over(264, 'a');
    char* copy = Efile_DupPath(fits.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy), fits);
    // The copy belongs to the caller and goes back through Efile_FreePath.
    Efile_FreePath(copy);
    EXPECT_EQ(Efile_DupPath(over.c_str()), nullptr);
    EXPECT_EQ(Efile_DupPath(nullptr), nullptr);
}

// A short read gives a number, not an error, so a caller cannot tell a cut file from the value
// alone.
TEST(EfileReadInt32LE, CombinesBytesInFileOrderAndCountsTheEndAsMinusOne) {
    FILE* f = StreamOf(std::string("\x01\x02\x03\x04\x05", 5));
    // 1 + 2 x 256 + 3 x 65536 + 4 x 16777216: the first byte is the lowest.
    EXPECT_EQ(Efile_ReadInt32LE(f), 67305985);
    // One byte left: the three missing ones count -1 each.
    EXPECT_EQ(Efile_ReadInt32LE(f), 5 - 256 - 65536 - 16777216);
    std::fclose(f);
}

// The cut is made in the caller's own buffer, which must be writable. Null means success; a path
// with no separator gives a tag instead.
TEST(EfileStripName, CutsAtTheLastSeparator) {
    char path[] = "/a/b/c";
    EXPECT_EQ(Efile_StripName(path), nullptr);
    EXPECT_STREQ(path, "/a/b");
    char bare[] = "name";
    EXPECT_STREQ(Efile_StripName(bare), "Xgfpinit");
    EXPECT_EQ(Efile_Remove(nullptr), 1);
    EXPECT_EQ(Efile_Open(nullptr, "r"), nullptr);
}

TEST(TokenReadWord, SkipsSeparatorsAndLeavesTheStopperOnTheStream) {
    FILE* f = StreamOf("  alpha\tbeta\n");
    char word[32];
    EXPECT_EQ(Token_ReadWord(f, word, 32), 5);
    EXPECT_STREQ(word, "alpha");
    // Reading the tab proves it was left there; it is put back so that the next call meets the
    // stream unchanged.
    EXPECT_EQ(std::fgetc(f), '\t');
    std::ungetc('\t', f);
    EXPECT_EQ(Token_ReadWord(f, word, 32), 4);
    EXPECT_STREQ(word, "beta");
    EXPECT_EQ(Token_ReadWord(f, word, 32), 0);
    EXPECT_STREQ(word, "");
    std::fclose(f);
}

// Four bytes hold three characters and the NUL. The "d" is read before the buffer is found full
// and is not put back, so the next word starts at "e".
TEST(TokenReadWord, LosesTheCharacterReadWhenTheBufferIsFull) {
    FILE* f = StreamOf("abcdefg ");
    char word[4];
    EXPECT_EQ(Token_ReadWord(f, word, 4), 3);
    EXPECT_STREQ(word, "abc");
    EXPECT_EQ(Token_ReadWord(f, word, 4), 3);
    EXPECT_STREQ(word, "efg");
    std::fclose(f);
}

TEST(TokenReadLine, KeepsSpacesInsideTheLine) {
    FILE* f = StreamOf("\n\rtwo words\nnext");
    char line[32];
    EXPECT_EQ(Token_ReadLine(f, line, 32), 9);
    EXPECT_STREQ(line, "two words");
    // The last line has no newline: the end of the stream ends it as well.
    EXPECT_EQ(Token_ReadLine(f, line, 32), 4);
    std::fclose(f);
}

// 0xE9 is 233 as an unsigned byte but -23 as a signed char, below the space; compared signed, it
// would pass for a separator.
TEST(TokenReadWord, HighBytesAreWordCharacters) {
    FILE* f = StreamOf("\xe9t\xe9 x");
    char word[8];
    EXPECT_EQ(Token_ReadWord(f, word, 8), 3);
    std::fclose(f);
}

}  // namespace
