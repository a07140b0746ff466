// The staff pre-pass on real engraved pages (rendered from the public MusicXML test suite by
// tools/staff_test_pages/make_staff_test_pages.sh): every stave found, five lines each, four gaps high, in
// the systems of the render.
#include <gtest/gtest.h>

#include <cmath>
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

// The page of one stave bent as a book's page curls towards the binding: each column moved down by a sine
// of 25 pixels over 6,000 columns. Its lines miss their own ink in a third of the columns unless they
// follow the bend, and the stave was dropped as weak; it is found, and its lines lie on their ink.
TEST(RealPageBent, TheStaveOfACurledPageIsFollowed) {
    TestPicture flat(1, 1);
    ASSERT_TRUE(LoadPage("01c", &flat));
    for (const double amplitude : {25.0}) {
        TestPicture p(flat.width, flat.height);
        for (int x = 0; x < flat.width; ++x) {
            const int shift = static_cast<int>(std::lround(amplitude * std::sin(2 * M_PI * x / 6000.0)));
            for (int y = 0; y < flat.height; ++y) {
                if (flat.Get(y, x) && y + shift >= 0 && y + shift < p.height) {
                    p.Set(y + shift, x);
                }
            }
        }
        ASSERT_EQ(RunPrepass(p), kPrepassFound) << amplitude;
        ASSERT_EQ(Findstav_Count(), 1) << amplitude << "\n" << DescribeStaves();
        int off = 0, columns = 0;
        for (int x = Findstav_Left(0); x < Findstav_Right(0); x += 10, ++columns) {
            const int y = Findstav_TopLineY(0, x);
            off += p.Get(y, x) || p.Get(y - 1, x) || p.Get(y + 1, x) ? 0 : 1;
        }
        EXPECT_LT(off * 20, columns) << amplitude << ": the top line misses its ink in " << off << " of "
                                     << columns << " columns";
        EXPECT_GT(Findstav_Right(0) - Findstav_Left(0), 1800) << amplitude;
        EngineFreeAll(true);
    }
}

// A bar of demisemiquavers whose beams LilyPond lays along the stave's lines for most of its length, set
// at 14 and 26 points: the column search finds five thin lines only in a clef's width at the left and a
// few notes' at the right, 100 and 50 spacings apart. The stave was lost, and at 26 points three lines
// were read as one-line staves. It is one stave of five lines across the page.
TEST(RealPageBeams, BeamsAlongTheLinesLeaveOneStave) {
    for (const char* name : {"99a-14pt", "99a-26pt"}) {
        TestPicture p(1, 1);
        ASSERT_TRUE(LoadPage(name, &p)) << name;
        ASSERT_EQ(RunPrepass(p), kPrepassFound) << name;
        ASSERT_EQ(Findstav_Count(), 1) << name << "\n" << DescribeStaves();
        EXPECT_EQ(Findstav_NumLines(0), 5) << name;
        EXPECT_LT(Findstav_Left(0), 320) << name << "\n" << DescribeStaves();
        EXPECT_GT(Findstav_Right(0), 2340) << name << "\n" << DescribeStaves();
        EngineFreeAll(true);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, RealPageTest, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<RealPage>& info) {
                             return std::string("Page") + info.param.name;
                         });

}  // namespace
