// Pages for the score description's tests: level five-line staves put in the staff table by hand, so
// that every place on them is known to the pixel.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/description/score_description.h"
#include "engine/engine_driver.h"
#include "engine/heap_arena.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/tests/engine_test_support.h"

constexpr int kLeft = 40;
constexpr int kStaveStep = 130;
constexpr int kFirstTop = 60;

class ScoreDescriptionTest : public ::testing::Test {
protected:
    void TearDown() override { EngineFreeAll(true); }

    // Five-line staves of gap 20 from column kLeft to 660, 130 rows apart, straight and level, put in the
    // staff table by hand with the given groups; the page space is the given value.
    void LoadStaves(const std::vector<int>& groups, int32_t space = 20480) {
        const int width = 700;
        TestPicture p(width, kFirstTop + kStaveStep * static_cast<int>(groups.size()) + 60);
        ASSERT_EQ(EngineInit(), 0);
        ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
        EngineStaffTable& table = Findstav_Table();
        table.count = static_cast<int32_t>(groups.size());
        for (size_t i = 0; i < groups.size(); ++i) {
            EngineStave& s = table.staves[i];
            s.lineCount = 5;
            s.spacing = 20 * 1024;
            s.left = kLeft;
            s.right = 660;
            s.group = groups[i];
            s.joinedtobelow = 0;
            for (int k = 0; k < 5; ++k) {
                ASSERT_TRUE(Heap_AllocOf(s.lineY[k], int64_t{width} * 4));
                for (int x = 0; x < width; ++x) {
                    s.lineY[k][x] = (kFirstTop + kStaveStep * static_cast<int>(i) + 20 * k) * 1024;
                }
            }
        }
        Scale_SetSpace(space);
        Scale_SetSlope(0);
        Lnheadpt_Init();
    }

    void SetJoins(const std::vector<int>& joined) {
        for (size_t i = 0; i < joined.size(); ++i) {
            Findstav_Table().staves[i].joinedtobelow = static_cast<uint8_t>(joined[i]);
        }
    }

    static void Build() {
        Mscript_SetTitle("a page");
        Mscript_Build("unknown");
    }

    static std::vector<int> Joins(int system) {
        std::vector<int> out;
        for (int k = 0; k < Mscript_NumStaves(0, system); ++k) {
            out.push_back(Mscript_GetStave(0, system, k)->joinedtobelow);
        }
        return out;
    }
};
