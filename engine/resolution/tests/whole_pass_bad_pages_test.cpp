// The whole page pass, to the filled bars, on pages that are not music: no ink, all ink and half random
// ink, each with one stave handed to the engine as the recognition driver hands over staves. Nothing may
// stop the engine, and the stave still gets its bars, the last closed. The stem search is left out: over
// random ink its clustering takes minutes, and it has bad pages of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/description/score_description.h"
#include "engine/engine_driver.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/tests/engine_test_support.h"

namespace {

enum class Ink { None, All, Half };

struct BadPage {
    const char* name;
    Ink ink;
};

class WholePassBadPageTest : public ::testing::TestWithParam<BadPage> {
protected:
    void TearDown() override { EngineFreeAll(true); }
};

TEST_P(WholePassBadPageTest, EndsWithoutAStopAndWithClosedBars) {
    TestPicture p(400, 200);
    std::mt19937 random(12345);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (GetParam().ink == Ink::All || (GetParam().ink == Ink::Half && (random() & 1))) {
                p.Set(y, x);
            }
        }
    }
    for (int k = 0; k < 5; ++k) {
        for (int x = 20; x < 380; ++x) {
            p.Set(60 + 20 * k, x);
        }
    }
    ASSERT_EQ(EngineInit(), 0);
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    try {
        ImportFlatStave(20, 380, 60, 20, 3);
        if (Scale_Space() <= 0) {
            Scale_SetSpace(20480);
        }
        const EnginePipelineStages kept = EngineStages;
        EngineStages.Findstem_Find = nullptr;
        const int result = EngineReadPage(1.0f, nullptr, nullptr);
        EngineStages = kept;
        ASSERT_EQ(result, 0);
    } catch (const EngineFatalStop& stop) {
        FAIL() << "fatal stop " << stop.Tag() << " at " << stop.SourceFile() << ":" << stop.Line();
    }
    ASSERT_EQ(Mscript_NumSystems(0), 1);
    ASSERT_EQ(Mscript_NumStaves(0, 0), 1);
    const int32_t bars = Mscript_NumBars(0, 0, 0);
    ASSERT_GE(bars, 1);
    const ScoreBar* last = Mscript_GetBar(0, 0, 0, bars - 1);
    ASSERT_GT(last->nelements, 0);
    EXPECT_EQ(last->elements[last->nelements - 1].kind, kElementBarline);
    int32_t chords = 0;
    for (int32_t b = 0; b < bars; ++b) {
        int32_t n = 0;
        Mscript_GetBarChords(0, 0, 0, b, &n);
        chords += n;
    }
    std::printf("%s: %d bars, %d chords\n", GetParam().name, bars, chords);
}

INSTANTIATE_TEST_SUITE_P(Pages, WholePassBadPageTest,
                         ::testing::Values(BadPage{"NoInk", Ink::None}, BadPage{"AllInk", Ink::All},
                                           BadPage{"HalfInk", Ink::Half}),
                         [](const ::testing::TestParamInfo<BadPage>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
