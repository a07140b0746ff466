// A C clef that the blur of a grey scan spoils: the opening of a string quartet set by LilyPond at 14
// points and scanned grey (stages/symbols/tests/data/make_c_clef_scan_page.sh), read whole by read_dump.
// The blur runs the viola clef's thin bar into its lobes, so that neither the templates nor the engine read
// its shape, and the stave took the clef a first system takes for one not read: its notes read a seventh
// high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

TEST(CClefBarsRealPage, TheViolasClefOfAGreyScanReadsFromItsBars) {
    if (!ReadDump_Built()) {
        GTEST_SKIP() << "read_dump is not built";
    }
    ReadDumpRunner runner("c-clef-bars-page");
    ASSERT_TRUE(runner.Ready());
    const std::string page =
        ReadDump_SourceDir() + "/stages/symbols/tests/data/string-quartet-alto-clef-grey-scan-14pt.jpg";
    const DumpPage dump = ReadDump_Parse(runner.DumpPages({{"quartet", page}}).at("quartet"));
    ASSERT_EQ(dump.size(), 1u);
    const DumpGroup& group = dump[0];
    ASSERT_EQ(group.staves, 4);
    // The first clef of each stave: treble (2) for the violins, alto (5) for the viola, bass (8) for the
    // cello, each spanning the lines it is drawn over.
    const int kinds[4] = {2, 2, 5, 8};
    for (int n = 0; n < 4; ++n) {
        const int stave = group.firstStave + n;
        const DumpSymbol* clef = nullptr;
        for (const DumpSymbol& s : group.symbols) {
            if (s.stave == stave && s.kind >= 1 && s.kind <= 15 && clef == nullptr) {
                clef = &s;
            }
        }
        ASSERT_NE(clef, nullptr) << "stave " << n;
        EXPECT_EQ(clef->kind, kinds[n]) << "stave " << n;
        if (kinds[n] == 5) {
            EXPECT_EQ(clef->topCode, 4);
            EXPECT_EQ(clef->bottomCode, 12);
        }
    }
}

}  // namespace
