// Every finder of this folder on pages that are not music: no ink, all ink and half random ink, each
// 1,000 x 1,000 with one stave drawn and handed to the engine. Nothing may stop the engine.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/heads/head_finder.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/hairpin_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/tests/objects_test_support.h"

namespace {

enum class Ink { None, All, Half };

struct BadPage {
    const char* name;
    Ink ink;
};

class BadPageTest : public ::testing::TestWithParam<BadPage> {
protected:
    void TearDown() override { EngineFreeAll(true); }
};

TEST_P(BadPageTest, EveryFinderEndsWithoutAStop) {
    TestPicture p(1000, 1000);
    std::mt19937 random(12345);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (GetParam().ink == Ink::All || (GetParam().ink == Ink::Half && (random() & 1))) {
                p.Set(y, x);
            }
        }
    }
    DrawStave(p, {50, 950, 400});
    EngineInit();
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    try {
        // The stave is handed over as the recognition driver hands over staves it found itself: the
        // staff search over random ink is the staff finder's own test.
        ImportFlatStave(50, 950, 401, 20, 3);
        if (Scale_Space() <= 0) {
            Scale_SetSpace(20480);
        }
        Scale_MeasureSlope();
        Scale_MeasurePerspective();
        Lnheadpt_Init();
        Findledg_Find();
        Findbarl_Find();
        Findhead_Run();
        Onebpp_SaveCopy();
        Concomp_Init();
        Concomp_Label(5000, 500, 500);
        Concomp_Absorb([](const ConcompRecord* r) { return r->width <= 2 || r->height <= 2; });
        Findhpin_Find();
        Concomp_Free();
        Onebpp_RestoreCopy();
        Findbeam_Find();
        Findslur_Find();
        Onebpp_SaveCopy();
        Concomp_Init();
        Concomp_Label(1000, 900, 1600);
        Concomp_SplitHeads();
        Onebpp_RestoreCopy();
    } catch (const EngineFatalStop& stop) {
        ADD_FAILURE() << "fatal stop " << stop.Tag() << " at " << stop.SourceFile() << ":" << stop.Line();
    }
    std::printf("%s: %d ledgers, %d bar lines, %d heads, %d beams, %d slurs, %d hairpins, %d components\n",
                GetParam().name, Findledg_Count(), Findbarl_Count(), Findhead_Count(), Findbeam_Count(),
                Findslur_Count(), Findhpin_Count(), Concomp_Count());
}

INSTANTIATE_TEST_SUITE_P(Pages, BadPageTest,
                         ::testing::Values(BadPage{"NoInk", Ink::None}, BadPage{"AllInk", Ink::All},
                                           BadPage{"HalfInk", Ink::Half}),
                         [](const ::testing::TestParamInfo<BadPage>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
