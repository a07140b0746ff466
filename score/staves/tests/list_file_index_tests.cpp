// Where the entries of a 0-terminated list begin: an empty word or the end of the bytes ends the list,
// and an entry that runs off the end is dropped with the list ending there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/staves/list_file_index.h"

namespace {

std::vector<char> Bytes(const std::string& s) {
    return std::vector<char>(s.begin(), s.end());
}

TEST(ListFileIndex, WordsUpToAnEmptyWordOrTheEnd) {
    struct Case {
        std::string bytes;
        std::vector<size_t> starts;
    };
    const std::vector<Case> cases = {
        {std::string("ab\0c\0\0zz\0", 9), {0, 3}},  // the empty word ends the list
        {std::string("ab\0cd", 5), {0}},            // a word running off the end is dropped
        {std::string("\0ab\0", 4), {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListFile_Index(Bytes(c.bytes)), c.starts) << c.bytes.size();
    }
}

TEST(ListFileIndex, TailsSkipTheirFieldsAndEndTheList) {
    // Each entry: its word, then one byte of fields; an entry whose fields are missing ends the list.
    const std::vector<char> bytes =
        Bytes(std::string("ab\0x"
                          "cd\0y"
                          "ef\0",
                          11));
    const ListEntryTail oneByte = [&](size_t, size_t after) {
        return after < bytes.size() ? after + 1 : kListFileEnd;
    };
    EXPECT_EQ(ListFile_Index(bytes, oneByte), (std::vector<size_t>{0, 4}));
    // A tail that does not move past the word cannot hold the indexer.
    EXPECT_EQ(ListFile_Index(bytes, [](size_t word, size_t) { return word; }), std::vector<size_t>{});
}

}  // namespace
