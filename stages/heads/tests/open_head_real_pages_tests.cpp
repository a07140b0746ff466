// Crotchets drawn with open heads on a real page: 22a's first two systems as MuseScore sets them
// (tools/head_test_pages/make_head_test_pages.sh), read by the program into MusicXML. In each bar the
// third and fourth crotchets carry minim heads on stems, spaced as the first two; read as minims the bar
// holds six beats under its common time and the last head was lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

std::string export22a;

class OpenHeadRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built({"read_dump", "tessarelle"})) {
            return;
        }
        ReadDumpRunner runner("open-head-pages");
        ASSERT_TRUE(runner.Ready());
        const std::string xml = runner.Dir() + "/22a.xml";
        const std::vector<PageRun> runs = {
            ReadDump_MusicXmlRun(
                "22a", ReadDump_SourceDir() + "/stages/heads/tests/data/22a-open-crotchets.tif", xml),
        };
        for (const auto& [key, text] : runner.Run(runs)) {
            export22a = text;
        }
    }
    void SetUp() override {
        if (export22a.empty()) {
            GTEST_SKIP() << "read_dump or the program is not built";
        }
    }

    // The notes of one measure of the written file as "A4 quarter", in order.
    static std::vector<std::string> Notes(int number) {
        std::vector<std::string> notes;
        const size_t from = export22a.find("<measure number=\"" + std::to_string(number) + "\"");
        if (from == std::string::npos) {
            return notes;
        }
        const size_t to = export22a.find("</measure>", from);
        auto field = [](const std::string& text, const std::string& tag) {
            const size_t a = text.find("<" + tag + ">");
            const size_t b = text.find("</" + tag + ">");
            return a == std::string::npos || b == std::string::npos
                       ? std::string("-")
                       : text.substr(a + tag.size() + 2, b - a - tag.size() - 2);
        };
        for (size_t at = export22a.find("<note", from); at < to; at = export22a.find("<note", at + 1)) {
            const std::string note = export22a.substr(at, export22a.find("</note>", at) - at);
            notes.push_back(field(note, "step") + field(note, "octave") + " " + field(note, "type"));
        }
        return notes;
    }
};

TEST_F(OpenHeadRealPages, OpenHeadsSpacedAsCrotchetsFillTheBarAsCrotchets) {
    const std::vector<std::string> crotchets = {"A4 quarter", "C5 quarter", "A4 quarter", "C5 quarter"};
    // Diamond and square heads, then arrow, slashed, back slashed, normal, cluster and no heads.
    for (int bar : {3, 4, 9, 10, 11, 12, 13, 14}) {
        EXPECT_EQ(Notes(bar), crotchets) << "bar " << bar;
    }
}

}  // namespace
