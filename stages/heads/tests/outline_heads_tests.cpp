// Outline heads of other shapes on a drawn stave: the triangle, the inverted triangle, the diamond and the
// square, with a stem up from the top right end, down from the bottom left one, or none, in spaces, on lines
// and on ledger lines, rated as a minim or a semibreve and nowhere a step off; the paper that other signs
// close (two stems and the lines between them, a natural's box, a breve's bars, a filled head, a figure of
// a time signature, a stem too short or too thick, a slur over a bar line); the search's records; and the
// oval heads that outline heads yield to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "stages/heads/outline_heads.h"
#include "stages/heads/tests/notehead_page.h"

namespace {

enum class Form { Triangle, Inverted, Diamond, Square };

// How a test draws its head, at a gap of 20: 26 columns wide and 20 rows high, its outline 3 pixels thick,
// its stem 3 wide and 50 long.
struct Shape {
    Form form = Form::Square;
    int stem = 1;  // 1 up from the top right end, -1 down from the bottom left one, 0 none
    int wide = 26;
    int high = 20;
    int stroke = 3;
    int stemLength = 50;
    int stemWidth = 3;
    bool filled = false;
};

// The paper of a figure's bowl, as low as a head may be.
constexpr Shape kFigureBowl{Form::Square, 0, 26, 14};

// Whether (u, v), measured from the middle in halves of the width and height, lies inside the form.
bool Inside(Form form, double u, double v) {
    switch (form) {
        case Form::Triangle:
            return v >= -1 && v <= 1 && std::abs(u) <= (v + 1) / 2;
        case Form::Inverted:
            return v >= -1 && v <= 1 && std::abs(u) <= (1 - v) / 2;
        case Form::Diamond:
            return std::abs(u) + std::abs(v) <= 1;
        case Form::Square:
            return std::abs(u) <= 1 && std::abs(v) <= 1;
    }
    return false;
}

class OutlineHeads : public NoteheadPageTest {
protected:
    // A head whose left edge is x, centred on the position's row, with its ledger lines; answers its right.
    int Draw(int x, int position, const Shape& s = Shape()) {
        const int top = YOf(position) - s.high / 2, bottom = top + s.high - 1;
        const int right = x + s.wide - 1;
        const double hw = s.wide / 2.0, hh = s.high / 2.0;
        auto inside = [&](double c, double y) {
            return Inside(s.form, (c + 0.5 - x) / hw - 1, (y + 0.5 - top) / hh - 1);
        };
        // The outline: the pixels inside whose stroke's reach, any way, leaves the form.
        for (int y = top; y <= bottom; ++y) {
            for (int c = x; c <= right; ++c) {
                if (!inside(c, y))
                    continue;
                bool edge = s.filled;
                for (int k = 0; k < 16 && !edge; ++k) {
                    const double a = k * 3.14159265358979 / 8;
                    edge = !inside(c + s.stroke * std::cos(a), y + s.stroke * std::sin(a));
                }
                if (edge)
                    Set(c, y);
            }
        }
        // A diamond's stem leaves its side corners, the others' their top and bottom rows.
        const int stemTop = s.form == Form::Diamond ? YOf(position) : top;
        const int stemBottom = s.form == Form::Diamond ? YOf(position) : bottom;
        if (s.stem > 0) {
            for (int y = stemTop - s.stemLength; y <= stemTop; ++y) {
                for (int c = right - s.stemWidth + 1; c <= right; ++c)
                    Set(c, y);
            }
        } else if (s.stem < 0) {
            for (int y = stemBottom; y <= stemBottom + s.stemLength; ++y) {
                for (int c = x; c < x + s.stemWidth; ++c)
                    Set(c, y);
            }
        }
        LedgerLines(x - 5, right + 5, position);
        return right;
    }
    // Rates the columns x0 to x1 as the search does, the stave's outer lines given when lines is set;
    // answers the slots.
    std::vector<NoteheadSlot> Rate(int x0, int x1, int position, bool lines = true) const {
        std::vector<NoteheadSlot> slots(kNoteheadSlots);
        const int p = 30 - position;
        for (int x = x0; x <= x1; ++x) {
            NoteheadBand band = BandAt(x, p);
            if (lines) {
                band.topLine = YOf(20);
                band.bottomLine = YOf(12);
            }
            EvaluateOutlineHead(Page(), band, Stave_PositionOnLine(p, stave_), slots.data());
        }
        return slots;
    }
};

TEST_F(OutlineHeads, AnOutlineIsRatedAsAMinimOrASemibreve) {
    struct Case {
        const char* what;
        Form form;
        int position;
        int stem;
    };
    const Case cases[] = {
        {"a square in a space, its stem up", Form::Square, 15, 1},
        {"a square on a line, its stem down", Form::Square, 18, -1},
        {"a square on a line, without a stem", Form::Square, 14, 0},
        {"a triangle in a space, its stem up", Form::Triangle, 13, 1},
        {"a triangle on a line, its stem down", Form::Triangle, 16, -1},
        {"a triangle on a ledger line under the stave, without a stem", Form::Triangle, 8, 0},
        {"an inverted triangle in a space, its stem down", Form::Inverted, 17, -1},
        {"an inverted triangle on a line, its stem up", Form::Inverted, 12, 1},
        {"a diamond in a space, its stem up", Form::Diamond, 15, 1},
        {"a diamond on a line, its stem down", Form::Diamond, 18, -1},
        {"a diamond on a ledger line over the stave, without a stem", Form::Diamond, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        Shape s;
        s.form = c.form;
        s.stem = c.stem;
        const int right = Draw(300, c.position, s);
        const std::vector<NoteheadSlot> slots = Rate(290, 330, c.position);
        const int expected = c.stem != 0 ? kSlotMinim : kSlotSemibreve;
        ExpectOnlySlotRated(slots.data(), expected);
        const NoteheadSlot& slot = slots[expected];
        EXPECT_EQ(slot.confidence, 92);
        EXPECT_EQ(slot.style, kHeadOutline);
        EXPECT_NEAR(slot.left, 300, 2);
        EXPECT_NEAR(slot.right, right, 2);
        EXPECT_NEAR((slot.top + slot.bottom) / 2, YOf(c.position), 2);
        EXPECT_EQ(slot.bottom - slot.top, kGap);
        EXPECT_EQ(BestConfidence(Rate(290, 330, c.position + 1)), 0);
        EXPECT_EQ(BestConfidence(Rate(290, 330, c.position - 1)), 0);
    }
}

// Paper that other ink closes: none of it is an outline head's. A head's own outline closes its paper on one
// side at least, where a space's paper between two uprights has a line over it and another under it.
TEST_F(OutlineHeads, PaperOtherSignsCloseIsNoHead) {
    struct Case {
        const char* what;
        std::function<void()> draw;
        int position;
    };
    const Case cases[] = {
        {"a filled square",
         [this] {
             Shape s;
             s.filled = true;
             Draw(300, 15, s);
         },
         15},
        {"two stems across a space, the left one down to its head and the right one up",
         [this] {
             for (int y = YOf(19); y <= YOf(11); ++y) {
                 for (int c = 300; c < 303; ++c)
                     Set(c, y);
                 for (int c = 325; c < 328; ++c)
                     Set(c, y);
             }
         },
         15},
        {"a space between a bar line across the stave and the upright of a figure by it",
         [this] {
             for (int y = YOf(20); y <= YOf(12); ++y) {
                 for (int c = 300; c < 304; ++c)
                     Set(c, y);
             }
             for (int y = YOf(19) - 10; y <= YOf(19) + 10; ++y) {
                 for (int c = 322; c < 327; ++c)
                     Set(c, y);
             }
         },
         19},
        {"a stem only a gap long",
         [this] {
             Shape s;
             s.stemLength = 20;
             Draw(300, 15, s);
         },
         15},
        {"a stem as thick as a time signature's 1",
         [this] {
             Shape s;
             s.stemWidth = 8;
             Draw(300, 15, s);
         },
         15},
        {"a square between a breve's bars",
         [this] {
             Shape s;
             s.stem = 0;
             Draw(300, 15, s);
             for (int y = YOf(15) - 14; y <= YOf(15) + 14; ++y) {
                 for (int c = 295; c < 298; ++c)
                     Set(c, y);
                 for (int c = 328; c < 331; ++c)
                     Set(c, y);
             }
         },
         15},
        {"an upright up from the left end, as a flat's",
         [this] {
             Shape s;
             s.stem = 0;
             Draw(300, 15, s);
             for (int y = YOf(15) - 50; y <= YOf(15); ++y) {
                 for (int c = 300; c < 303; ++c)
                     Set(c, y);
             }
         },
         15},
        {"a slur over a bar line, down across it into the top space to the second line",
         [this] {
             for (int y = YOf(20); y <= YOf(12); ++y) {
                 for (int c = 300; c < 303; ++c)
                     Set(c, y);
             }
             for (int c = 276; c <= 334; ++c) {
                 const int y = YOf(20) + (c - 300) * 20 / 26;
                 for (int d = 0; d < 3; ++d)
                     Set(c, y + d);
             }
         },
         19},
        {"a square in the inner columns of a stack of figures from the top line to the bottom line",
         [this] {
             Draw(300, 15, kFigureBowl);
             for (int y = YOf(20); y <= YOf(12); ++y) {
                 if (y < YOf(15) - 8 || y > YOf(15) + 7) {
                     for (int c = 308; c < 318; ++c)
                         Set(c, y);
                 }
             }
         },
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        c.draw();
        EXPECT_EQ(BestConfidence(Rate(285, 340, c.position)), 0);
    }
}

// The stack of figures is told by the stave's outer lines: without them the square in it rates.
TEST_F(OutlineHeads, TheFiguresAreToldByTheStavesLines) {
    Draw(300, 15, kFigureBowl);
    for (int y = YOf(20); y <= YOf(12); ++y) {
        if (y < YOf(15) - 8 || y > YOf(15) + 7) {
            for (int c = 308; c < 318; ++c)
                Set(c, y);
        }
    }
    EXPECT_EQ(Rate(285, 340, 15, false)[kSlotSemibreve].confidence, 92);
}

// The search keeps what the evaluator rates: a triangle semibreve and an inverted triangle minim become
// records of open heads, with the outline style, at their places.
TEST_F(OutlineHeads, TheSearchMakesOutlineHeads) {
    Shape triangle;
    triangle.form = Form::Triangle;
    triangle.stem = 0;
    Draw(300, 18, triangle);
    Shape inverted;
    inverted.form = Form::Inverted;
    inverted.stem = -1;
    Draw(500, 15, inverted);
    ASSERT_TRUE(Run());
    std::vector<NoteRecord> found;
    for (const NoteRecord& n : Live()) {
        if (n.headStyle == kHeadOutline)
            found.push_back(n);
    }
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end(),
              [](const NoteRecord& a, const NoteRecord& b) { return a.left < b.left; });
    EXPECT_EQ(found[0].value, 7);
    EXPECT_EQ(found[0].position, 18);
    EXPECT_NEAR(found[0].left, 300, 2);
    EXPECT_EQ(found[1].value, 6);
    EXPECT_EQ(found[1].position, 15);
    EXPECT_NEAR(found[1].left, 500, 2);
}

// An outline head of the search's yields to a minim or a semibreve the font's references read there: the
// engine's or the search's, at its position, overlapping it by half the narrower's width.
TEST(OutlinesYieldToHeads, AnOvalMinimStands) {
    struct Case {
        const char* what;
        NoteRecord other;
        bool outlineStays;
    };
    const Case cases[] = {
        {"a minim over it", HeadRecord(305, 330, 15, 6), false},
        {"a semibreve over half of it", HeadRecord(313, 340, 15, 7), false},
        {"a minim over less than half of it", HeadRecord(318, 343, 15, 6), true},
        {"a minim a step off", HeadRecord(300, 325, 16, 6), true},
        {"a filled head over it", HeadRecord(300, 325, 15, 5), true},
        {"another outline head over it", HeadRecord(301, 326, 15, 6, kHeadOutline), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool engines : {true, false}) {
            std::vector<NoteRecord> notes;
            if (engines)
                notes.push_back(c.other);
            notes.push_back(HeadRecord(300, 328, 15, 6, kHeadOutline));
            if (!engines)
                notes.push_back(c.other);
            int32_t count = static_cast<int32_t>(notes.size());
            Outlines_YieldToHeads(notes.data(), 0, engines ? 1 : 0, &count);
            int outlines = 0;
            for (int32_t i = 0; i < count; ++i)
                outlines += notes[i].headStyle == kHeadOutline && notes[i].left == 300 ? 1 : 0;
            EXPECT_EQ(outlines, c.outlineStays ? 1 : 0) << (engines ? "the engine's" : "the search's");
            EXPECT_EQ(count, c.outlineStays ? 2 : 1);
        }
    }
}

}  // namespace
