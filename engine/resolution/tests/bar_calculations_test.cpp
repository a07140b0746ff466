// The bar calculations on staves put in the staff table by hand: bar lines gathered into groups, the
// reference stave, the types of groups and of system bar lines, system bar lines kept only where most
// staves show them, the invented closing bar line, and the clefs, keys and times of a bar.
#include "engine/resolution/bar_calculations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resolution/tests/bar_scene.h"

namespace {

using bar_scene::BarScene;
using bar_scene::kLeft;
using bar_scene::Row;

class BarCalculationsTest : public BarScene {};

const ScoreBarline& ClosingLine(int system, int stave, int bar) {
    const ScoreBar* b = Mscript_GetBar(0, system, stave, bar);
    EXPECT_GT(b->nelements, 0);
    EXPECT_EQ(b->elements[b->nelements - 1].kind, kElementBarline);
    return b->elements[b->nelements - 1].barline;
}

TEST_F(BarCalculationsTest, BarLinesCloseTogetherMakeGroupsOfAtMostFour) {
    LoadStaves({0, 0});
    std::vector<int32_t> lines;
    lines.push_back(BarLine(0, 50));  // at the stave's start: the system's bracket line
    for (int i = 0; i < 5; ++i) {
        lines.push_back(BarLine(0, 300 + 8 * i));
    }
    lines.push_back(BarLine(0, 600));
    BarLineGroup groups[8];
    ASSERT_EQ(Barcalcs_GroupLines(0, lines.data(), static_cast<int32_t>(lines.size()), groups), 2);
    ASSERT_EQ(groups[0].count, 4) << "the fifth line within reach is dropped";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(groups[0].column[i], 301 + 8 * i);
        EXPECT_EQ(groups[0].thickness[i], 3 * 1024);
        EXPECT_EQ(groups[0].thick[i], 0);
    }
    EXPECT_EQ(Barcalcs_GroupCentre(groups[0]), (301 + 325) / 2);
    EXPECT_EQ(Barcalcs_GroupWidth(groups[0]), 24);
    EXPECT_EQ(groups[1].count, 1);
    EXPECT_EQ(groups[1].column[0], 601);
    // The lines of stave 0 do not cross stave 1's middle row.
    EXPECT_EQ(Barcalcs_CrossingColumn(lines[1], 1), -1);
    EXPECT_EQ(Barcalcs_GroupLines(1, lines.data(), static_cast<int32_t>(lines.size()), groups), 0);
}

TEST_F(BarCalculationsTest, TheReferenceStaveHasTheMostGroupsAndLiesNearestTheMiddle) {
    struct Case {
        std::vector<int32_t> counts;
        int reference;
    };
    const Case cases[] = {
        {{1, 1, 2}, 2},  // the first stave, with fewer, is never the choice
        {{3, 1, 3}, 0}, {{2, 2, 2, 2}, 2}, {{1, 3, 3, 1}, 2}, {{0, 0}, 1}, {{4}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Barcalcs_ReferenceStave(c.counts.data(), static_cast<int>(c.counts.size())), c.reference)
            << ::testing::PrintToString(c.counts);
    }
}

TEST_F(BarCalculationsTest, TheSystemBarLineTakesTheTypeMostStavesShow) {
    using T = BarlineType;
    struct Case {
        int32_t counts[6];  // Single, Double, Leftrepeat, Rightrepeat, Backtobackrepeat, ThinThick
        BarlineType type;
    };
    const Case cases[] = {
        {{3, 0, 0, 0, 0, 0}, T::Single},           {{1, 2, 0, 0, 0, 0}, T::Double},
        {{2, 2, 0, 0, 0, 0}, T::Single},           {{1, 0, 2, 0, 0, 0}, T::Leftrepeat},
        {{2, 0, 2, 0, 0, 0}, T::Single},           {{0, 0, 1, 2, 0, 0}, T::Rightrepeat},
        {{1, 0, 0, 0, 0, 2}, T::ThinThick},        {{0, 0, 0, 2, 0, 2}, T::Rightrepeat},
        {{0, 0, 0, 0, 3, 0}, T::Backtobackrepeat},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Barcalcs_ChooseType(c.counts), c.type) << ::testing::PrintToString(c.counts);
    }
}

TEST_F(BarCalculationsTest, AGroupIsTypedByItsLinesAndItsRepeatDots) {
    struct Case {
        const char* name;
        std::vector<uint8_t> thick;
        bool dotsLeft, dotsRight;
        BarlineType type;
    };
    const Case cases[] = {
        {"one line", {0}, false, false, BarlineType::Single},
        {"thin and thick", {0, 1}, false, false, BarlineType::ThinThick},
        {"thick and thin", {1, 0}, false, false, BarlineType::Double},
        {"two thin", {0, 0}, false, false, BarlineType::Double},
        {"dots before", {0, 1}, true, false, BarlineType::Leftrepeat},
        {"dots after", {1, 0}, false, true, BarlineType::Rightrepeat},
        {"dots on both sides", {0, 1, 0}, true, true, BarlineType::Backtobackrepeat},
    };
    for (const Case& c : cases) {
        LoadStaves({0});
        BarLineGroup g{};
        g.count = static_cast<int32_t>(c.thick.size());
        for (int i = 0; i < g.count; ++i) {
            g.column[i] = 500 + 10 * i;
            g.thick[i] = c.thick[i];
            g.thickness[i] = (c.thick[i] ? 8 : 3) * 1024;
        }
        const int last = g.column[g.count - 1];
        for (const int position : {-1, 1}) {
            if (c.dotsLeft) {
                Symbol(140, 500 - 12, Row(0, position) - 3, 500 - 6, Row(0, position) + 3);
            }
            if (c.dotsRight) {
                Symbol(140, last + 6, Row(0, position) - 3, last + 12, Row(0, position) + 3);
            }
        }
        // A dot far from the lines and one outside the stave count for nothing.
        Symbol(140, 300, Row(0, 1) - 3, 306, Row(0, 1) + 3);
        Symbol(140, last + 6, Row(0, -9) - 3, last + 12, Row(0, -9) + 3);
        EXPECT_EQ(Barcalcs_GroupType(0, g), c.type) << c.name;
        EngineFreeAll(true);
    }
    LoadStaves({0});
    EXPECT_ENGINE_STOP(Barcalcs_GroupType(0, BarLineGroup{}), kEngineTagFatal);
}

// The staff finder keeps at most 65 staves on a page; a group of more cannot come from it.
TEST_F(BarCalculationsTest, AGroupOfMoreStavesThanThePageHoldsIsAFatalStop) {
    LoadStaves(std::vector<int>(66, 0));
    Mscript_SetTitle("a page");
    Mscript_Build("unknown");
    EXPECT_ENGINE_STOP(Barcalcs_Run(), kEngineTagFatal);
}

TEST_F(BarCalculationsTest, AGroupWithoutBarLinesGetsOneBarClosedByAnInventedLine) {
    LoadStaves({0, 0}, {1040, 1000});
    UpNote(0, 1, 500, 180);
    DescribePage();
    const int32_t W = (1000 + 960) / 2;
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(Mscript_NumBars(0, 0, k), 1) << k;
        const ScoreBarline& line = ClosingLine(0, k, 0);
        EXPECT_EQ(line.invented, 1);
        EXPECT_EQ(line.type, static_cast<uint8_t>(BarlineType::Single));
        EXPECT_EQ(line.pixelleft, kInventedPixel);
        EXPECT_EQ(line.pixelright, kInventedPixel);
        EXPECT_EQ(line.leftlinex, Mscript_ToUnits(W));
        EXPECT_EQ(line.rightlinex, Mscript_ToUnits(W));
        EXPECT_EQ(line.origcentre.column, kLeft + W);
        int32_t found = 1;
        Mscript_GetBarBarline(0, 0, k, 0, &found);
        EXPECT_EQ(found, 0) << "an invented line is not reported";
        int32_t chords = 0;
        Mscript_GetBarChords(0, 0, k, 0, &chords);
        EXPECT_EQ(chords, k == 0 ? 1 : 0);
    }
}

TEST_F(BarCalculationsTest, ABarLineOnNoMoreThanHalfTheStavesIsNoSystemBarLine) {
    LoadStaves({0, 0, 0, 0});
    for (const int stave : {0, 1}) {
        BarLine(stave, 500);
    }
    for (const int stave : {0, 1, 2}) {
        BarLine(stave, 700);
    }
    UpNote(0, 1, 300, bar_scene::Top(0) - 40);
    UpNote(0, 1, 600, bar_scene::Top(0) - 40);
    UpNote(3, 1, 800, bar_scene::Top(3) - 40);
    DescribePage();
    const int chords[4][2] = {{2, 0}, {0, 0}, {0, 0}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(Mscript_NumBars(0, 0, k), 2) << "the line at 700 and the closing one, stave " << k;
        const ScoreBarline& line = ClosingLine(0, k, 0);
        EXPECT_EQ(line.invented, 0);
        EXPECT_EQ(line.origcentre.column, 701);
        int32_t found = 0;
        const ScoreBarline kept = Mscript_GetBarBarline(0, 0, k, 0, &found);
        EXPECT_EQ(found, 1) << "stave " << k << ", the one without the line too";
        EXPECT_EQ(kept.pixelleft, 699);
        EXPECT_EQ(kept.pixelright, 703);
        EXPECT_EQ(ClosingLine(0, k, 1).invented, 1);
        for (int bar = 0; bar < 2; ++bar) {
            int32_t n = -1;
            Mscript_GetBarChords(0, 0, k, bar, &n);
            EXPECT_EQ(n, chords[k][bar]) << "stave " << k << " bar " << bar;
        }
    }
}

// A one-line stave shows no bar line (the finder skips it): the half is taken of the staves that can, and
// the one-line stave is cut at the system's bar lines too. Two five-line staves keep the rule.
TEST_F(BarCalculationsTest, AOneLineStaveIsNotCountedAgainstTheBarLinesOfItsSystem) {
    for (const int lines : {1, 5}) {
        LoadStaves({0, 0});
        Findstav_Table().staves[0].lineCount = lines;
        BarLine(1, 500);
        DescribePage();
        for (int k = 0; k < 2; ++k) {
            const int32_t bars = Mscript_NumBars(0, 0, k);
            ASSERT_EQ(bars, lines == 1 ? 2 : 1) << lines << "-line upper stave, stave " << k;
            EXPECT_EQ(ClosingLine(0, k, 0).invented, lines == 1 ? 0 : 1) << lines << ", stave " << k;
            if (lines == 1) {
                EXPECT_EQ(ClosingLine(0, k, 0).origcentre.column, 501) << "stave " << k;
            }
        }
        EngineFreeAll(true);
    }
}

// A system that leans, as on a page bowed towards its binding: its bar line stands 6 pixels further right
// on each stave than on the one above, 90 pixels from the first stave to the last. A line at the bottom
// stave's start (a clef's strokes, taken for a bar line) gives that stave the most groups and makes it the
// reference. Compared with the reference alone, the bar line showed on only 7 of the 16 staves and was
// lost; followed from stave to stave, it shows on all.
TEST_F(BarCalculationsTest, TheBarLineOfALeaningSystemIsFollowedFromStaveToStave) {
    constexpr int kStaves = 16;
    LoadStaves(std::vector<int>(kStaves, 0));
    for (int k = 0; k < kStaves; ++k) {
        BarLine(k, 500 + 6 * k);
    }
    BarLine(kStaves - 1, 100);
    DescribePage();
    for (int k = 0; k < kStaves; ++k) {
        ASSERT_EQ(Mscript_NumBars(0, 0, k), 2) << "the leaning line and the closing one, stave " << k;
        int32_t found = 0;
        Mscript_GetBarBarline(0, 0, k, 0, &found);
        EXPECT_EQ(found, 1) << "stave " << k;
        EXPECT_EQ(ClosingLine(0, k, 1).invented, 1) << "stave " << k;
    }
}

TEST_F(BarCalculationsTest, ALastBarLineNearTheStavesEndClosesTheLastBar) {
    struct Case {
        int column;
        int bars;
    };
    for (const Case c : {Case{1028, 1}, Case{900, 2}}) {
        LoadStaves({0});
        BarLine(0, c.column);
        DescribePage();
        ASSERT_EQ(Mscript_NumBars(0, 0, 0), c.bars) << c.column;
        EXPECT_EQ(ClosingLine(0, 0, 0).invented, 0) << c.column;
        EXPECT_EQ(ClosingLine(0, 0, c.bars - 1).invented, c.bars == 2 ? 1 : 0) << c.column;
        EngineFreeAll(true);
    }
}

TEST_F(BarCalculationsTest, KeysAndTimesCountBeforeTheFirstChordAndClefsAnywhere) {
    LoadStaves({0});
    const int top = bar_scene::Top(0);
    Symbol(80, 50, top - 10, 70, top + 90);      // treble clef at the start
    Symbol(502, 80, top + 10, 100, top + 70);    // two sharps
    Symbol(511, 105, top + 10, 125, top + 70);   // a second key: passed over
    Symbol(1042, 130, top + 10, 145, top + 70);  // 4/4
    Symbol(503, 400, top + 10, 420, top + 70);   // a key after the first chord: passed over
    Symbol(81, 600, top - 10, 620, top + 90);    // a bass clef in the bar
    Symbol(80, 700, top + 200, 720, top + 300);  // far below the stave: not this bar's
    UpNote(0, 1, 300, top - 40);
    DescribePage();
    ASSERT_EQ(Mscript_NumBars(0, 0, 0), 1);
    int32_t n = 0;
    const ScoreClef* clefs = Mscript_GetBarClefs(0, 0, 0, 0, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(clefs[0].shape, static_cast<int8_t>(ClefShape::Treble));
    EXPECT_EQ(clefs[0].pitchposn, 2);
    EXPECT_EQ(clefs[1].shape, static_cast<int8_t>(ClefShape::Bass));
    EXPECT_EQ(clefs[1].x, 610);
    const ScoreKeySig* keys = Mscript_GetBarKeySigs(0, 0, 0, 0, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(keys[0].key, 2);
    EXPECT_EQ(keys[0].x, 90);
    int32_t found = 0;
    const ScoreTimeSig time = Mscript_GetBarTimeSig(0, 0, 0, 0, &found);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(time.top, 4);
    EXPECT_EQ(time.bottom, 4);
    EXPECT_EQ(time.showasalpha, 0);
    Mscript_GetBarChords(0, 0, 0, 0, &n);
    EXPECT_EQ(n, 1);
}

// One engraver sets a time that changes where a repeat starts before the repeat's lines, after the last
// chord of the bar before: it is the time of the bar the repeat opens, which has none of its own. Before a
// bar line that opens no repeat, or standing three spaces before the repeat, it is passed over; a bar that
// shows its own time keeps that one.
TEST_F(BarCalculationsTest, ATimeSetBeforeAStartRepeatIsTheTimeOfTheBarItOpens) {
    struct Case {
        const char* what;
        bool repeat;
        int sigRight;
        bool ownTime;
        int first, second;  // the time's upper number in each bar, 0 for none
    };
    const Case cases[] = {
        {"against the start repeat", true, 494, false, 0, 2},
        {"against a thick and thin bar line without dots", false, 494, false, 0, 0},
        {"three spaces before the repeat", true, 440, false, 0, 0},
        {"against the repeat, the bar after with its own time", true, 494, true, 0, 3},
    };
    for (const Case& c : cases) {
        LoadStaves({0});
        const int top = bar_scene::Top(0);
        Symbol(80, 50, top - 10, 70, top + 90);  // treble clef
        UpNote(0, 1, 300, top - 40);
        Symbol(1022, c.sigRight - 20, top + 10, c.sigRight, top + 70);  // 2/4
        BarLine(0, 500, 8);
        BarLine(0, 512);
        if (c.repeat) {
            for (const int position : {-1, 1}) {
                Symbol(140, 521, bar_scene::Row(0, position) - 3, 527, bar_scene::Row(0, position) + 3);
            }
        }
        if (c.ownTime) {
            Symbol(1032, 540, top + 10, 560, top + 70);  // 3/4
        }
        UpNote(0, 1, 700, top - 40);
        DescribePage();
        ASSERT_EQ(Mscript_NumBars(0, 0, 0), 2) << c.what;
        const int want[2] = {c.first, c.second};
        for (int bar = 0; bar < 2; ++bar) {
            int32_t found = 0;
            const ScoreTimeSig time = Mscript_GetBarTimeSig(0, 0, 0, bar, &found);
            EXPECT_EQ(found != 0 ? time.top : 0, want[bar]) << c.what << ", bar " << bar;
            if (found != 0 && want[bar] == 2) {
                EXPECT_EQ(time.bottom, 4) << c.what;
            }
        }
        EngineFreeAll(true);
    }
}

// At some print sizes the strokes where a treble clef crosses a line pass for a grace head, and the
// clef's spine for its stem. That head is the clef's own ink: no chord of it, and the time signature
// after the clef stays the bar's.
TEST_F(BarCalculationsTest, AHeadInsideAClefIsTheClefsInkAndMakesNoChord) {
    LoadStaves({0});
    const int top = bar_scene::Top(0);
    Symbol(80, 50, top - 10, 76, top + 90);  // treble clef
    const int inClef = Head(0, -3, 70, kHeadGrace);
    Join(inClef, Stem(70, top - 8, Row(0, -3)), true);
    Symbol(490, 90, top + 20, 110, top + 60);  // common time
    const int note = UpNote(0, 1, 300, top - 40);
    DescribePage();
    ASSERT_EQ(Mscript_NumBars(0, 0, 0), 1);
    int32_t found = 0;
    const ScoreTimeSig time = Mscript_GetBarTimeSig(0, 0, 0, 0, &found);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(time.top, 4);
    EXPECT_EQ(time.showasalpha, 1);
    int32_t n = 0;
    const ScoreChord* chords = Mscript_GetBarChords(0, 0, 0, 0, &n);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(chords[0].nnotes, 1);
    EXPECT_EQ(chords[0].notes[0].objindex, note);
}

TEST_F(BarCalculationsTest, APageWithoutStavesOrDescriptionIsLeftAlone) {
    TestPicture p(200, 100);
    ASSERT_EQ(EngineInit(), 0);
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    Scale_SetSpace(20480);
    Lnheadpt_Init();
    Barcalcs_Run();
    Mscript_SetTitle("a page");
    Mscript_Build("unknown");
    Barcalcs_Run();
    EXPECT_EQ(Mscript_NumSystems(0), 0);
    Barcalcs_Free();
}

}  // namespace
