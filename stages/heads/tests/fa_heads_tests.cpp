// Fa heads on a drawn stave: the filled right triangle with its stem up (level side at its top) or down
// (level side at its bottom), in spaces, on lines and on ledger lines, rated as a filled head and nowhere a
// step off; shapes that are no fa (no stem, the level side away from the stem, a beam's end, a beam's
// corner at its stem, a square head, the font's own head); the search's records; and the heads rated
// inside a fa.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "stages/heads/fa_heads.h"
#include "stages/heads/tests/notehead_page.h"

namespace {

// How a test draws its fa, at a gap of 20 as LilyPond draws one: 20 rows high and 28 columns wide, the
// falling side moving 1.4 columns a row, the stem 3 wide and 50 long from the upright side's end. An
// outline's sides are 3 rows (the level one) and 3 columns (the upright one) thick; a row crosses its
// falling side over 4 columns.
struct Fa {
    int stem = 1;             // 1 up from the top right corner, -1 down from the bottom left one, 0 none
    bool levelAtStem = true;  // false: the level side away from the stem (the triangle turned over)
    int wide = 28;
    bool outline = false;
    bool uprightRight = true;  // with no stem, the upright side on the right, the level side at the top
};

class FaHeads : public NoteheadPageTest {
protected:
    // A fa whose left edge is x, centred on the position's row, with its ledger lines; answers its right.
    int Draw(int x, int position, const Fa& f = Fa()) {
        const int top = YOf(position) - 10, bottom = top + 19;
        const int right = x + f.wide - 1;
        const bool up = f.stem > 0 || (f.stem == 0 && f.uprightRight);
        for (int y = top; y <= bottom; ++y) {
            // Rows down from the level side: with the stem up the level side is the top, else the bottom.
            const bool levelTop = up == f.levelAtStem;
            const int fromLevel = levelTop ? y - top : bottom - y;
            const int cut = fromLevel * f.wide / 20;
            // The upright side is the stem's: right with the stem up, left with it down.
            const int from = up ? x + cut : x, to = up ? right : right - cut;
            for (int c = from; c <= to; ++c) {
                const bool side = up ? c > right - 3 : c < x + 3;
                const bool slant = up ? c < from + 4 : c > to - 4;
                if (!f.outline || fromLevel < 3 || side || slant)
                    Set(c, y);
            }
        }
        if (f.stem > 0) {
            for (int y = top - 50; y < top; ++y) {
                for (int c = right - 2; c <= right; ++c)
                    Set(c, y);
            }
        } else if (f.stem < 0) {
            for (int y = bottom + 1; y <= bottom + 50; ++y) {
                for (int c = x; c < x + 3; ++c)
                    Set(c, y);
            }
        }
        LedgerLines(x - 5, right + 5, position);
        return right;
    }
    // Rates into the slots as the search does; answers the given slot, and expects no other filled.
    NoteheadSlot EvaluateIn(int slotIndex, int x0, int x1, int position) const {
        std::vector<NoteheadSlot> slots(kNoteheadSlots);
        const int p = 30 - position;
        for (int x = x0; x <= x1; ++x) {
            EvaluateFaHead(Page(), BandAt(x, p), Stave_PositionOnLine(p, stave_), slots.data());
        }
        ExpectOnlySlotRated(slots.data(), slotIndex);
        return slots[slotIndex];
    }
    NoteheadSlot Evaluate(int x0, int x1, int position) const {
        return RateColumns(
            x0, x1, position,
            [](const NoteheadPage& page, const NoteheadBand& band, bool line, NoteheadSlot* slot) {
                NoteheadSlot slots[kNoteheadSlots];
                slots[kSlotBlack] = *slot;
                EvaluateFaHead(page, band, line, slots);
                ExpectOnlySlotRated(slots, kSlotBlack);
                *slot = slots[kSlotBlack];
            });
    }
};

TEST_F(FaHeads, AFaIsRatedAsAFilledHead) {
    struct Case {
        const char* what;
        int position;
        int stem;
    };
    const Case cases[] = {
        {"in a space, its stem up", 15, 1},
        {"in a space, its stem down", 17, -1},
        {"on a line, its stem up", 14, 1},
        {"on the top line, its stem down", 20, -1},
        {"on a ledger line under the stave, its stem up", 8, 1},
        {"on a ledger line over the stave, its stem down", 24, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        Fa f;
        f.stem = c.stem;
        const int right = Draw(300, c.position, f);
        const NoteheadSlot slot = Evaluate(290, 330, c.position);
        EXPECT_GE(slot.confidence, 92);
        EXPECT_NEAR(slot.left, 300, 1);
        EXPECT_NEAR(slot.right, right, 1);
        EXPECT_NEAR((slot.top + slot.bottom) / 2, YOf(c.position), 2);
        EXPECT_EQ(slot.bottom - slot.top, kGap);
        EXPECT_EQ(Evaluate(290, 330, c.position + 1).confidence, 0);
        EXPECT_EQ(Evaluate(290, 330, c.position - 1).confidence, 0);
    }
}

// The fa minim and semibreve are outlines, the minim with its stem as the crotchet has it, the semibreve
// with none, its upright side on either side.
TEST_F(FaHeads, AnOutlineIsRatedAsAnOpenHead) {
    struct Case {
        const char* what;
        int position;
        int stem;
        bool uprightRight;
        int slot;
    };
    const Case cases[] = {
        {"a minim in a space, its stem up", 15, 1, true, kSlotMinim},
        {"a minim in a space, its stem down", 17, -1, false, kSlotMinim},
        {"a minim on a line, its stem up", 14, 1, true, kSlotMinim},
        {"a minim on a ledger line over the stave, its stem down", 22, -1, false, kSlotMinim},
        {"a semibreve in a space, upright on the right", 15, 0, true, kSlotSemibreve},
        {"a semibreve on a line, upright on the left", 16, 0, false, kSlotSemibreve},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        Fa f;
        f.stem = c.stem;
        f.outline = true;
        f.uprightRight = c.uprightRight;
        const int right = Draw(300, c.position, f);
        const NoteheadSlot slot = EvaluateIn(c.slot, 290, 330, c.position);
        EXPECT_GE(slot.confidence, 92);
        EXPECT_NEAR(slot.left, 300, 1);
        EXPECT_NEAR(slot.right, right, 1);
        EXPECT_NEAR((slot.top + slot.bottom) / 2, YOf(c.position), 2);
        EXPECT_EQ(EvaluateIn(c.slot, 290, 330, c.position + 1).confidence, 0);
        EXPECT_EQ(EvaluateIn(c.slot, 290, 330, c.position - 1).confidence, 0);
    }
}

TEST_F(FaHeads, ShapesThatAreNoFa) {
    struct Case {
        const char* what;
        Fa fa;
    };
    Fa noStem;  // a fa semibreve is drawn in outline: a filled one has a stem
    noStem.stem = 0;
    Fa turned;  // the level side at the point's end: a flag's shape
    turned.levelAtStem = false;
    Fa turnedDown = turned;
    turnedDown.stem = -1;
    Fa beamEnd;  // a beam's end at its stem, three gaps long
    beamEnd.wide = 60;
    const Case cases[] = {
        {"no stem", noStem},
        {"the level side away from the stem, stem up", turned},
        {"the level side away from the stem, stem down", turnedDown},
        {"a beam's end", beamEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        Draw(300, 15, c.fa);
        EXPECT_EQ(Evaluate(280, 370, 15).confidence, 0);
    }
    {
        // A beam that leaves a stem's top and falls to the next stem: from the stem it widens as a fa's
        // long side does, but runs on past the stem's end.
        SCOPED_TRACE("a beam's corner at its stem");
        ClearPage();
        const int top = YOf(17) - 6;
        for (int c = 0; c < 70; ++c) {
            const int y0 = top + c / 2;
            for (int y = y0; y < y0 + 10; ++y)
                Set(300 + c, y);
        }
        for (int y = top; y < top + 70; ++y) {
            for (int c = 300; c < 303; ++c)
                Set(c, y);
        }
        EXPECT_EQ(Evaluate(280, 370, 17).confidence, 0);
        EXPECT_EQ(Evaluate(280, 370, 16).confidence, 0);
    }
    {
        SCOPED_TRACE("a square head");
        ClearPage();
        for (int y = YOf(15) - 10; y < YOf(15) + 10; ++y) {
            for (int c = 300; c < 326; ++c)
                Set(c, y);
        }
        for (int y = YOf(15) - 60; y < YOf(15) - 10; ++y) {
            for (int c = 323; c < 326; ++c)
                Set(c, y);
        }
        EXPECT_EQ(Evaluate(280, 340, 15).confidence, 0);
    }
    // The music font's filled head, with a stem up from its right side and down from its left.
    for (const int stem : {1, -1}) {
        SCOPED_TRACE(stem > 0 ? "the font's head, its stem up" : "the font's head, its stem down");
        ClearPage();
        Head(300, 15, false);
        for (int y = YOf(15) - 70; y < YOf(15) + 70; ++y) {
            if (stem > 0 ? y < YOf(15) : y > YOf(15)) {
                for (int c = stem > 0 ? 321 : 300; c < (stem > 0 ? 324 : 303); ++c)
                    Set(c, y);
            }
        }
        EXPECT_EQ(Evaluate(280, 340, 15).confidence, 0);
    }
}

// The search makes one record of each fa, a crotchet at its place.
TEST_F(FaHeads, TheSearchMakesFaHeads) {
    Fa down;
    down.stem = -1;
    Draw(300, 13, {});
    Draw(450, 16, {});
    Draw(600, 17, down);
    Draw(750, 20, down);
    ASSERT_TRUE(Run());
    std::vector<std::pair<int, int>> found;  // left, position
    for (const NoteRecord& n : Live()) {
        EXPECT_EQ(n.value, 5);
        EXPECT_EQ(n.headStyle, kHeadFa);
        found.emplace_back(n.left, n.position);
    }
    std::sort(found.begin(), found.end());
    const std::vector<std::pair<int, int>> expected = {{300, 13}, {450, 16}, {600, 17}, {750, 20}};
    ASSERT_EQ(found.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(found[k].first, expected[k].first, 1);
        EXPECT_EQ(found[k].second, expected[k].second);
    }
}

// The engine reads a stem-down fa's wider half as a head of its own, narrower than the fa: a live record
// whose middle lies inside a fa at its position goes (the engine's marked gone), and so does the search's
// filled head there; a head beside it stays.
TEST(FaHeadsTakeTheirHeads, TheHeadsInsideAFaGo) {
    std::vector<NoteRecord> notes = {
        HeadRecord(100, 121, 17, 5),           // the engine's, in the fa's left part
        HeadRecord(100, 131, 17, 5, kHeadFa),  // the search's fa
        HeadRecord(104, 126, 17, 5),           // the search's filled head inside it
        HeadRecord(124, 150, 17, 5),           // beside it
    };
    int32_t count = static_cast<int32_t>(notes.size());
    Fa_TakeTheirHeads(notes.data(), 0, 1, &count);
    notes.resize(static_cast<size_t>(count));
    std::vector<std::pair<int16_t, int16_t>> kept;  // left, doubt
    for (const NoteRecord& n : notes) {
        kept.emplace_back(n.left, n.doubt);
    }
    EXPECT_EQ(kept, (std::vector<std::pair<int16_t, int16_t>>{{100, 100}, {100, 0}, {124, 0}}));
}

}  // namespace
