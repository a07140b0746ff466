// The slur, tie and hairpin stage alone on real engraved pages (33a, 33b and 33c of the public MusicXML test
// suite, rendered by tools/curve_test_pages/make_curve_test_pages.sh): the engine finds the staves and
// describes them without objects, so every stroke the stage traces stands; no notes are made, so what is
// checked is the curves and lines traced, where the engraving has them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "engine/description/score_description.h"
#include "engine/engine_driver.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "recognition/reading/arcs_lines.h"
#include "recognition/reading/stave_bands.h"
#include "shell/reading_settings.h"
#include "stages/curves/slurs_ties_hairpins.h"
#include "tools/benchmark_support/engine_stave_records.h"
#include "tools/benchmark_support/one_bit_page.h"

namespace {

struct Found {
    std::vector<ArcRecord> arcs;
    std::vector<LineRecord> lines;
    std::vector<StaveRecord> staves;
};

class CurveRealPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecogScale = RecognitionScaleSettings{};
        ReadingSettings = ReadingSettingsRecord{};
        ArcServices = ArcServiceHooks{};
    }
    void TearDown() override {
        EngineFreeAll(true);
        RecogScale = RecognitionScaleSettings{};
    }

    // The staves as the engine found them, the description built empty, and the stage run on each group.
    Found Run(const std::string& name) {
        Found found;
        const OneBitPage page =
            ReadOneBitTiff(std::string(TESSARELLE_SOURCE_DIR) + "/stages/curves/tests/data/" + name + ".tif");
        EXPECT_GT(page.width, 0) << name;
        if (page.width == 0 || EngineInit() != 0 ||
            EngineLoadPageImage(page.rows.data(), page.width, page.height, 0) != nullptr ||
            EngineFindStaves(nullptr, nullptr) != kPrepassFound) {
            ADD_FAILURE() << name << ": the engine found no staves";
            return found;
        }
        Mscript_SetTitle("page");
        Mscript_Build("unknown");
        RecogScale.HandwritingPass = true;  // the page context: this page
        RecogScale.handwriting = {page.width, page.height, 300};
        const EngineStaffTable& table = Findstav_Table();
        for (int32_t i = 0; i < table.count; ++i) {
            const EngineStave& e = table.staves[i];
            StaveRecord s = StaveRecordFromEngine(e);
            s.valueB = static_cast<int16_t>(std::max(1, e.thickness / 1024));
            s.system = static_cast<int16_t>(e.group);
            s.indexInSystem = static_cast<int16_t>(
                i > 0 && found.staves.back().system == s.system ? found.staves.back().indexInSystem + 1 : 1);
            found.staves.push_back(s);
        }
        StaveBands_FromStaves(found.staves.data(), int32_t(found.staves.size()));
        std::unique_ptr<ArcRecord[]> arcs(new ArcRecord[kArcsAllocated]);
        std::unique_ptr<LineRecord[]> lines(new LineRecord[kLinesAllocated]);
        NoteRecord notes[1];
        SymbolRecord symbols[1];
        int32_t count = int32_t(found.staves.size()), noteCount = 0, symbolCount = 0, lineCount = 0;
        for (int32_t first = 0; first < count;) {
            int32_t arcCount = 0;
            RecogniseSlursTiesHairpins(page.rows.data(), page.rowBytes / 4 - 1, page.width, page.height,
                                       found.staves.data(), &count, notes, &noteCount, symbols, &symbolCount,
                                       arcs.get(), &arcCount, lines.get(), &lineCount, first, nullptr, 0,
                                       nullptr, 0);
            found.arcs.insert(found.arcs.end(), arcs.get(), arcs.get() + arcCount);
            int32_t end = first;
            while (end < count && found.staves[size_t(end)].system == found.staves[size_t(first)].system) {
                ++end;
            }
            first = end;
        }
        found.lines.assign(lines.get(), lines.get() + lineCount);
        for (const StaveRecord& s : found.staves) {
            std::printf("%s stave %d..%d y %d..%d right %d lines %d w %d system %d\n", name.c_str(), s.leftX,
                        s.rightX, s.topY, s.bottomY, s.rightY, s.lines, s.valueB, s.system);
        }
        for (const ArcRecord& a : found.arcs) {
            std::printf("%s arc %d,%d - %d,%d peak %d/%d%s\n", name.c_str(), a.x0, a.y0, a.x1, a.y1,
                        a.peakPosition, a.peakDistance & 127, (a.peakDistance & 128) ? " up" : "");
        }
        for (const LineRecord& l : found.lines) {
            std::printf("%s line %d,%d - %d,%d\n", name.c_str(), l.x0, l.y0, l.x1, l.y1);
        }
        return found;
    }
};

// Lines traced within a box of the page.
int CountLines(const Found& f, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (const LineRecord& l : f.lines) {
        n += l.x0 >= x0 && l.x1 <= x1 && l.y0 >= y0 && l.y0 <= y1 && l.y1 >= y0 && l.y1 <= y1 ? 1 : 0;
    }
    return n;
}

TEST_F(CurveRealPagesTest, Spanners33a) {
    // Two systems; the slur of bar 2 bulges up over the notes (the dashed slur of bar 3 is the engine's
    // to find), the crescendo of bar 4 opens to the right above the stave and the diminuendo of bar 5
    // closes to the right below it; the long trill lines are straight lines too.
    const Found f = Run("33a");
    ASSERT_EQ(f.staves.size(), 2u);
    int slurs = 0;
    for (const ArcRecord& a : f.arcs) {
        slurs +=
            a.x0 > 650 && a.x1 < 820 && a.y0 < f.staves[0].bottomY && (a.peakDistance & kArcBulgesUp) ? 1 : 0;
    }
    EXPECT_EQ(slurs, 1) << "33a: the slur of bar 2";
    bool opens = false, closes = false;
    for (const LineRecord& l : f.lines) {
        opens = opens || (l.x0 > 1000 && l.x1 < 1160 && l.y1 > l.y0 + 4 && l.y0 < f.staves[0].topY);
        closes = closes || (l.x0 > 1180 && l.x1 < 1330 && l.y0 > l.y1 + 4 && l.y0 > f.staves[0].bottomY);
    }
    EXPECT_TRUE(opens) << "33a: a line of the crescendo of bar 4 widening to the right";
    EXPECT_TRUE(closes) << "33a: a line of the diminuendo of bar 5 narrowing to the right";
    EXPECT_GE(CountLines(f, 1000, 1160, 120, 175), 2) << "33a: the crescendo's two lines";
    EXPECT_GE(CountLines(f, 1180, 1330, 290, 335), 2) << "33a: the diminuendo's two lines";
    for (const LineRecord& l : f.lines) {
        for (const StaveRecord& s : f.staves) {
            EXPECT_FALSE(l.y0 >= s.topY - 2 && l.y0 <= s.bottomY + 2 && l.y1 >= s.topY - 2 &&
                         l.y1 <= s.bottomY + 2)
                << "33a: a line on the stave at " << l.x0 << "," << l.y0;
        }
    }
}

TEST_F(CurveRealPagesTest, Tie33b) {
    // One tie between the two notes, bulging down.
    const Found f = Run("33b");
    ASSERT_EQ(f.staves.size(), 1u);
    ASSERT_EQ(f.arcs.size(), 1u);
    EXPECT_EQ(f.arcs[0].peakDistance & kArcBulgesUp, 0);
    EXPECT_GT(f.arcs[0].x1 - f.arcs[0].x0, 800);
    EXPECT_TRUE(f.lines.empty());
}

TEST_F(CurveRealPagesTest, Slurs33c) {
    // The slurs above the notes of bars 1 and 2 (those under the notes meet their stems and heads, which
    // the stage leaves to the engine's description).
    const Found f = Run("33c");
    ASSERT_EQ(f.staves.size(), 1u);
    int above = 0;
    for (const ArcRecord& a : f.arcs) {
        above += (a.peakDistance & kArcBulgesUp) && a.x1 < 1500 ? 1 : 0;
    }
    EXPECT_GE(above, 3);
    EXPECT_TRUE(f.lines.empty());
}

}  // namespace
