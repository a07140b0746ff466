// The start-up's data file loads: whole files taken only within the caller's bounds, and reports made on
// a loading thread kept, in order, until the main task gives them out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/data_files/data_file_load.h"

namespace {

// Copies each char into one UTF-16 unit without decoding, which is right for ASCII only; the paths
// made in these tests are ASCII.
std::u16string Units(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

TEST(DataFileLoad, AFileIsReadWholeOnlyWithinItsBounds) {
    char pattern[] = "/tmp/tessarelle-datafile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    struct Case {
        long size;  // -1: no file
        long least;
        long most;
        DataFileRead answer;
    };
    // Both bounds belong to the range: with 4..100, sizes 4 and 100 are read while 3 and 101 are
    // refused. An empty file counts as read when the least size is 0.
    const Case kCases[] = {
        {-1, 0, 100, DataFileRead::kNotOpened}, {0, 0, 100, DataFileRead::kRead},
        {0, 1, 100, DataFileRead::kWrongSize},  {3, 4, 100, DataFileRead::kWrongSize},
        {4, 4, 100, DataFileRead::kRead},       {100, 4, 100, DataFileRead::kRead},
        {101, 4, 100, DataFileRead::kWrongSize},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.size) + " in " + std::to_string(c.least) + ".." + std::to_string(c.most));
        const std::string path = folder + "/data";
        std::remove(path.c_str());
        std::string written;
        for (long i = 0; i < c.size; ++i) {
            written.push_back(char('a' + i % 26));
        }
        // The unnamed stream is destroyed at the end of its statement, so the file is flushed and
        // closed before it is read back.
        if (c.size >= 0) {
            std::ofstream(path, std::ios::binary) << written;
        }
        // Starts with a byte in it, so a read must replace the old content and a refusal must
        // clear it.
        std::vector<char> bytes = {'x'};
        EXPECT_EQ(DataFile_ReadWhole(Units(path).c_str(), c.least, c.most, &bytes), c.answer);
        if (c.answer == DataFileRead::kRead) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), written);
        } else {
            EXPECT_TRUE(bytes.empty());
        }
        // rmdir takes away an empty folder only, so the last case's file has to be gone by then.
        std::remove(path.c_str());
    }
    rmdir(pattern);
}

TEST(DataFileLoad, ReportsOfALoadingThreadWaitForTheMainTaskInTheirOrder) {
    std::vector<int> given;
    std::thread loading([&given] {
        for (int i = 1; i <= 3; ++i) {
            // Takes i by value, since the report runs after the loop and its thread have ended.
            DataLoad_Report([&given, i] { given.push_back(i); });
        }
    });
    loading.join();
    EXPECT_TRUE(given.empty());
    DataLoad_GiveKeptReports();
    EXPECT_EQ(given, (std::vector<int>{1, 2, 3}));
    // Given once only; on the main task a report goes out at once.
    DataLoad_GiveKeptReports();
    // Had the second call given the kept reports again, the list would hold 1, 2, 3, 1, 2, 3
    // before the 4.
    DataLoad_Report([&given] { given.push_back(4); });
    EXPECT_EQ(given, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
