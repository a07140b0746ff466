// Cross heads on a drawn stave: in a space, on a line and on a ledger line, stem up or down, found once by
// the search as crotchets with the cross style; crossings that are no head (no stem, too narrow, a sharp,
// a filled head); and the stem measured from the head's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "assembly/stem_candidates.h"
#include "documents/page_store/page_buffer.h"
#include "stages/heads/cross_heads.h"
#include "stages/heads/tests/notehead_page.h"

namespace {

class CrossHeads : public NoteheadPageTest {
protected:
    void SetUp() override {
        NoteheadPageTest::SetUp();
        SetStaffScale(&stave_, 0);
        NoteheadState.NoteheadWidth = 24;
    }

    // A cross as the engravers draw it at a gap of 20: two strokes, runs of run pixels (6; a scan's blur
    // widens them), from the corners of a box width wide and 2 * half + 1 high to its middle, with a stem
    // of stem pixels up from the top right end or down from the bottom left one (none when 0). Ledger lines
    // as for a head.
    void Cross(int x, int position, bool up, int stem = 60, int width = 24, int half = 9, int run = 6) {
        const int yc = YOf(position);
        const int cx = x + width / 2;
        for (int r = -half; r <= half; ++r) {
            const int reach = (width / 2 - run / 2) * std::abs(r) / half;
            for (int k = -run / 2; k < run - run / 2; ++k) {
                Set(cx - reach + k, yc + r);
                Set(cx + reach + k, yc + r);
            }
        }
        for (int r = 0; r < stem; ++r) {
            for (int k = 0; k < 2; ++k) {
                if (up)
                    Set(x + width - 2 + k, yc - half - r);
                else
                    Set(x + k, yc + half + r);
            }
        }
        LedgerLines(x - 5, x + width + 5, position);
    }

    // Evaluates the columns x0 to x1 over the band of the position's scan, as the stave scan does.
    NoteheadSlot Evaluate(int x0, int x1, int position) const {
        return RateColumns(
            x0, x1, position,
            [](const NoteheadPage& page, const NoteheadBand& band, bool line, NoteheadSlot* slot) {
                return EvaluateCrossHead(page, band, line, NoteheadState.NoteheadWidth, slot);
            });
    }
};

TEST_F(CrossHeads, ACrossWithAStemIsRatedInItsBox) {
    struct Case {
        const char* what;
        int position;
        bool up;
        int run = 6;     // the strokes' runs
        int ledger = 2;  // the ledger line's thickness
    };
    const Case cases[] = {
        {"in a space, stem up", 15, true},
        {"in a space, stem down", 19, false},
        {"on a line, stem up", 14, true},
        {"on a line, stem down", 18, false},
        {"in the space over the stave", 21, true},
        {"on a ledger line", 22, true},
        // As a scan gives them: strokes widened (still joined a third of the way to their ends), a ledger
        // line drawn twice as thick as the stave's lines.
        {"with wide strokes", 15, true, 9},
        {"on a thick ledger line", 22, true, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        Cross(400, c.position, c.up, 60, 24, 9, c.run);
        for (int t = 2; t < c.ledger; ++t) {
            for (int x = 395; x <= 429; ++x) {
                Set(x, YOf(c.position) + t - 1);
            }
        }
        const NoteheadSlot slot = Evaluate(392, 408, c.position);
        EXPECT_GE(slot.confidence, 92);
        EXPECT_NEAR(slot.left, 400, 2);
        EXPECT_NEAR(slot.right, 423, 2);
        // Rated at the neighbouring positions it is no head.
        EXPECT_EQ(Evaluate(392, 408, c.position + 1).confidence, 0);
        EXPECT_EQ(Evaluate(392, 408, c.position - 1).confidence, 0);
    }
}

TEST_F(CrossHeads, CrossingsThatAreNoHead) {
    Cross(300, 15, true, 0);          // no stem
    Cross(400, 15, true, 25);         // a stem shorter than two gaps
    Cross(500, 15, true, 60, 12, 5);  // a double sharp's size, on a stem
    Head(600, 15, false);             // a filled head on its stem
    for (int r = 0; r < 60; ++r) {
        Set(623, YOf(15) - r);
    }
    EXPECT_EQ(Evaluate(292, 308, 15).confidence, 0);
    EXPECT_EQ(Evaluate(392, 408, 15).confidence, 0);
    EXPECT_EQ(Evaluate(492, 508, 15).confidence, 0);
    EXPECT_EQ(Evaluate(592, 608, 15).confidence, 0);
}

TEST_F(CrossHeads, TheSearchMakesCrotchetsOfCrossStyle) {
    Cross(300, 15, true);
    Cross(400, 18, false);
    Cross(500, 21, true);
    Head(600, 16, false);
    ASSERT_TRUE(Run());
    std::vector<std::pair<int, int>> crosses;
    int normal = 0;
    for (const NoteRecord& r : Live()) {
        if (r.headStyle == 1) {
            EXPECT_EQ(r.value, 5);
            crosses.push_back({r.left, r.position});
        } else {
            ++normal;
        }
    }
    std::sort(crosses.begin(), crosses.end());
    ASSERT_EQ(crosses.size(), 3u);
    const std::pair<int, int> drawn[] = {{300, 15}, {400, 18}, {500, 21}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(crosses[k].first, drawn[k].first, 2);
        EXPECT_EQ(crosses[k].second, drawn[k].second);
    }
    EXPECT_EQ(normal, 1);
}

TEST_F(CrossHeads, TheStemIsMeasuredFromTheHeadsEnd) {
    // The stem measurement reads the page's size from the page buffer.
    const auto savedInfo = MainPageBuffer.pictureInfo;
    MainPageBuffer.pictureInfo.width = kWidth;
    MainPageBuffer.pictureInfo.height = kHeight;
    // Two gaps and a half of stem up from the top right end of a cross in the space over the stave, and
    // three down from the bottom left end of one inside it.
    Cross(300, 21, true, 50);
    Cross(400, 15, false, 60);
    NoteRecord up{}, down{};
    up.left = 300, up.right = 323, up.top = YOf(21) - 8, up.bottom = YOf(21) + 8, up.headStyle = 1;
    down.left = 400, down.right = 423, down.top = YOf(15) - 8, down.bottom = YOf(15) + 8, down.headStyle = 1;
    NoteRecord normal = up;
    normal.headStyle = 0;
    std::vector<NoteRecord> notes = {up, down, normal};
    int32_t count = 3;
    const int32_t imageWords = rowBytes_ / 4 - 1;
    // Measured from the middles of the heads' sides, as new heads are, the short stem is none.
    std::vector<NoteRecord> plain = notes;
    MeasureStemCandidates(bits_.data(), imageWords, plain.data(), &count, 0, &stave_, 1, 0, 0, kGap / 2.0f);
    EXPECT_EQ(plain[0].stemLength[1], 0);

    CrossHeads_MeasureStems(bits_.data(), imageWords, notes.data(), &count, 0, &stave_, 1, kGap / 2.0f, 0);
    EXPECT_EQ(notes[0].stemLength[1], 2);
    EXPECT_EQ(notes[0].stemLength[2], 0);
    EXPECT_GE(notes[1].stemLength[2], 2);
    EXPECT_EQ(notes[1].stemLength[1], 0);
    // The stems' columns, as the measurement places them in its windows: the up-stem (322 and 323) near
    // the right end of a window ending 4 units past the head, the down-stem (400 and 401) 4 units into one
    // starting before it.
    EXPECT_NEAR(notes[0].stemShape[1] & 0xff, 323 + 12 - 323, 2);
    EXPECT_NEAR(notes[1].stemShape[2] & 0xff, 400 - (400 - 12), 2);
    // A head of another style keeps what it has.
    EXPECT_EQ(notes[2].stemLength[1], 0);
    // A longer stem measured already stays.
    notes[0].stemLength[1] = 4;
    CrossHeads_MeasureStems(bits_.data(), imageWords, notes.data(), &count, 0, &stave_, 1, kGap / 2.0f, 0);
    EXPECT_EQ(notes[0].stemLength[1], 4);
    MainPageBuffer.pictureInfo = savedInfo;
}

}  // namespace
