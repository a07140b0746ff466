// Slash heads on a drawn stave: filled with a stem up or down, in outline with a stem (a minim's) and
// without one (a semibreve's), in spaces and on lines, each rated into its own slot and nowhere a step off;
// shapes that are no slash (no stem, the wrong lean, too steep or too flat, too short, the open stems of
// a flam, strokes of unlike lean, the font's heads); the search's records; and the heads rated inside a
// slash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "stages/heads/slash_heads.h"
#include "stages/heads/tests/notehead_page.h"

namespace {

// How a test draws its slash, at a gap of 20 as LilyPond draws one: 42 rows high, each row's run moving
// 0.58 of a column right a row up, a filled stroke 10 wide, an outline's strokes 7 wide with 10 (a
// minim's) or 24 (a semibreve's) of paper between them, closed by its 3 top and bottom rows.
struct Shape {
    bool outline = false;
    int hollow = 10;
    int stem = 1;           // 1 up from the top right end, -1 down from the bottom left one, 0 none
    double lean = 0.58;     // columns a row
    int high = 42;          // rows
    int widen = 0;          // columns the filled stroke grows from its bottom row to its top
    bool openEnd = false;   // the outline's bottom rows left open
    double secondLean = 0;  // the second stroke leans this much more
};

class SlashHeads : public NoteheadPageTest {
protected:
    // A slash whose bottom left corner is x, centred on the position's row; answers its box's right.
    int Slash(int x, int position, const Shape& s = Shape()) {
        const int yc = YOf(position);
        const int top = yc - s.high / 2, bottom = top + s.high - 1;
        int right = x;
        for (int y = top; y <= bottom; ++y) {
            const int up = bottom - y;
            const int left = x + static_cast<int>(std::lround(up * s.lean));
            if (!s.outline) {
                const int width = 10;
                for (int c = 0; c < width; ++c)
                    Set(left + c, y);
                right = std::max(right, left + width - 1);
                continue;
            }
            const int span = 7 + s.hollow + 7;
            const bool closing = y - top < 3 || (bottom - y < 3 && !s.openEnd);
            const int second = left + 7 + s.hollow + static_cast<int>(std::lround(up * s.secondLean));
            for (int c = 0; c < span; ++c) {
                if (closing || c < 7)
                    Set(left + c, y);
            }
            for (int c = 0; c < 7 && !closing; ++c)
                Set(second + c, y);
            right = std::max(right, std::max(left + span - 1, second + 6));
        }
        if (s.stem > 0) {
            const int c0 = right - 3;
            for (int y = top - 50; y < top; ++y) {
                for (int c = c0; c < c0 + 3; ++c)
                    Set(c, y);
            }
        } else if (s.stem < 0) {
            for (int y = bottom + 1; y <= bottom + 50; ++y) {
                for (int c = x; c < x + 3; ++c)
                    Set(c, y);
            }
        }
        return right;
    }

    // Rates the columns x0 to x1 over the band of the position's scan, as the stave scan does.
    std::vector<NoteheadSlot> Evaluate(int x0, int x1, int position) const {
        std::vector<NoteheadSlot> slots(kNoteheadSlots);
        const int p = 30 - position;
        for (int x = x0; x <= x1; ++x) {
            EvaluateSlashHead(Page(), BandAt(x, p), Stave_PositionOnLine(p, stave_), slots.data());
        }
        return slots;
    }
};

TEST_F(SlashHeads, ASlashIsRatedInItsSlot) {
    struct Case {
        const char* what;
        int position;
        Shape shape;
        int slot;
    };
    Shape down;
    down.stem = -1;
    Shape minim;
    minim.outline = true;
    Shape minimDown = minim;
    minimDown.stem = -1;
    Shape whole = minim;
    whole.hollow = 24;
    whole.stem = 0;
    const Case cases[] = {
        {"filled, in a space, its stem up", 15, {}, kSlotSlash},
        {"filled, on the middle line, its stem down", 16, down, kSlotSlash},
        {"filled, on a line, its stem up", 14, {}, kSlotSlash},
        {"in outline on the middle line, its stem up", 16, minim, kSlotSlashMinim},
        {"in outline in a space, its stem down", 17, minimDown, kSlotSlashMinim},
        {"a wide outline with no stem", 16, whole, kSlotSlashWhole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        const int right = Slash(300, c.position, c.shape);
        const std::vector<NoteheadSlot> slots = Evaluate(296, 330, c.position);
        ExpectOnlySlotRated(slots.data(), c.slot);
        const NoteheadSlot& slot = slots[c.slot];
        EXPECT_GE(slot.confidence, 92);
        EXPECT_NEAR(slot.left, 300, 1);
        EXPECT_NEAR(slot.right, right, 1);
        // A normal head's rows at the slash's place.
        EXPECT_NEAR((slot.top + slot.bottom) / 2, YOf(c.position), 1);
        EXPECT_EQ(slot.bottom - slot.top, kGap);
        EXPECT_EQ(BestConfidence(Evaluate(296, 330, c.position + 1)), 0);
        EXPECT_EQ(BestConfidence(Evaluate(296, 330, c.position - 1)), 0);
    }
}

TEST_F(SlashHeads, ShapesThatAreNoSlash) {
    struct Case {
        const char* what;
        Shape shape;
    };
    Shape noStem;  // a bar repeat's stroke
    noStem.stem = 0;
    Shape backwards;
    backwards.lean = -0.58;
    Shape steep;
    steep.lean = 0.15;
    Shape flat;  // a beam's slope
    flat.lean = 1.6;
    Shape shortOne;
    shortOne.high = 22;
    Shape flam;  // two slanting stems side by side, open at their foot
    flam.outline = true;
    flam.stem = 0;
    flam.openEnd = true;
    Shape unlike;
    unlike.outline = true;
    unlike.secondLean = 0.4;
    const Case cases[] = {
        {"a filled stroke with no stem", noStem},
        {"leaning the other way", backwards},
        {"too steep", steep},
        {"too flat", flat},
        {"a gap high", shortOne},
        {"two stems side by side, open below", flam},
        {"strokes of unlike lean", unlike},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        Slash(c.shape.lean < 0 ? 340 : 300, 15, c.shape);
        EXPECT_EQ(BestConfidence(Evaluate(280, 340, 15)), 0);
    }
    // Heads of the music font's, filled and open, with a stem up from their right side.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "an open head" : "a filled head");
        ClearPage();
        Head(300, 15, open);
        for (int y = YOf(15) - 70; y < YOf(15); ++y) {
            for (int c = 321; c < 324; ++c)
                Set(c, y);
        }
        EXPECT_EQ(BestConfidence(Evaluate(280, 340, 15)), 0);
    }
}

// The search makes one record of each, a slash head valued as its slot says, and keeps no filled or open
// head it rated inside one.
TEST_F(SlashHeads, TheSearchMakesSlashes) {
    Shape minim;
    minim.outline = true;
    Shape whole = minim;
    whole.hollow = 24;
    whole.stem = 0;
    Slash(300, 16);
    Slash(500, 15, minim);
    Slash(700, 16, whole);
    ASSERT_TRUE(Run());
    const std::vector<NoteRecord> live = Live();
    std::vector<std::pair<int, int>> found;  // position, value
    for (const NoteRecord& n : live) {
        EXPECT_EQ(n.headStyle, kHeadSlash);
        found.emplace_back(n.position, n.value);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{15, 6}, {16, 5}, {16, 7}}));
}

// A live record whose middle lies between a slash's left and right, at its position or a step from it,
// goes: the search's removed, the engine's marked gone. Another slash, a head two steps off and one
// beside it stay.
TEST(SlashHeadsTakeTheirHeads, TheHeadsInsideASlashGo) {
    auto record = [](int16_t left, int16_t right, int16_t position, uint8_t style) {
        return HeadRecord(left, right, position, 5, style);
    };
    std::vector<NoteRecord> notes = {
        record(110, 130, 17, 0),           // the engine's: a head inside the slash, a step off
        record(100, 134, 16, kHeadSlash),  // the search's: the slash
        record(108, 128, 16, 0),           // a head inside it
        record(112, 140, 14, 0),           // two steps off
        record(130, 155, 16, 0),           // beside it
        record(102, 136, 16, kHeadSlash),  // the slash found again
    };
    int32_t count = static_cast<int32_t>(notes.size());
    Slashes_TakeTheirHeads(notes.data(), 0, 1, &count);
    notes.resize(static_cast<size_t>(count));
    std::vector<std::pair<int16_t, int16_t>> kept;  // left, doubt
    for (const NoteRecord& n : notes) {
        kept.emplace_back(n.left, n.doubt);
    }
    EXPECT_EQ(kept,
              (std::vector<std::pair<int16_t, int16_t>>{{110, 100}, {100, 0}, {112, 0}, {130, 0}, {102, 0}}));
}

}  // namespace
