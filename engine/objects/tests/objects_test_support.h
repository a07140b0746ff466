// Pages for the finders' tests: a picture loaded as the engine page image, with or without the staff
// pre-pass and the scale and point registry set up as the page pipeline sets them before its finders.
#pragma once

#include <gtest/gtest.h>

#include "engine/engine_driver.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/tests/staves_test_support.h"
#include "engine/tests/engine_test_support.h"

// Loads the picture without looking for staves; the page space is set to the given value.
inline void LoadPlainPage(const TestPicture& p, int32_t space = 20480) {
    ASSERT_EQ(EngineInit(), 0);
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    Scale_SetSpace(space);
    Lnheadpt_Init();
}

// Loads the picture, finds its staves and readies the scale and the point registry.
inline void LoadStavePage(const TestPicture& p) {
    ASSERT_EQ(RunPrepass(p), kPrepassFound) << DescribeStaves();
    Scale_MeasureSlope();
    Scale_MeasurePerspective();
    Lnheadpt_Init();
}

inline void DrawBox(TestPicture& p, int top, int left, int bottom, int right) {
    for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, p.width); ++x) {
            p.Set(y, x);
        }
    }
}

class ObjectsTest : public ::testing::Test {
protected:
    void TearDown() override { EngineFreeAll(true); }
};
