// The notehead finder's steps on small pages of its own: peaks and pairing on set responses, the bands of
// staves and ledger lines, the page's edge columns, the patch limit, the normalised cost, the width
// statistics and the head table's attachments, outlines and boxes.
#include "engine/heads/head_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine_driver.h"
#include "engine/heads/head_finder_steps.h"
#include "engine/heap_arena.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/pixel_erase.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/tests/engine_test_support.h"

namespace {

constexpr int kGap = 20;
constexpr int kTop = 200;  // the top line's row

// A page with one five-line stave of the given gap handed to the engine as the recognition driver hands
// staves over, the scale and the point registry set up as the pipeline sets them.
class HeadFinderTest : public ::testing::Test {
protected:
    void TearDown() override { EngineFreeAll(true); }

    TestPicture Page(int width = 1200, int height = 600) {
        TestPicture p(width, height);
        for (int k = 0; k < 5; ++k) {
            for (int t = 0; t < 2; ++t) {
                for (int x = 50; x < width - 50; ++x) {
                    p.Set(kTop + k * kGap + t, x);
                }
            }
        }
        return p;
    }
    void Load(const TestPicture& p) {
        ASSERT_EQ(EngineInit(), 0);
        ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
        ASSERT_EQ(ImportFlatStave(50, p.width - 50, kTop, kGap, 2), 0);
        ASSERT_EQ(Findstav_Count(), 1);
        Scale_MeasureSlope();
        Scale_MeasurePerspective();
        Lnheadpt_Init();
    }
    // The finder's column arrays for a page, all zero, and a band of stave 0 at position 0.
    HeadBand Band() {
        HeadFinderState& s = Findhead_State();
        const int width = Onebpp_Page().width;
        for (int side = 0; side < 2; ++side) {
            s.columns.summed[side].assign(width, 0);
            s.columns.peaks[side].assign(width, 0);
        }
        return {100, width - 100, 0, 0, 0, 0};
    }
};

void DrawEllipse(TestPicture& p, int cx, int cy, int rx, int ry, bool open) {
    // An engraved head: an ellipse tilted up to the right; an open one has a narrower hole tilted more.
    auto inside = [](double dx, double dy, double a, double b, double turn) {
        const double u = dx * std::cos(turn) + dy * std::sin(turn);
        const double v = -dx * std::sin(turn) + dy * std::cos(turn);
        return u * u / (a * a) + v * v / (b * b) <= 1;
    };
    for (int y = cy - 2 * ry; y <= cy + 2 * ry; ++y) {
        for (int x = cx - 2 * rx; x <= cx + 2 * rx; ++x) {
            const double dx = x - cx, dy = y - cy;
            if (inside(dx, dy, rx, ry, -0.35) && !(open && inside(dx, dy, 0.72 * rx, 0.38 * ry, -0.6))) {
                p.Set(y, x);
            }
        }
    }
}

TEST_F(HeadFinderTest, PeaksAreStrongLocalMaximaAndPairOnlyWhenBothSidesAreStrong) {
    Load(Page());
    struct Case {
        int left;
        int right;
        size_t pairs;
    };
    // The smaller must exceed 100 and the sum 180.
    const Case cases[] = {{101, 80, 0}, {101, 101, 1}, {100, 150, 0}, {250, 101, 1}};
    for (const Case& c : cases) {
        const HeadBand band = Band();
        HeadFinderState& s = Findhead_State();
        s.lists[kHeadSolid].items.clear();
        s.columns.summed[0][300] = c.left;
        s.columns.summed[1][325] = c.right;
        Findhead_Peaks(band, 0);
        Findhead_Peaks(band, 1);
        Findhead_Pair(band, kHeadSolid);
        ASSERT_EQ(s.lists[kHeadSolid].items.size(), c.pairs) << c.left << " and " << c.right;
        if (c.pairs == 1) {
            const HeadCandidate& h = s.lists[kHeadSolid].items[0];
            EXPECT_EQ(h.left, 300);
            EXPECT_EQ(h.right, 325);
            EXPECT_EQ(h.y, Findstav_PosnY(0, 0, 312));
        }
    }

    // 19 is never a peak, 20 is; of two equal neighbours the left one is; a weaker column near a
    // stronger one is not.
    HeadBand band = Band();
    std::vector<int32_t>& v = Findhead_State().columns.summed[0];
    v[200] = 19;
    v[300] = 20;
    v[400] = 50;
    v[401] = 50;
    v[500] = 100;
    v[505] = 60;  // (12 - 5) x 100 / 12 = 58 is not above 60: still a peak
    v[600] = 100;
    v[604] = 60;  // (12 - 4) x 100 / 12 = 67 is
    Findhead_Peaks(band, 0);
    const std::vector<int32_t>& peaks = Findhead_State().columns.peaks[0];
    EXPECT_EQ(peaks[200], 0);
    EXPECT_EQ(peaks[300], 20);
    EXPECT_EQ(peaks[400], 50);
    EXPECT_EQ(peaks[401], 0);
    EXPECT_EQ(peaks[505], 60);
    EXPECT_EQ(peaks[604], 0);
    EXPECT_EQ(peaks[600], 100);
}

TEST_F(HeadFinderTest, BandsFollowStavePositionsAndLedgerLines) {
    TestPicture p = Page();
    // Two ledger lines above the stave, at -6 and -8, with a black head on the outer one.
    for (int k : {1, 2}) {
        for (int t = 0; t < 2; ++t) {
            for (int x = 590; x < 634; ++x) {
                p.Set(kTop - k * kGap + t, x);
            }
        }
    }
    DrawEllipse(p, 612, kTop - 2 * kGap, 12, 9, false);
    Load(p);
    Findledg_Find();
    ASSERT_GE(Findledg_Count(), 1);
    Findhead_MakeBands();
    const std::vector<HeadBand>& bands = Findhead_State().bands;
    ASSERT_EQ(bands.size(), 11u + 2u * Findledg_Count());
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(bands[i].position, i - 5);
        EXPECT_EQ(bands[i].fixed, 0);
        EXPECT_EQ(bands[i].left, Findstav_Left(0) + Scale_SpacePercent(200));
        EXPECT_EQ(bands[i].right, Findstav_Right(0));
    }
    for (int j = 0; j < Findledg_Count(); ++j) {
        const LedgerInfo ledger = Findledg_Info(j);
        const HeadBand& on = bands[11 + 2 * j];
        const HeadBand& beyond = bands[12 + 2 * j];
        EXPECT_EQ(on.position, ledger.position);
        EXPECT_EQ(on.fixedY, ledger.y);
        if (ledger.position == -6) {
            EXPECT_EQ(beyond.position, -7);
            EXPECT_EQ(beyond.fixedY, ledger.y - kGap / 2);
        }
        EXPECT_EQ(beyond.position, ledger.position - 1) << "above the stave, away from it";
        EXPECT_EQ(on.left, Findledg_Left(j));
    }
}

TEST_F(HeadFinderTest, NoHeadReachesTheLastColumn) {
    // Staves that run to the page's edges, black heads on them up to the last column.
    TestPicture p(600, 500);
    for (int k = 0; k < 5; ++k) {
        for (int t = 0; t < 2; ++t) {
            for (int x = 0; x < p.width; ++x) {
                p.Set(kTop + k * kGap + t, x);
            }
        }
    }
    for (int x : {100, 200, 300, 400, 588}) {
        DrawEllipse(p, x, kTop + 2 * kGap, 12, 9, false);
    }
    ASSERT_EQ(EngineInit(), 0);
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    ASSERT_EQ(ImportFlatStave(0, p.width, kTop, kGap, 2), 0);
    Scale_MeasureSlope();
    Lnheadpt_Init();
    Findhead_Run();
    for (const HeadBand& b : Findhead_State().bands) {
        EXPECT_GE(b.left, 1);
        EXPECT_LE(b.right, p.width - 1);
    }
    for (int i = 0; i < Findhead_Count(); ++i) {
        EXPECT_LT(Findhead_Right(i), p.width - 1) << "head " << i;
    }
}

// The clef fills a line's first three spaces and a half: no grace head is taken there (a C clef's upper
// curl and its right edge read as one with its stem), while a black head there still is, and a grace head
// past them is too.
TEST_F(HeadFinderTest, NoGraceHeadIsTakenInTheClefsColumns) {
    Load(Page());
    HeadFinderState& s = Findhead_State();
    const int32_t y = (kTop + kGap) * 1024;
    const auto at = [&](int left, int type) {
        return HeadCandidate{0, -2, left, left + 12, y, 0, static_cast<uint8_t>(type)};
    };
    // The stave starts at column 50: 3 and 4 spaces on.
    s.lists[kHeadGrace].items = {at(110, kHeadGrace), at(130, kHeadGrace)};
    s.lists[kHeadSolid].items = {at(110, kHeadSolid)};
    Findhead_EmitHeads(kHeadGrace, kHeadGrace);
    Findhead_EmitHeads(kHeadSolid, kHeadSolid);
    std::vector<std::pair<int, int>> found;
    for (int i = 0; i < Findhead_Count(); ++i) {
        found.emplace_back(Findhead_Left(i), Findhead_Type(i));
    }
    const std::vector<std::pair<int, int>> expected = {{130, kHeadGrace}, {110, kHeadSolid}};
    EXPECT_EQ(found, expected);
}

TEST_F(HeadFinderTest, PatchesOverTenThousandPixelsAreRejected) {
    Load(Page());
    const int32_t y = Findstav_PosnY(0, 0, 400);
    // At a gap of 20 the patch is 25 rows high: 400 wide is 484 columns with its margins.
    const HeadCandidate wide{0, 0, 200, 600, y, 0, 0};
    EXPECT_EQ(Findhead_Classify(wide, kHeadSolid), kHeadRejected);
    EXPECT_EQ(Findhead_BestDistance(wide, kHeadSolid), UINT32_MAX);
    const HeadCandidate usual{0, 0, 380, 404, y, 0, 0};
    EXPECT_LT(Findhead_BestDistance(usual, kHeadSolid), UINT32_MAX);
}

TEST_F(HeadFinderTest, WidthUnitsAndNormalisedCost) {
    Load(Page());
    // 1/32 of the spacing, rounded half away from zero: 25 of 20 pixels is 40.
    EXPECT_EQ(Findhead_WidthUnits({0, 0, 100, 125, 0, 0, 0}), 40);
    EXPECT_EQ(Findhead_WidthUnits({0, 0, 100, 101, 0, 0, 0}), 2);  // 1.6

    HeadFinderState& s = Findhead_State();
    s.lists[kHeadSolid].penaltySum = 800;  // an allowance of 100
    const HeadTypeConstants& k = Findhead_Constants(kHeadSolid);
    for (int32_t cost : {k.floor - 300, k.floor, k.ceiling + 100, k.ceiling + 500}) {
        HeadRecord r{};
        r.type = kHeadSolid;
        r.cost = cost;
        s.heads.push_back(r);
    }
    EXPECT_EQ(Findhead_NormCost(0), 0);
    EXPECT_EQ(Findhead_NormCost(1), 0);
    EXPECT_EQ(Findhead_NormCost(2), 1024);
    EXPECT_GT(Findhead_NormCost(3), 1024);
    EXPECT_ENGINE_STOP(Findhead_NormCost(4), kEngineTagBadIndex);
}

TEST_F(HeadFinderTest, WithoutConfidentMinimsTheMinimsAreJudgedAtTheSolidWidth) {
    Load(Page());
    HeadFinderState& s = Findhead_State();
    // Forty confident solid heads 26 pixels wide (41.6 units), each at its own place.
    for (int i = 0; i < 40; ++i) {
        s.lists[kHeadSolid].items.push_back({0, -4 + i % 9, 100 + 40 * i, 126 + 40 * i, 0, 1450, 0});
    }
    // Minims with costs at their ceiling count for nothing; one of them far too wide.
    s.lists[kHeadMinim].items.push_back({0, 0, 2000, 2026, 0, 2900, 1});
    s.lists[kHeadMinim].items.push_back({0, 1, 2000, 2040, 0, 2900, 1});
    const HeadWidthStats solid = Findhead_WidthHistogram(kHeadSolid);
    EXPECT_GT(solid.score, 0);
    EXPECT_EQ(solid.extent, 2 * 42);
    EXPECT_EQ(Findhead_WidthHistogram(kHeadMinim).score, 0);
    EXPECT_EQ(Findhead_WidthHistogram(kHeadSemibreve).score, 0);

    Findhead_SizeStatistics();
    const int32_t s0 = std::min(solid.score, 1000);
    EXPECT_EQ(s.lists[kHeadSolid].penaltySum, s0);
    EXPECT_EQ(s.lists[kHeadMinim].penaltySum, s0 / 2);
    EXPECT_EQ(s.lists[kHeadSemibreve].penaltySum, s0 / 2);
    EXPECT_EQ(s.lists[kHeadGrace].penaltySum, 0);
    // The solid heads sit at their own width: no penalty. The minim of the solid width gets a small one
    // (it is judged at 110 % of it), the wide one a large one.
    EXPECT_EQ(s.lists[kHeadSolid].items[0].cost, 1450);
    const int32_t near = s.lists[kHeadMinim].items[0].cost - 2900;
    const int32_t wide = s.lists[kHeadMinim].items[1].cost - 2900;
    EXPECT_GT(near, 0);
    EXPECT_LT(near, s0 / 2);
    EXPECT_GT(wide, near);
}

// A final thick bar line as wide as a head is found as a head at every position of the stave. Kept, its
// candidates outweighed a page's heads in the width statistics, so that every real head was charged for
// being narrow. A chord in seconds over the whole stave is no stroke: its heads alternate sides.
TEST_F(HeadFinderTest, AnUprightStrokeOfHeadsIsNoHead) {
    Load(Page(2400));
    HeadFinderState& s = Findhead_State();
    std::vector<HeadCandidate>& solid = s.lists[kHeadSolid].items;
    // Thirty heads 26 pixels wide, a chord in seconds over the whole stave, and 19 bars 16 pixels wide
    // found at every position from above the stave to below it, but for the position left out.
    const auto fill = [&solid](int leftOut) {
        solid.clear();
        for (int i = 0; i < 30; ++i) {
            solid.push_back({0, -4 + i % 9, 100 + 40 * i, 126 + 40 * i, 0, 1450, 0});
        }
        for (int position = -4; position <= 4; ++position) {
            const int x = position % 2 == 0 ? 2000 : 2026;
            solid.push_back({0, position, x, x + 26, 0, 1450, 0});
        }
        for (int x = 1300; x < 1950; x += 35) {
            for (int position = -5; position <= 5; ++position) {
                if (position != leftOut) {
                    solid.push_back({0, position, x, x + 16, 0, 1300, 0});
                }
            }
        }
    };
    fill(99);
    Findhead_RejectUprightStrokes();
    for (size_t i = 0; i < solid.size(); ++i) {
        EXPECT_EQ(solid[i].cost, i < 39 ? 1450 : kHeadRejected) << i;
    }
    Findhead_SortLists();
    ASSERT_EQ(solid.size(), 39u);
    EXPECT_EQ(Findhead_WidthHistogram(kHeadSolid).extent, 2 * 42);
    Findhead_SizeStatistics();
    for (const HeadCandidate& c : solid) {
        EXPECT_EQ(c.cost, 1450) << c.left;  // the heads and the chord's, at their own width
    }

    // Short of the middle line the bars are no strokes: they stand for heads of their own width, and the
    // heads are charged for being wider.
    fill(0);
    Findhead_RejectUprightStrokes();
    Findhead_SortLists();
    EXPECT_EQ(solid.size(), 39u + 19u * 10u);
    Findhead_SizeStatistics();
    const auto head =
        std::find_if(solid.begin(), solid.end(), [](const HeadCandidate& c) { return c.left == 100; });
    ASSERT_NE(head, solid.end());
    EXPECT_GT(head->cost, 1450);
}

// A small C clef among a bar's notes: its thick bar, half a space wide and over three spaces tall, paired
// as grace heads on a grey scan; their stem, the clef's thin bar, was erased with them as sure and the
// clef was lost. Grace candidates whose middle columns stand in such a stroke are no heads; a grace head,
// a chord of grace heads stacked a third apart and touching across the line between them, and a stroke
// shorter than two spaces keep theirs.
TEST_F(HeadFinderTest, AGraceHeadInASolidStrokeIsNoHead) {
    TestPicture p = Page();
    const auto bar = [&p](int left, int top, int height) {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + 11; ++x) {
                p.Set(y, x);
            }
        }
    };
    const auto rowOf = [](int position) { return kTop + 2 * kGap + position * kGap / 2; };
    bar(400, kTop + 10, 64);      // the clef's thick bar, 3.2 spaces
    bar(500, rowOf(0) - 14, 28);  // 1.4 spaces
    DrawEllipse(p, 607, rowOf(-1), 7, 5, false);
    for (int position : {-1, 1}) {
        DrawEllipse(p, 707, rowOf(position), 8, 10, false);
    }
    Load(p);
    struct Case {
        const char* what;
        int left, right, position;
        bool rejected;
    };
    const Case cases[] = {
        {"the clef's bar, at its top", 400, 411, -3, true},
        {"the clef's bar, in its middle", 400, 411, 1, true},
        {"a short stroke", 500, 511, 0, false},
        {"a grace head", 600, 614, -1, false},
        {"the chord's upper head", 699, 715, -1, false},
        {"the chord's lower head", 699, 715, 1, false},
    };
    HeadFinderState& s = Findhead_State();
    s.lists[kHeadGrace].items.clear();
    for (const Case& c : cases) {
        s.lists[kHeadGrace].items.push_back({0, c.position, c.left, c.right, rowOf(c.position) * 1024, 1300,
                                             static_cast<uint8_t>(kHeadGrace)});
    }
    Findhead_RejectUprightStrokes();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(s.lists[kHeadGrace].items[i].cost == kHeadRejected, cases[i].rejected) << cases[i].what;
    }
}

TEST_F(HeadFinderTest, TheMiddleOfThreeStackedSemibrevesOrMinimsIsTakenFurther) {
    Load(Page());
    struct Case {
        const char* what;
        uint8_t type;
        int32_t middleDistance;
        int aboveShift;  // columns the head a third above stands right of the middle one
        bool below;      // a head a third below
        int belowStave;  // its stave
        int32_t want;
    };
    const Case cases[] = {
        {"both neighbours", kHeadSemibreve, 3557, 0, true, 0, 2830},
        {"a neighbour a pixel aside", kHeadSemibreve, 3557, 1, true, 0, 2830},
        {"too far from the references", kHeadSemibreve, 4000, 0, true, 0, kHeadRejected},
        {"no head below", kHeadSemibreve, 3557, 0, false, 0, kHeadRejected},
        {"the neighbour beside it", kHeadSemibreve, 3557, 6, true, 0, kHeadRejected},
        {"the head below on another stave", kHeadSemibreve, 3557, 0, true, 1, kHeadRejected},
        // A minim's neighbours cut into its hole as well: a 16-point page's middle minim measured 4394.
        {"minims, the middle one farther", kHeadMinim, 4394, 0, true, 0, 2830},
        {"minims, the middle one too far", kHeadMinim, 4600, 0, true, 0, kHeadRejected},
        {"minims, no head below", kHeadMinim, 4394, 0, false, 0, kHeadRejected},
    };
    for (const Case& c : cases) {
        std::vector<HeadCandidate> list = {
            {0, 0, 300 + c.aboveShift, 332 + c.aboveShift, 0, 2800, c.type},
            {0, 2, 300, 332, 0, kHeadRejected, c.type},
        };
        std::vector<uint32_t> distances = {2800, uint32_t(c.middleDistance)};
        if (c.below) {
            list.push_back({c.belowStave, 4, 300, 332, 0, 2830, c.type});
            distances.push_back(2830);
        }
        Findhead_AcceptStackedMiddles(&list, distances);
        EXPECT_EQ(list[1].cost, c.want) << c.what;
        EXPECT_EQ(list[0].cost, 2800) << c.what;
    }
    std::vector<HeadCandidate> list(2);
    EXPECT_ENGINE_STOP(Findhead_AcceptStackedMiddles(&list, {1}), kEngineTagBadArgument);
}

// Four or more heads stacked in thirds: each inner head touches another inner one, and is taken when the
// chain of such heads ends on a taken head each way.
TEST_F(HeadFinderTest, TheInnerHeadsOfLongerStacksAreTakenTogether) {
    Load(Page());
    struct Case {
        const char* what;
        std::vector<uint32_t> inner;  // distances of the rejected inner heads, top to bottom
        bool top, bottom;             // taken heads a third beyond the chain's ends
        uint8_t type;
        bool want;
    };
    const Case cases[] = {
        {"two inner semibreves", {3557, 3600}, true, true, kHeadSemibreve, true},
        {"three inner semibreves", {3557, 3600, 3650}, true, true, kHeadSemibreve, true},
        {"an inner semibreve on a ledger line", {3779, 3561}, true, true, kHeadSemibreve, true},
        {"an inner semibreve too far", {3950, 3561}, true, true, kHeadSemibreve, false},
        {"no taken head over the chain", {3557, 3600}, false, true, kHeadSemibreve, false},
        {"no taken head under the chain", {3557, 3600}, true, false, kHeadSemibreve, false},
        {"two inner minims", {4394, 4400}, true, true, kHeadMinim, true},
        {"a middle of three on a ledger line", {3779}, true, true, kHeadSemibreve, true},
    };
    for (const Case& c : cases) {
        std::vector<HeadCandidate> list;
        std::vector<uint32_t> distances;
        int32_t position = 0;
        if (c.top) {
            list.push_back({0, position, 300, 332, 0, 2800, c.type});
            distances.push_back(2800);
        }
        for (const uint32_t d : c.inner) {
            position += 2;
            list.push_back({0, position, 300, 332, 0, kHeadRejected, c.type});
            distances.push_back(d);
        }
        if (c.bottom) {
            list.push_back({0, position + 2, 300, 332, 0, 2830, c.type});
            distances.push_back(2830);
        }
        Findhead_AcceptStackedMiddles(&list, distances);
        const size_t first = c.top ? 1 : 0;
        for (size_t i = first; i < first + c.inner.size(); ++i) {
            EXPECT_EQ(list[i].cost, c.want ? 2830 : kHeadRejected) << c.what << ", inner head " << i - first;
        }
    }
}

// A chord's head between a third and a fourth: a taken head a third beyond it on one side and a fourth
// beyond on the other, over the same columns, take it as the middle of three in thirds; a fourth on both
// sides, or a fifth, does not.
TEST_F(HeadFinderTest, AHeadBetweenAThirdAndAFourthIsTakenFurther) {
    Load(Page());
    struct Case {
        const char* what;
        int32_t above, below;  // positions of the taken heads beyond the one at 4
        int32_t want;
    };
    const Case cases[] = {
        {"a third above, a fourth below", 2, 7, 2830},
        {"a fourth above, a third below", 1, 6, 2830},
        {"a fourth either side", 1, 7, kHeadRejected},
        {"a third above, a fifth below", 2, 8, kHeadRejected},
    };
    for (const Case& c : cases) {
        std::vector<HeadCandidate> list = {
            {0, c.above, 300, 332, 0, 2800, kHeadSemibreve},
            {0, 4, 300, 332, 0, kHeadRejected, kHeadSemibreve},
            {0, c.below, 300, 332, 0, 2830, kHeadSemibreve},
        };
        Findhead_AcceptStackedMiddles(&list, {2800, 3492, 2830});
        EXPECT_EQ(list[1].cost, c.want) << c.what;
    }
}

// The outer semibreve of a stack of three or more in thirds, the rim of the head beyond it cut into it and
// on a ledger line the line through it: taken a little further when the stack beyond it holds two heads or
// more, one of them taken, and the middle it ends is taken after it. A lone third, a head too far from the
// references, or a minim, is left.
TEST_F(HeadFinderTest, TheOuterSemibreveOfAStackIsTakenFurther) {
    Load(Page());
    struct Case {
        const char* what;
        uint8_t type;
        std::vector<uint32_t> distances;  // the outer head at position 6, then 4, 2, ... above it
        std::vector<int32_t> costs;       // the heads' costs after
    };
    const int32_t R = kHeadRejected;
    const Case cases[] = {
        {"under two taken heads", kHeadSemibreve, {3153, 2571, 2600}, {2571, 2571, 2600}},
        {"under a middle and a taken head", kHeadSemibreve, {3153, 3385, 2571}, {2571, 2571, 2571}},
        {"under one taken head", kHeadSemibreve, {3153, 2571}, {R, 2571}},
        {"too far from the references", kHeadSemibreve, {3500, 2571, 2600}, {R, 2571, 2600}},
        {"minims", kHeadMinim, {3153, 2571, 2600}, {R, 2571, 2600}},
    };
    for (const Case& c : cases) {
        std::vector<HeadCandidate> list;
        for (size_t k = 0; k < c.distances.size(); ++k) {
            const int32_t cost = c.distances[k] <= 3000 ? int32_t(c.distances[k]) : R;
            list.push_back({0, int32_t(6 - 2 * k), 300, 332, 0, cost, c.type});
        }
        Findhead_AcceptStackedMiddles(&list, c.distances);
        for (size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(list[k].cost, c.costs[k]) << c.what << ", head " << k;
        }
    }
}

// A chord's pair of minims a third apart, the outer one on a ledger line: the line through its hollow and
// the other's rim cut into it. It is taken as sure as the other when that one is taken, over the same
// columns, and it measures near enough; not within the stave, in a space, as a semibreve, nor beside a head
// that is not taken.
TEST_F(HeadFinderTest, TheOuterMinimOfAPairOnALedgerLineIsTakenFurther) {
    Load(Page());
    struct Case {
        const char* what;
        uint8_t type;
        int32_t position;  // of the outer head; the other stands a third nearer the stave's middle
        uint32_t distance;
        int32_t otherCost;
        int32_t want;
    };
    const int32_t R = kHeadRejected;
    const Case cases[] = {
        {"under the stave", kHeadMinim, 6, 3516, 2150, 2150},
        {"over the stave", kHeadMinim, -8, 3418, 2290, 2290},
        {"too far from the references", kHeadMinim, 6, 3700, 2150, R},
        {"on the stave's bottom line", kHeadMinim, 4, 3516, 2150, R},
        {"in the space under the ledger line", kHeadMinim, 7, 3516, 2150, R},
        {"semibreves", kHeadSemibreve, 6, 3516, 2150, R},
        {"beside a head not taken", kHeadMinim, 6, 3516, R, R},
    };
    for (const Case& c : cases) {
        const int32_t inward = c.position > 0 ? -2 : 2;
        std::vector<HeadCandidate> list = {
            {0, c.position, 300, 332, 0, R, c.type},
            {0, c.position + inward, 300, 332, 0, c.otherCost, c.type},
        };
        Findhead_AcceptStackedMiddles(&list, {c.distance, c.otherCost == R ? 4000u : uint32_t(c.otherCost)});
        EXPECT_EQ(list[0].cost, c.want) << c.what;
        EXPECT_EQ(list[1].cost, c.otherCost) << c.what;
    }
}

// The other head of a second, its rim against the head beside it: taken further when a taken head of its
// width stands a step above or below it about a head's width aside, as sure as that head.
TEST_F(HeadFinderTest, TheOtherHeadOfASecondIsTakenFurther) {
    Load(Page());
    struct Case {
        const char* what;
        uint8_t type;
        uint32_t distance;
        int32_t step;   // the taken head's position from the rejected one's
        int32_t aside;  // its columns right of the rejected one's (heads 41 wide)
        int32_t wider;  // columns it is wider by
        int32_t want;
    };
    const Case cases[] = {
        {"a second, the other head right", kHeadSemibreve, 3480, -1, 35, 0, 2745},
        {"a second, the other head left", kHeadSemibreve, 3294, 1, -36, 0, 2745},
        {"minims", kHeadMinim, 4300, 1, 36, 0, 2745},
        {"too far from the references", kHeadSemibreve, 4000, -1, 35, 0, kHeadRejected},
        {"a third apart", kHeadSemibreve, 3480, -2, 35, 0, kHeadRejected},
        {"over the same columns", kHeadSemibreve, 3480, -1, 4, 0, kHeadRejected},
        {"two heads' widths aside", kHeadSemibreve, 3480, -1, 80, 0, kHeadRejected},
        {"a head much wider", kHeadSemibreve, 3480, -1, 35, 12, kHeadRejected},
    };
    for (const Case& c : cases) {
        std::vector<HeadCandidate> list = {
            {0, 2, 1573, 1614, 0, kHeadRejected, c.type},
            {0, 2 + c.step, 1573 + c.aside, 1614 + c.aside + c.wider, 0, 2745, c.type},
        };
        Findhead_AcceptSecondsBeside(&list, {c.distance, 2745});
        EXPECT_EQ(list[0].cost, c.want) << c.what;
        EXPECT_EQ(list[1].cost, 2745) << c.what;
    }
    std::vector<HeadCandidate> list(2);
    EXPECT_ENGINE_STOP(Findhead_AcceptSecondsBeside(&list, {1}), kEngineTagBadArgument);
}

// Two semibreves a third apart over the same columns, neither taken: both taken, as sure as the least sure
// head kept, when the nearer measures within a stack's outer distance and the other within its middle one,
// or both within the middle one with the head between them beside them.
TEST_F(HeadFinderTest, TwoSemibrevesStackedInAThirdAreTakenTogether) {
    Load(Page());
    struct Case {
        const char* what;
        uint8_t type;
        uint32_t upper, lower;  // distances
        int32_t lowerPosition, lowerShift;
        bool want;
    };
    const Case cases[] = {
        {"a third on the ledger lines", kHeadSemibreve, 3002, 3114, 6, 0, true},
        {"the other near the middle distance", kHeadSemibreve, 3380, 3890, 6, 0, true},
        {"both past the outer distance", kHeadSemibreve, 3410, 3460, 6, 0, false},
        {"the other past the middle distance", kHeadSemibreve, 3100, 3950, 6, 0, false},
        {"a fourth apart", kHeadSemibreve, 3002, 3114, 7, 0, false},
        {"a second apart", kHeadSemibreve, 3002, 3114, 5, 0, false},
        {"not over the same columns", kHeadSemibreve, 3002, 3114, 6, 5, false},
        {"minims", kHeadMinim, 3002, 3114, 6, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<HeadCandidate> list = {
            {0, 4, 300, 332, 0, kHeadRejected, c.type},
            {0, c.lowerPosition, 300 + c.lowerShift, 332 + c.lowerShift, 0, kHeadRejected, c.type},
        };
        Findhead_AcceptStackedPairs(&list, {c.upper, c.lower});
        const int32_t want = c.want ? Findhead_LargestCost(c.type) - 1 : kHeadRejected;
        EXPECT_EQ(list[0].cost, want) << c.what;
        EXPECT_EQ(list[1].cost, want) << c.what;
    }
    // Farther from the references, the two are taken with the head of the step between them when it stands
    // beside them, its far edge a head's width out: a cluster of seconds, all three taken.
    struct Cluster {
        const char* what;
        int32_t left, right;  // the middle head's columns, at position 5
        uint32_t distance;
        bool want;
    };
    const Cluster clusters[] = {
        {"the middle head left", 274, 304, 3400, true},
        {"the middle head right", 328, 358, 3400, true},
        {"the middle head too far from the references", 274, 304, 3950, false},
        {"the middle head over the same columns", 300, 332, 3400, false},
        {"the middle head clear of the others", 262, 292, 3400, false},
    };
    for (const Cluster& c : clusters) {
        std::vector<HeadCandidate> list = {
            {0, 4, 300, 332, 0, kHeadRejected, kHeadSemibreve},
            {0, 6, 300, 332, 0, kHeadRejected, kHeadSemibreve},
            {0, 5, c.left, c.right, 0, kHeadRejected, kHeadSemibreve},
        };
        Findhead_AcceptStackedPairs(&list, {3629, 3584, c.distance});
        const int32_t want = c.want ? Findhead_LargestCost(kHeadSemibreve) - 1 : kHeadRejected;
        for (const HeadCandidate& h : list) {
            EXPECT_EQ(h.cost, want) << c.what << ", position " << h.position;
        }
    }
    // A taken head a third away is no pair: the stacks' own rules judge the other.
    std::vector<HeadCandidate> list = {
        {0, 4, 300, 332, 0, 2800, kHeadSemibreve},
        {0, 6, 300, 332, 0, kHeadRejected, kHeadSemibreve},
    };
    Findhead_AcceptStackedPairs(&list, {2800, 3114});
    EXPECT_EQ(list[1].cost, kHeadRejected);
    EXPECT_ENGINE_STOP(Findhead_AcceptStackedPairs(&list, {1}), kEngineTagBadArgument);
}

// A rejected candidate a step from a taken semibreve (columns 300 to 332), too wide as its near edge lies
// inside that head: a twin as wide as the taken head, cut back from its far edge, when that edge stands a
// head's width aside, give or take a quarter. The twin keeps the candidate's stave, position, row and type.
TEST_F(HeadFinderTest, TheTooWideOtherHeadOfASecondGetsATwin) {
    Load(Page());
    struct Case {
        const char* what;
        int32_t position, left, right;  // the rejected candidate's
        int32_t cost;
        bool present;  // the list holds a candidate over the twin's columns, a pixel wider each side
        int32_t twinLeft, twinRight;  // 0, 0: no twin
    };
    const Case cases[] = {
        {"the other head right", 1, 320, 360, kHeadRejected, false, 328, 360},
        {"the other head left", 3, 270, 312, kHeadRejected, false, 270, 302},
        {"its near edge beyond the taken head", 1, 333, 372, kHeadRejected, false, 0, 0},
        {"no wider than the taken head", 1, 320, 354, kHeadRejected, false, 0, 0},
        {"a third apart", 4, 320, 360, kHeadRejected, false, 0, 0},
        {"its far edge too far", 1, 310, 380, kHeadRejected, false, 0, 0},
        {"its far edge too near", 1, 305, 352, kHeadRejected, false, 0, 0},
        {"taken itself", 1, 320, 360, 2900, false, 0, 0},
        {"a candidate over the twin's columns", 1, 320, 360, kHeadRejected, true, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<HeadCandidate> list = {
            {0, 2, 300, 332, 5120, 2745, kHeadSemibreve},
            {0, c.position, c.left, c.right, 4096, c.cost, kHeadSemibreve},
        };
        if (c.present) {
            list.push_back({0, c.position, 327, 361, 4096, kHeadRejected, kHeadSemibreve});
        }
        const std::vector<HeadCandidate> twins = Findhead_SecondTwins(list);
        if (c.twinLeft == 0) {
            EXPECT_TRUE(twins.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(twins.size(), 1u) << c.what;
        EXPECT_EQ(twins[0].left, c.twinLeft) << c.what;
        EXPECT_EQ(twins[0].right, c.twinRight) << c.what;
        EXPECT_EQ(twins[0].position, c.position) << c.what;
        EXPECT_EQ(twins[0].y, 4096) << c.what;
        EXPECT_EQ(twins[0].cost, kHeadRejected) << c.what;
        EXPECT_EQ(twins[0].type, kHeadSemibreve) << c.what;
    }
}

TEST_F(HeadFinderTest, AttachmentsMoveThroughTheirStates) {
    Load(Page());
    HeadFinderState& s = Findhead_State();
    s.heads.assign(3, HeadRecord{});
    for (HeadRecord& r : s.heads) {
        r.y = 300;
        r.firstAttach = r.secondAttach = {-1, -1};
    }
    struct Step {
        int kind;
        int state;
    };
    const struct {
        std::vector<Step> steps;
    } cases[] = {
        {{{2, 2}, {2, 5}, {3, 5}}},
        {{{1, 1}, {2, 1}, {3, 6}}},
        {{{3, 3}, {1, 6}}},
    };
    for (int h = 0; h < 3; ++h) {
        int n = 0;
        for (const Step& st : cases[h].steps) {
            Findhead_AddAttach(h, 100 + n, n, st.kind, 7 * n);
            int32_t dx = -1;
            EXPECT_EQ(Findhead_GetAttach(h, &dx), st.state) << "head " << h << " step " << n;
            EXPECT_EQ(dx, 7 * n);
            ++n;
        }
        EXPECT_EQ(Findhead_FirstAttach(h).symbolType, 100);
        EXPECT_EQ(Findhead_SecondAttach(h).symbolIndex, h == 1 ? 2 : 1);
    }
    EXPECT_EQ(Findhead_FirstAttach(99).symbolType, -1);
    for (int i = 0; i < 7; ++i) {
        Findhead_AppendAttach(0, 10 + i, i);
    }
    HeadAttachPair list[6];
    EXPECT_EQ(Findhead_GetAttachList(0, list), 6);
    EXPECT_EQ(list[5].symbolType, 15);
    Findhead_CountSide(0, 301);
    Findhead_CountSide(0, 300);
    Findhead_CountSide(0, 299);
    EXPECT_EQ(Findhead_SideCount(0), 2);
    Findhead_SetFlag(2);
    EXPECT_EQ(Findhead_Flag(2), 1);
    EXPECT_ENGINE_STOP(Findhead_AddAttach(3, 0, 0, 1, 0), kEngineTagBadIndex);
}

TEST_F(HeadFinderTest, OutlinesAndHeadsFromBoxes) {
    Load(Page());
    const int32_t y = (Findstav_PosnY(0, 0, 400) + 512) >> 10;
    Findhead_AddFromBox(51, {390, y - 10, 420, y + 10}, 1234);
    Findhead_AddFromBox(50, {500, y - 10, 540, y + 10}, 1500);
    Findhead_AddFromBox(51, {600, y - 8, 630, y}, 1500);              // 4 pixels off its position
    Findhead_AddFromBox(51, {600, kTop - 70, 630, kTop - 50}, 1500);  // above the space over the stave
    ASSERT_EQ(Findhead_Count(), 2);
    EXPECT_EQ(Findhead_Type(0), kHeadSemibreve);
    EXPECT_EQ(Findhead_Place(0).position, 0);
    EXPECT_EQ(Findhead_Type(1), kHeadBreve);
    EXPECT_ENGINE_STOP(Findhead_AddFromBox(52, {0, 0, 1, 1}, 0), kEngineTagBadArgument);
    EXPECT_EQ(Findhead_OutlineSize(), 15);

    EraseShape shape;
    Findhead_Outline(0, &shape);
    ASSERT_EQ(shape.triangleCount, kHeadOutlineSegments);
    for (int k = 0; k < shape.triangleCount; ++k) {
        EXPECT_EQ(shape.triangles[k].row[2], y);
        EXPECT_EQ(shape.triangles[k].column[2], 405);
        EXPECT_GE(shape.triangles[k].column[0], 390 - 3);
        EXPECT_LE(shape.triangles[k].column[0], 420 + 3);
    }
    Pixerase_FreeShape(&shape);
    // A breve has no outline and no cost scale.
    EXPECT_ENGINE_STOP(Findhead_Outline(1, &shape), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Findhead_NormCost(1), kEngineTagBadArgument);

    int* found = nullptr;
    EXPECT_EQ(Lnheadpt_Query(4, 380, y - 2, 400, y + 2, &found), 1);
    Heap_FreeOf(found);
    Findhead_RemovePoints(0);
    found = nullptr;
    EXPECT_EQ(Lnheadpt_Query(4, 380, y - 2, 400, y + 2, &found), 0);
    Heap_FreeOf(found);
}

TEST_F(HeadFinderTest, DrawnHeadsAreFoundOnTheirPositions) {
    TestPicture p = Page();
    struct Drawn {
        int x;
        int position;
        bool open;
    };
    const Drawn drawn[] = {
        {300, 0, false}, {400, -1, false}, {500, 3, false}, {600, 2, true}, {700, -3, true}};
    for (const Drawn& d : drawn) {
        DrawEllipse(p, d.x, kTop + 2 * kGap + d.position * kGap / 2 + 1, 12, 9, d.open);
    }
    Load(p);
    Findhead_Run();
    for (const Drawn& d : drawn) {
        bool found = false;
        for (int i = 0; i < Findhead_Count(); ++i) {
            const HeadRecord& h = Findhead_At(i);
            found = found || (h.position == d.position && h.left < d.x && h.right > d.x &&
                              h.type == (d.open ? kHeadMinim : kHeadSolid));
        }
        std::string near;
        for (int i = 0; i < Findhead_Count(); ++i) {
            const HeadRecord& h = Findhead_At(i);
            if (h.left < d.x + 30 && h.right > d.x - 30) {
                near += " (" + std::to_string(h.left) + "-" + std::to_string(h.right) + " type " +
                        std::to_string(h.type) + " position " + std::to_string(h.position) + " cost " +
                        std::to_string(h.cost) + ")";
            }
        }
        EXPECT_TRUE(found) << "head at " << d.x << ", position " << d.position << "; found near it:" << near;
    }
}

}  // namespace
