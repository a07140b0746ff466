// Circled cross heads on a drawn stave: a cross inside a ring, in the spaces, rated as a cross head and
// nowhere a step off; shapes that are none (an open head, a ring with one diagonal or a level bar, a
// cross with no ring, a ring open at the top, one on a line); and the search's record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stages/heads/cross_heads.h"
#include "stages/heads/tests/notehead_page.h"

namespace {

// How a test draws its head, as LilyPond draws one at a gap of 20: a ring 33 wide and 27 high, 3 thick,
// and two strokes 5 thick from its inner corners through its middle.
struct Ring {
    bool first = true;   // the stroke from the top left to the bottom right
    bool second = true;  // the stroke from the bottom left to the top right
    bool bar = false;    // a level bar through the middle in place of the strokes
    bool openTop = false;
    int stem = 60;  // up from the ring's right side
};

class CircledCrossHeads : public NoteheadPageTest {
protected:
    // A circled cross whose ring's left side is x, centred on the position's row.
    void Circled(int x, int position, const Ring& r = Ring()) {
        const int yc = YOf(position);
        const double cx = x + 16, rx = 16.5, ry = 13.5;
        for (int dy = -14; dy <= 14; ++dy) {
            for (int dx = -17; dx <= 17; ++dx) {
                const double outer = (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry);
                const double inner = (dx * dx) / ((rx - 3) * (rx - 3)) + (dy * dy) / ((ry - 3) * (ry - 3));
                if (outer <= 1.0 && inner > 1.0 && !(r.openTop && dy < -8 && std::abs(dx) < 8))
                    Set(static_cast<int>(cx) + dx, yc + dy);
            }
        }
        for (int dy = -10; dy <= 10; ++dy) {
            const int reach = static_cast<int>(std::lround(dy * 12.0 / 10.0));
            for (int k = -2; k <= 2; ++k) {
                if (r.first)
                    Set(static_cast<int>(cx) + reach + k, yc + dy);
                if (r.second)
                    Set(static_cast<int>(cx) - reach + k, yc + dy);
            }
        }
        if (r.bar) {
            for (int dx = -12; dx <= 12; ++dx) {
                for (int k = -2; k <= 2; ++k)
                    Set(static_cast<int>(cx) + dx, yc + k);
            }
        }
        for (int y = yc - r.stem; y < yc; ++y) {
            for (int c = x + 31; c < x + 34; ++c)
                Set(c, y);
        }
    }

    NoteheadSlot Evaluate(int x0, int x1, int position) const {
        return RateColumns(x0, x1, position, EvaluateCircledCrossHead);
    }
};

TEST_F(CircledCrossHeads, ACircledCrossIsRatedInItsBox) {
    for (const int position : {13, 15, 17, 19, 21}) {
        SCOPED_TRACE(position);
        ClearPage();
        Circled(300, position);
        const NoteheadSlot slot = Evaluate(296, 304, position);
        EXPECT_EQ(slot.confidence, 100);
        EXPECT_NEAR(slot.left, 300, 1);
        EXPECT_NEAR((slot.top + slot.bottom) / 2, YOf(position), 1);
        EXPECT_EQ(Evaluate(296, 304, position + 2).confidence, 0);
        EXPECT_EQ(Evaluate(296, 304, position - 2).confidence, 0);
    }
}

TEST_F(CircledCrossHeads, ShapesThatAreNone) {
    Ring slashed;
    slashed.second = false;
    Ring level;
    level.first = level.second = false;
    level.bar = true;
    Ring open;
    open.openTop = true;
    struct Case {
        const char* what;
        Ring ring;
        int position;
    };
    const Case cases[] = {
        {"a ring with one diagonal", slashed, 15},
        {"a ring with a level bar", level, 15},
        {"a ring open at the top", open, 15},
        {"on a line", {}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        Circled(300, c.position, c.ring);
        EXPECT_EQ(Evaluate(290, 310, c.position).confidence, 0);
    }
    // The font's open head, and a cross with no ring about it.
    ClearPage();
    Head(300, 15, true);
    EXPECT_EQ(Evaluate(290, 310, 15).confidence, 0);
    ClearPage();
    Circled(300, 15);
    for (int y = YOf(15) - 14; y <= YOf(15) + 14; ++y) {
        for (int c = 299; c <= 334; ++c) {
            const double dx = c - 316.0, dy = y - YOf(15);
            if ((dx * dx) / (16.5 * 16.5) + (dy * dy) / (13.5 * 13.5) > 0.55)
                bits_[static_cast<size_t>(y) * rowBytes_ + c / 8] &= static_cast<uint8_t>(~(1 << (c % 8)));
        }
    }
    DrawStave();
    EXPECT_EQ(Evaluate(290, 310, 15).confidence, 0);
}

// The search makes a crotchet of the cross style of it, and no other record.
TEST_F(CircledCrossHeads, TheSearchMakesACrossHead) {
    NoteheadState.NoteheadWidth = 24;
    Circled(300, 15);
    ASSERT_TRUE(Run());
    const std::vector<NoteRecord> live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].headStyle, 1);
    EXPECT_EQ(live[0].value, 5);
    EXPECT_EQ(live[0].position, 15);
}

}  // namespace
