// Breves on a drawn stave: in a space, on a line, on ledger lines and over the stave, with one bar a side or
// two thin ones, or bars blurred into the head, found once by the search; shapes that are no breve (a
// semibreve alone, a longa, bars of unlike length, brackets, a filled middle, a head standing off its bars,
// a beam off a bar's foot); and the heads the search rates inside a breve's bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "stages/heads/breve_heads.h"
#include "stages/heads/tests/notehead_page.h"

namespace {

// How a test draws its breve.
struct Shape {
    int bar = 4;          // each stroke's width
    int strokes = 1;      // strokes a bar: two thin ones stand 2 pixels apart
    int over = 4;         // how far the bars run past the head's top and bottom
    int leftLonger = 0;   // the left bar run on down by this much (a longa's tail)
    int rightRaised = 0;  // the right bar moved up by this much
    int apart = 0;        // paper between each bar and the head
    bool hollow = true;
    int hollowHigh = 16;  // the hollow's height
    bool curved = false;  // the bars bow outwards at their middle, as brackets do
    int ledger = 2;       // the ledger lines' thickness
    int shift = 0;        // rows the breve and its ledger lines stand below the stave's model of them
    int beams = 0;        // beams running off the left bar's foot leftwards, rising, as off a stem's
    int beamThick = 8;    // each one's thickness, 4 pixels apart
};

class BreveHeads : public NoteheadPageTest {
protected:
    // A breve whose left edge is x, centred on the position's row: a semibreve's head (an ellipse 36 wide
    // and 20 high with a hollow 18 wide and 16 high, so that its sides are thick) between two bars 28
    // pixels high, as LilyPond draws it at a gap of 20. Ledger lines as for a head, 6 pixels past the bars.
    // Answers the right edge.
    int Breve(int x, int position, const Shape& s = Shape()) {
        const int yc = YOf(position) + s.shift;
        const int barWidth = s.strokes == 1 ? s.bar : 2 * s.bar + 2;
        const int headLeft = x + barWidth + s.apart;
        const int cx = headLeft + 18;
        for (int dy = -10; dy <= 10; ++dy) {
            for (int dx = -18; dx <= 18; ++dx) {
                const double outer = (dx * dx) / (18.0 * 18.0) + (dy * dy) / (10.0 * 10.0);
                const double b = s.hollowHigh / 2.0;
                const double inner = (dx * dx) / (9.0 * 9.0) + (dy * dy) / (b * b);
                if (outer <= 1.0 && (!s.hollow || inner > 1.0))
                    Set(cx + dx, yc + dy);
            }
        }
        const int right = cx + 18 + s.apart + barWidth;
        auto bar = [&](int from, int dir, int top, int bottom) {
            for (int y = top; y <= bottom; ++y) {
                const int bow =
                    s.curved ? static_cast<int>(std::lround(4.0 * (1.0 - std::pow((y - yc) / 14.0, 2)))) : 0;
                for (int k = 0; k < s.strokes; ++k) {
                    for (int c = 0; c < s.bar; ++c)
                        Set(from + dir * (k * (s.bar + 2) + c - bow), y);
                }
            }
        };
        bar(x, 1, yc - 10 - s.over, yc + 10 + s.over + s.leftLonger);
        const int foot = yc + 10 + s.over + s.leftLonger;
        for (int k = 0; k < s.beams; ++k) {
            const int beamBottom = foot - k * (s.beamThick + 4);
            for (int c = x - 40; c < x; ++c) {
                const int rise = (x - c) / 8;
                for (int t = 0; t < s.beamThick; ++t)
                    Set(c, beamBottom - rise - t);
            }
        }
        bar(right, -1, yc - 10 - s.over - s.rightRaised, yc + 10 + s.over - s.rightRaised);
        auto ledger = [&](int p) {
            for (int t = 0; t < s.ledger; ++t) {
                for (int c = x - 6; c <= right + 6; ++c)
                    Set(c, YOf(p) + s.shift - s.ledger / 2 + t);
            }
        };
        for (int p = 22; p <= position; p += 2)
            ledger(p);
        for (int p = 10; p >= position; p -= 2)
            ledger(p);
        return right;
    }

    // Evaluates the columns x0 to x1 over the band of the position's scan, as the stave scan does.
    NoteheadSlot Evaluate(int x0, int x1, int position) const {
        return RateColumns(x0, x1, position, EvaluateBreveHead);
    }
};

TEST_F(BreveHeads, ABreveIsRatedInItsBox) {
    struct Case {
        const char* what;
        int position;
        Shape shape;
    };
    Shape twoThin;
    twoThin.bar = 2;
    twoThin.strokes = 2;
    Shape asTallAsTheHead;
    asTallAsTheHead.over = 0;
    Shape chordLong;
    chordLong.over = 12;
    Shape thickLedger;
    thickLedger.ledger = 6;
    Shape turned;
    turned.shift = 3;
    // Photographed by a telephone: the blur fills the paper between each bar and the head's rim, so that
    // bar and rim stand as one stroke wider than a third of a gap, the bars' tips over and under the head.
    Shape blurred;
    blurred.bar = 9;
    // A slur's end beside a bar's foot is thinner than a beam.
    Shape slurred;
    slurred.beams = 1;
    slurred.beamThick = 2;
    const Case cases[] = {
        {"in a space", 15, {}},
        {"on a line", 14, {}},
        {"on the ledger line under the stave", 10, {}},
        {"in the space over the stave", 21, {}},
        {"on the second ledger line over the stave", 24, {}},
        {"two thin strokes a bar", 17, twoThin},
        {"bars as tall as the head", 13, asTallAsTheHead},
        {"bars as long as a chord's", 16, chordLong},
        // As a scan gives them: a ledger line drawn thicker than the stave's lines, and one that stands a
        // few rows off the stave's model of it on a turned page.
        {"on a thick ledger line", 8, thickLedger},
        {"on a ledger line off the model", 10, turned},
        {"its bars blurred into its rims", 15, blurred},
        {"a slur's end beside a bar's foot", 15, slurred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        const int right = Breve(300, c.position, c.shape);
        const NoteheadSlot slot = Evaluate(296, 304, c.position);
        EXPECT_EQ(slot.confidence, 100);
        EXPECT_EQ(slot.left, 300);
        EXPECT_EQ(slot.right, right);
        EXPECT_NEAR((slot.top + slot.bottom) / 2, YOf(c.position), 1);
        // Nothing at the neighbouring positions.
        EXPECT_EQ(Evaluate(296, 304, c.position + 1).confidence, 0);
        EXPECT_EQ(Evaluate(296, 304, c.position - 1).confidence, 0);
    }
}

TEST_F(BreveHeads, ShapesThatAreNoBreve) {
    struct Case {
        const char* what;
        Shape shape;
        bool bars = true;
    };
    Shape longa;
    longa.leftLonger = 40;
    Shape unlike;
    unlike.rightRaised = 8;
    Shape flats;  // long bars, the right one a little higher: the stems of two flats
    flats.over = 12;
    flats.rightRaised = 4;
    Shape brackets;
    brackets.curved = true;
    Shape filled;
    filled.hollow = false;
    Shape apart;
    apart.apart = 5;
    Shape slit;
    slit.hollowHigh = 3;
    // Strokes that wide are a breve's only where its bars' tips show over and under the head.
    Shape wideNoTips;
    wideNoTips.bar = 9;
    wideNoTips.over = 0;
    // A stem with its beams beside the stroke of the next note's natural: the stem's head and the
    // natural's other stroke stand for the rims.
    Shape twoBeams;
    twoBeams.beams = 2;
    Shape oneBeam;
    oneBeam.beams = 1;

    const Case cases[] = {
        {"a semibreve alone", {}, false},
        {"a longa: its tail runs one bar on", longa},
        {"bars of unlike length", unlike},
        {"long bars a little apart in height", flats},
        {"brackets about a semibreve", brackets},
        {"a filled middle", filled},
        {"a head that stands off its bars", apart},
        {"a slit for a hollow", slit},
        {"strokes wider than a bar, no taller than the head", wideNoTips},
        {"a stem with two beams off its foot", twoBeams},
        {"a stem with one beam off its foot", oneBeam},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPage();
        if (c.bars) {
            Breve(300, 15, c.shape);
        } else {
            Shape none;
            none.bar = 0;
            Breve(300, 15, none);
        }
        EXPECT_EQ(Evaluate(290, 310, 15).confidence, 0);
    }
}

// The search makes a breve of each, its value 8, and keeps no filled or open head it rated inside the
// bars; the one on the ledger line under the stave among them.
TEST_F(BreveHeads, TheSearchMakesBreves) {
    Breve(300, 15);
    Breve(500, 10);
    Breve(700, 20);
    ASSERT_TRUE(Run());
    const std::vector<NoteRecord> live = Live();
    ASSERT_EQ(live.size(), 3u);
    std::vector<int> positions;
    for (const NoteRecord& n : live) {
        EXPECT_EQ(n.value, 8);
        positions.push_back(n.position);
    }
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(positions, (std::vector<int>{10, 15, 20}));
}

// Every live record whose middle lies between a breve's bars, at its position or a step from it, goes: the
// search's (from first on) removed, the engine's (before first) marked gone. Another breve, a head two steps
// off, a head beside the bars, one not live and the engine's heads elsewhere stay as they were.
TEST(BreveHeadsTakeTheirHeads, TheHeadsInsideABreveGo) {
    auto record = [](int16_t left, int16_t right, int16_t position, int32_t value) {
        return HeadRecord(left, right, position, value);
    };
    NoteRecord notLive = record(110, 135, 15, 5);
    notLive.doubt = 50;
    std::vector<NoteRecord> notes = {
        record(110, 130, 15, 4),  // the engine's: a head inside the breve
        record(300, 320, 15, 5),  // and one elsewhere
        record(100, 150, 15, 8),  // the search's: the breve
        record(110, 135, 15, 5),  // a filled head inside it
        record(112, 140, 16, 6),  // an open one a step off
        record(110, 135, 13, 5),  // two steps off
        record(150, 175, 15, 5),  // beside the bars
        record(100, 150, 15, 8),  // the breve found again
        notLive,
    };
    int32_t count = static_cast<int32_t>(notes.size());
    Breves_TakeTheirHeads(notes.data(), 0, 2, &count);
    notes.resize(static_cast<size_t>(count));
    std::vector<std::pair<int16_t, int16_t>> kept;  // left, doubt
    for (const NoteRecord& n : notes) {
        kept.emplace_back(n.left, n.doubt);
    }
    EXPECT_EQ(kept, (std::vector<std::pair<int16_t, int16_t>>{
                        {110, 100}, {300, 0}, {100, 0}, {110, 0}, {150, 0}, {100, 0}, {110, 50}}));
}

}  // namespace
