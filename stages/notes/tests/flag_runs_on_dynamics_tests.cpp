// Flag runs on a dynamic that the engine's description holds: a stave the description holds (gap 20, lines
// at 60 to 140), a stem going down at x 120 whose scan starts at row 150, and a run of every flag angle at
// rows 170 to 190, below the stave, where a dynamic set under the note reaches up to the stem's end.
#include <gtest/gtest.h>

#include "assembly/angle_tables.h"
#include "engine/description/score_description.h"
#include "stages/notes/stem_scans.h"
#include "stages/tests/engine_test_page.h"

namespace {

class FlagRunsOnDynamicsTest : public EngineTestPage {
protected:
    void SetUp() override {
        InitAngleTables();
        MakePage({0});
        Mscript_NewBar(0, 0);
        CloseBar(0, 0, 640, 643);
    }
    StemScanContext Context() const {
        StemScanContext c;
        c.staves = staves_.data();
        c.staveCount = StaveCount();
        return c;
    }
    static void Runs(StemScan* scan) {
        *scan = StemScan{};
        scan->start = 150;
        scan->down = true;
        for (int a = 0; a < kFlagAngles; ++a) {
            scan->flagRuns[a] = 1;
            scan->flagStart[a][0] = 20;
            scan->flagEnd[a][0] = 40;
        }
    }
};

// A run whose middle lies on the dynamic is its ink and goes; a flag whose end alone reaches down into the
// dynamic's box, a dynamic beside the run's columns, and none leave the runs.
TEST_F(FlagRunsOnDynamicsTest, ARunOnTheDynamicsInkGoes) {
    struct Case {
        const char* what;
        int left, top, right, bottom;  // the dynamic's box; none when right < left
        int runs;                      // of each angle, after
    } const cases[] = {
        {"no dynamic", 0, 0, -1, 0, 1},
        {"a dynamic over the run", 115, 165, 150, 215, 0},
        {"a dynamic under the run's end", 115, 187, 150, 230, 1},
        {"a dynamic beyond the run's columns", 160, 165, 200, 215, 1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        if (c.right >= c.left) {
            Mscript_AddDynamic(0, static_cast<uint8_t>(DynamicType::Dyn_f), c.left, c.top, c.right, c.bottom);
        }
        static StemScan scan;
        Runs(&scan);
        NoteValues_DropFlagRunsOnDynamics(Context(), 0, &scan, 120);
        for (int a = 0; a < kFlagAngles; ++a) {
            EXPECT_EQ(scan.flagRuns[a], c.runs) << c.what << ", angle " << a;
        }
    }
}

}  // namespace
