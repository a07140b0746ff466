// The staff pre-pass on real engraved pages (rendered from the public MusicXML test suite by
// tools/staff_test_pages/make_staff_test_pages.sh): every stave found, five lines each, four gaps high, in
// the systems of the render.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/staves/staff_finder.h"
#include "engine/staves/tests/staves_test_support.h"

namespace {

bool LoadPage(const std::string& name, TestPicture* picture) {
    return LoadTiffPage(std::string(TESSARELLE_SOURCE_DIR) + "/engine/staves/tests/data/" + name + ".tif",
                        picture);
}

struct RealPage {
    const char* name;
    int staves;
    int systems;
    int gapMin;  // 1/1024 pixel
    int gapMax;
};

// Staves and systems counted on the renders; gaps measured there.
constexpr RealPage kPages[] = {
    {"01a", 4, 4, 21248 - 300, 21376 + 300},  // four systems of one stave
    {"01c", 1, 1, 21248 - 300, 21376 + 300},
    {"41a", 4, 1, 21248 - 300, 21376 + 300},  // four parts in one system
    {"41d", 5, 1, 21248 - 300, 21376 + 300},
    {"41g", 8, 1, 15155 - 300, 15155 + 300},  // eight parts, drawn smaller
};

class RealPageTest : public ::testing::TestWithParam<RealPage> {
protected:
    void TearDown() override { EngineFreeAll(true); }
};

TEST_P(RealPageTest, HasItsStavesFound) {
    const RealPage& page = GetParam();
    TestPicture p(1, 1);
    ASSERT_TRUE(LoadPage(page.name, &p)) << page.name;
    ASSERT_EQ(RunPrepass(p), kPrepassFound) << page.name;
    ASSERT_EQ(Findstav_Count(), page.staves) << page.name << "\n" << DescribeStaves();
    EXPECT_EQ(Findstav_GroupCount(), page.systems) << page.name << "\n" << DescribeStaves();
    for (int i = 0; i < Findstav_Count(); ++i) {
        EXPECT_EQ(Findstav_NumLines(i), 5) << page.name << " stave " << i;
        const int spacing = Findstav_Spacing(i);
        EXPECT_GE(spacing, page.gapMin) << page.name << " stave " << i;
        EXPECT_LE(spacing, page.gapMax) << page.name << " stave " << i;
        const int middle = (Findstav_Left(i) + Findstav_Right(i)) / 2;
        const int height = Findstav_BottomLineY(i, middle) - Findstav_TopLineY(i, middle);
        EXPECT_NEAR(height, 4 * spacing / 1024.0, 2) << page.name << " stave " << i;
    }
}

// MuseScore sets this score of 28 staves on its second page, small (gaps of 10.5 pixels). The one-bit
// render keeps every line of 10 staves; the other 18 lie half a pixel off the rows and lose two lines
// each to the threshold. The 10 whole ones are found, five lines each, in one system.
TEST(RealPageMuseScore, FindsTheWholeStavesOfAPageOfSmallStaves) {
    TestPicture p(1, 1);
    ASSERT_TRUE(LoadTiffPage(
        std::string(TESSARELLE_SOURCE_DIR) + "/tools/score_notes/pages/musescore/41c-StaffGroups.tif", &p));
    ASSERT_EQ(RunPrepass(p), kPrepassFound);
    const int kWholeTops[] = {190, 407, 624, 841, 1601, 1818, 2035, 2252, 2794, 3011};
    int fiveLine = 0;
    for (int i = 0; i < Findstav_Count(); ++i) {
        fiveLine += Findstav_NumLines(i) == 5 ? 1 : 0;
    }
    EXPECT_EQ(fiveLine, 10) << DescribeStaves();
    for (int top : kWholeTops) {
        int found = -1;
        for (int i = 0; i < Findstav_Count(); ++i) {
            const int middle = (Findstav_Left(i) + Findstav_Right(i)) / 2;
            if (Findstav_NumLines(i) == 5 && std::abs(Findstav_TopLineY(i, middle) - top) <= 2) {
                found = i;
            }
        }
        ASSERT_GE(found, 0) << "no stave at " << top << "\n" << DescribeStaves();
        EXPECT_NEAR(Findstav_Spacing(found), 10.5 * 1024, 300) << top;
        EXPECT_LT(Findstav_Left(found), 300) << top;
        EXPECT_GT(Findstav_Right(found), 890) << top;
    }
    EXPECT_EQ(Findstav_GroupCount(), 1) << DescribeStaves();
    EngineFreeAll(true);
}

INSTANTIATE_TEST_SUITE_P(Pages, RealPageTest, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<RealPage>& info) {
                             return std::string("Page") + info.param.name;
                         });

}  // namespace
