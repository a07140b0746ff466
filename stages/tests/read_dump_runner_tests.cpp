// The real-page tests' reading of read_dump's lines: records land in their group, the marks of a note
// keep their codes and spans (negative ones too), and lines that do not read are passed over. The runs a
// suite's processes share are reused until what they read changes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/read_dump/read_dump_runner.h"

namespace {

TEST(ReadDumpParse, RecordsLandInTheirGroups) {
    const DumpPage page = ReadDump_Parse(
        "note\t0\t1\t2\t3\t4\t5\t6\t7\t-\n"  // before any group: dropped
        "group\t0\t2\n"
        "symbol\t1\t55\t0\t100\t104\t0\n"
        "note\t0\t10\t20\t-4\t5\t1\t0\t90\t162:10-30,32:-3--1\n"
        "note\t1\t40\t50\t2\t5\t0\t0\t90\t-\n"
        "note\t1\t60\t70\t2\t5\t0\t0\t90\t-\n"
        "mark\t1\t2\t20\t7\t6\tp\n"
        "mark\t1\t0\t20\t8\t6\tf\n"
        "text\t7\t6\t0\t1\t2\t3\t4\t5\t0\tp\n"
        "group\t2\t1\n"
        "text\t4097\t13\t0\t1\t2\t3\t4\t5\t0\tla la\n"
        "The page's own line\n");
    ASSERT_EQ(page.size(), 2u);
    const DumpGroup& g = page[0];
    EXPECT_EQ(g.staves, 2);
    ASSERT_EQ(g.symbols.size(), 1u);
    EXPECT_TRUE(ReadDump_IsBarLine(g.symbols[0]));
    ASSERT_EQ(g.notes.size(), 3u);
    EXPECT_EQ(g.notes[0].position, -4);
    ASSERT_EQ(g.notes[0].marks.size(), 2u);
    EXPECT_EQ(g.notes[0].marks[1].left, -3);
    EXPECT_EQ(g.notes[0].marks[1].right, -1);
    EXPECT_TRUE(g.notes[0].Has(162));
    EXPECT_FALSE(g.notes[1].Has(162));
    // The text mark names stave 1's second note; the rest's mark (number 0) is not kept.
    EXPECT_TRUE(g.notes[1].textMarks.empty());
    ASSERT_EQ(g.notes[2].textMarks.size(), 1u);
    EXPECT_EQ(g.notes[2].textMarks[0].text, 7);
    EXPECT_EQ(g.texts.at(7).words, "p");
    EXPECT_EQ(page[1].firstStave, 2);
    EXPECT_EQ(page[1].texts.at(4097).words, "la la");
}

TEST(ReadDumpParse, DamagedLinesArePassedOver) {
    const DumpPage page = ReadDump_Parse(
        "group\t0\t1\n"
        "symbol\t0\t55\n"                                  // short
        "symbol\t0\tx\t0\t1\t2\t0\n"                       // not a number
        "note\t0\t1\t2\t3\t4\t5\t6\t99999999999\t-\n"      // out of range
        "note\t0\t1\t2\t3\t4\t5\t6\t7\t1:2,x:1-2,3:4-5\n"  // two damaged marks
        "mark\t0\t9\t20\t1\t6\tf\n"                        // no ninth note
        "text\t1\t6\n"
        "\n\t\t\n");
    ASSERT_EQ(page.size(), 1u);
    EXPECT_TRUE(page[0].symbols.empty());
    ASSERT_EQ(page[0].notes.size(), 1u);
    ASSERT_EQ(page[0].notes[0].marks.size(), 1u);
    EXPECT_EQ(page[0].notes[0].marks[0].code, 3);
    EXPECT_TRUE(page[0].texts.empty());
}

// The lines of a text file.
int LineCount(const std::string& path) {
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

TEST(ReadDumpShared, RunsAreReusedUntilWhatTheyReadChanges) {
    char pattern[] = "/tmp/tessarelle-shared-runs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, count = dir + "/count", input = dir + "/input.txt";
    std::ofstream(input) << "one";
    // Each run notes that it ran; one prints its output, one writes it to a file, both name the input.
    const auto makeRuns = [&](const std::string& shared) {
        const std::string note = "echo ran >> '" + count + "'; ";
        return std::vector<PageRun>{
            {"printed", {"/bin/sh", "-c", note + "cat \"$0\"", input}, ""},
            {"written",
             {"/bin/sh", "-c", note + "echo written > '" + shared + "/out.txt'", input},
             shared + "/out.txt"}};
    };
    const ReadDumpRunner runner("shared-runs-test");
    ASSERT_TRUE(runner.Ready());
    const std::string shared = dir + "/shared";
    std::filesystem::create_directories(shared);

    std::map<std::string, std::string> outputs = ReadDump_RunShared(runner, shared, makeRuns);
    EXPECT_EQ(outputs["printed"], "one");
    EXPECT_EQ(outputs["written"], "written\n");
    EXPECT_EQ(LineCount(count), 2);
    // The next process takes what the first left, the printed output too, and runs nothing.
    outputs = ReadDump_RunShared(runner, shared, makeRuns);
    EXPECT_EQ(outputs["printed"], "one");
    EXPECT_EQ(outputs["written"], "written\n");
    EXPECT_EQ(LineCount(count), 2);
    // A changed input runs them again (its size and time of change are what the stamp holds).
    std::ofstream(input) << "three";
    outputs = ReadDump_RunShared(runner, shared, makeRuns);
    EXPECT_EQ(outputs["printed"], "three");
    EXPECT_EQ(LineCount(count), 4);
    // A run that leaves no output is never taken as done: the runs are made again each time.
    const auto withLostFile = [&](const std::string& folder) {
        std::vector<PageRun> runs = makeRuns(folder);
        runs[1].outputFile = folder + "/never-written.txt";
        return runs;
    };
    ReadDump_RunShared(runner, shared, withLostFile);
    ReadDump_RunShared(runner, shared, withLostFile);
    EXPECT_EQ(LineCount(count), 8);
    std::filesystem::remove_all(dir);
}

}  // namespace
