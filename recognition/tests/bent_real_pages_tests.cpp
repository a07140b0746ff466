// A real page bent as a book's page curls towards the binding (41c, the committed LilyPond page of 28
// small staves in one system, its columns moved down by a sine; see data/make_bent_pages.sh), read by the
// program into MusicXML in a home of its own. Straightened as a whole, the page's system leans: each stave
// stands a little right of the one above, 40 pixels from the first to the last. Its staves' lines were
// once made again from level ends when the system's ends were lined up, so that at the right they lay two
// spaces off and the engine lost the clefs; and the bar-line pass, comparing the staves at the same
// columns, gave every stave the common-time signs of the staves far above and below it, which took the
// first notes, and dropped the final bar lines beyond its window, whose heads were read as chords. 42 of
// the 84 notes were read right, among 106 read.
#include <gtest/gtest.h>

#include <string>

#include "tools/read_dump/read_dump_runner.h"

namespace {

constexpr const char* kPage = "41c-bent.tif";

class BentRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built({"tessarelle"})) {
            return;
        }
        runner_ = new ReadDumpRunner("bent-pages");
        ASSERT_TRUE(runner_->Ready());
        const std::string out = runner_->Dir() + "/" + kPage + ".xml";
        runner_->Run({{kPage,
                       {ReadDump_BinDir() + "/tessarelle", "--read", "--export-musicxml", out,
                        ReadDump_SourceDir() + "/recognition/tests/data/" + kPage},
                       out}});
    }
    static void TearDownTestSuite() {
        delete runner_;
        runner_ = nullptr;
    }
    void SetUp() override {
        if (runner_ == nullptr) {
            GTEST_SKIP() << "the program is not built";
        }
    }
    // The number after `word ` in the scorer's overall line, -1 when there is none.
    static int Overall(const std::string& figures, const std::string& word) {
        const size_t line = figures.find("overall: ");
        const size_t at = line == std::string::npos ? line : figures.find(word + " ", line);
        return at == std::string::npos ? -1 : std::stoi(figures.substr(at + word.size() + 1));
    }
    static ReadDumpRunner* runner_;
};
ReadDumpRunner* BentRealPages::runner_ = nullptr;

TEST_F(BentRealPages, ALeaningSystemOfSmallStavesKeepsItsNotes) {
    const std::string path = runner_->Dir() + "/" + kPage + ".xml";
    EXPECT_TRUE(ReadDump_CheckMusicXml(path));
    const std::string figures = ReadDump_ScoreAgainstSuite(path, "41c-StaffGroups");
    EXPECT_EQ(Overall(figures, "notes"), 84) << figures;
    // 76 of the 84 are read right, among 92 read.
    EXPECT_GE(Overall(figures, "matched"), 74) << figures;
    EXPECT_LE(Overall(figures, "read"), 96) << figures;
}

}  // namespace
