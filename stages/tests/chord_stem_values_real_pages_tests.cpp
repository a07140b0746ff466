// The value of a chord whose stem passes something that ends at one of its heads, on real pages as
// MuseScore sets them (tools/score_notes/pages/musescore/), read whole by read_dump: in 24b the slur from
// a grace chord ends at the upper head of the last crotchet chord, beside its stem; in 43d the second
// bar's middle chord hangs below the upper stave on ledger lines that its stem crosses. Read as a beam on
// the lower head's stem, either made that head, and the chord with it, a quaver or shorter. On a grey scan
// of chords low in the bass stave (stages/tests/data/make_flag_scan_pages.sh), the upper head of a second
// set right of an up stem, run into by the blur, was read as a flag on the stem of the chord's lowest
// head, within the chord or, where the second ends it, at the rim of its top head. The pages are read side by
// side, each in a home of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

class ChordStemValuesRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("chord-stem-value-pages");
        ASSERT_TRUE(runner.Ready());
        const std::string dir = ReadDump_SourceDir() + "/tools/score_notes/pages/musescore/";
        const std::map<std::string, std::string> pages = {
            {"24b", dir + "24b-ChordAsGraceNote.tif"},
            {"43d", dir + "43d-MultiStaff-StaffChange.tif"},
            {"seconds",
             ReadDump_SourceDir() +
                 "/stages/tests/data/bass-chords-with-seconds-on-the-ledger-lines-grey-scan-16pt.jpg"},
            {"top seconds", ReadDump_SourceDir() +
                                "/stages/tests/data/bass-chords-with-seconds-at-the-top-grey-scan-16pt.jpg"},
        };
        for (const auto& [key, text] : runner.DumpPages(pages)) {
            pages_[key] = ReadDump_Parse(text);
        }
    }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }

    // The live heads of the page's first group on the stave whose left edges lie within [from, to].
    static std::vector<DumpNote> HeadsAt(const std::string& page, int stave, int from, int to) {
        std::vector<DumpNote> heads;
        const auto it = pages_.find(page);
        if (it == pages_.end() || it->second.empty()) {
            return heads;
        }
        for (const DumpNote& n : ReadDump_LiveNotes(it->second[0], stave)) {
            if (n.left >= from && n.left <= to) {
                heads.push_back(n);
            }
        }
        return heads;
    }

    static std::map<std::string, DumpPage> pages_;
};
std::map<std::string, DumpPage> ChordStemValuesRealPages::pages_;

TEST_F(ChordStemValuesRealPages, EveryHeadOfTheChordKeepsTheStemsValue) {
    struct Case {
        const char* page;
        int stave, from, to;  // the chord's columns
        size_t heads;
        int value;  // 5 a crotchet, 4 a quaver
    };
    const Case cases[] = {
        {"24b", 0, 890, 910, 2, 5},    // the crotchet chord after the second grace chord
        {"43d", 0, 1700, 1730, 3, 4},  // the quaver chord on ledger lines under the upper stave
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const std::vector<DumpNote> heads = HeadsAt(c.page, c.stave, c.from, c.to);
        ASSERT_GE(heads.size(), c.heads);
        for (const DumpNote& n : heads) {
            EXPECT_EQ(n.value, c.value) << "head at position " << n.position;
        }
    }
}

// Every head of the grey scans' chords keeps its chord's value, no quaver: 61 crotchets and 8 minims where
// the seconds lie inside the chords, 50 crotchets where they end them.
TEST_F(ChordStemValuesRealPages, TheOtherHeadOfASecondBesideAnUpStemIsNoFlag) {
    struct Case {
        const char* page;
        size_t heads;
        int crotchets, minims;
    };
    for (const Case& c : {Case{"seconds", 69, 61, 8}, Case{"top seconds", 50, 50, 0}}) {
        SCOPED_TRACE(c.page);
        const std::vector<DumpNote> heads = HeadsAt(c.page, 0, 0, 1 << 20);
        ASSERT_EQ(heads.size(), c.heads);
        std::map<int, int> values;
        for (const DumpNote& n : heads) {
            values[n.value] += 1;
        }
        EXPECT_EQ(values[5], c.crotchets);
        EXPECT_EQ(values[6], c.minims);
        EXPECT_EQ(values[4], 0);
    }
}

}  // namespace
