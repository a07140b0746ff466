// Staves the pre-pass once lost: staves of several lines that stand little more than a spacing apart
// (tablature), and staves of one short bar standing alone (a page of one bar). A short piece of a longer
// stave, cut off by beams lying on its lines, must still not take the place of the whole stave. Drawn pages
// show each rule; the engraved pages (the committed pages of the note scorer) show the same on real
// renders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/staves/staff_finder.h"
#include "engine/staves/tests/staves_test_support.h"

namespace {

// The distance from a stave's bottom line to the next stave's top line, in pixels.
int GapBelow(int stave) {
    const int x = (Findstav_Left(stave) + Findstav_Right(stave)) / 2;
    return Findstav_TopLineY(stave + 1, x) - Findstav_BottomLineY(stave, x);
}

// Six-line staves of gap 20 whose outer lines stand 22 pixels apart (the tablature of a guitar part) and a
// five-line stave below them at the same distance: each is a stave of its own.
TEST_F(StavesTest, StavesLittleMoreThanASpacingApartAreAllKept) {
    TestPicture p(1400, 700);
    DrawStave(p, {100, 1300, 60, 6});
    DrawStave(p, {100, 1300, 60 + 100 + 22, 6});
    DrawStave(p, {100, 1300, 60 + 2 * (100 + 22), 6});
    DrawStave(p, {100, 1300, 60 + 3 * (100 + 22), 5});
    ASSERT_EQ(RunPrepass(p), kPrepassFound);
    ASSERT_EQ(Findstav_Count(), 4) << DescribeStaves();
    const int lines[] = {6, 6, 6, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Findstav_NumLines(i), lines[i]) << DescribeStaves();
        EXPECT_NEAR(Findstav_Spacing(i), 20480, 256) << DescribeStaves();
        const int middle = (Findstav_Left(i) + Findstav_Right(i)) / 2;
        EXPECT_NEAR(Findstav_TopLineY(i, middle), 60 + i * 122 + 1, 1) << DescribeStaves();
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(GapBelow(i), 22, 1) << DescribeStaves();
    }
}

// A stave of one bar, 20 spacings long, with its clef-like block and closing bar line: found, with five
// lines or with the four that a stave of five keeps when the picture loses its thinnest line. One of 12
// spacings stays too short to tell from other ink, and so does one of three lines.
TEST_F(StavesTest, ALoneShortStaveIsFoundAndATinyOneIsNot) {
    struct Case {
        int length;  // pixels, at gap 20
        int lines;
        int found;
    };
    for (const Case c : {Case{400, 5, 1}, Case{400, 4, 1}, Case{240, 5, 0}, Case{400, 3, 0}}) {
        TestPicture p(1000, 400);
        DrawStave(p, {200, 200 + c.length, 150, c.lines});
        DrawVertical(p, 200 + c.length - 3, 150, 153 + 20 * (c.lines - 1), 3);
        for (int x = 220; x < 240; ++x) {
            DrawVertical(p, x, 140, 250, 1);
        }
        ASSERT_EQ(RunPrepass(p), kPrepassFound) << c.length << " " << c.lines;
        ASSERT_EQ(Findstav_Count(), c.found) << c.length << " " << c.lines << "\n" << DescribeStaves();
        if (c.found == 1) {
            EXPECT_EQ(Findstav_NumLines(0), c.lines);
            EXPECT_NEAR(Findstav_Left(0), 200, 12) << DescribeStaves();
            EXPECT_NEAR(Findstav_Right(0), 200 + c.length, 12) << DescribeStaves();
        }
        EngineFreeAll(true);
    }
}

// A stave of one bar, 25 spacings long, whose bottom line is lost for its first 3.5 spacings under its
// clef, with a brace a half spacing before it: its five lines are found only from there on, over 21.5
// spacings. Its four other lines run on to its start, and with the brace they ink more than half of the 8
// spacings before the lines found, as a longer stave's lines do past a beam; but the lines end at the
// paper before the brace, so they do not go on, and the stave is found.
TEST_F(StavesTest, AShortStaveWhoseLineIsLostBeforeItsClefIsFound) {
    TestPicture p(1000, 400);
    DrawStave(p, {200, 270, 150, 4});
    DrawStave(p, {270, 700, 150});
    DrawVertical(p, 697, 150, 233, 3);
    for (int x = 220; x < 240; ++x) {
        DrawVertical(p, x, 140, 250, 1);
    }
    DrawVertical(p, 176, 130, 250, 14);
    ASSERT_EQ(RunPrepass(p), kPrepassFound);
    ASSERT_EQ(Findstav_Count(), 1) << DescribeStaves();
    EXPECT_EQ(Findstav_NumLines(0), 5);
    EXPECT_NEAR(Findstav_Right(0), 700, 12) << DescribeStaves();
}

// A stave of one bar, 25 spacings long, whose clef and time signature a photograph's blur has run together
// with its lines into one blot over its first 5 spacings: its five lines are found only after the blot.
// The blot inks every line's window for more than half of the 8 spacings before the lines found, as a
// longer stave's lines do past a beam; but the lines end at the paper before the stave's start, so they
// do not go on, and the stave is found.
TEST_F(StavesTest, AShortStaveWhoseStartIsOneBlotIsFound) {
    TestPicture p(1000, 400);
    DrawStave(p, {200, 720, 150});
    DrawVertical(p, 717, 150, 233, 3);
    for (int x = 198; x < 300; ++x) {
        DrawVertical(p, x, 140, 245, 1);
    }
    ASSERT_EQ(RunPrepass(p), kPrepassFound);
    ASSERT_EQ(Findstav_Count(), 1) << DescribeStaves();
    EXPECT_EQ(Findstav_NumLines(0), 5);
    EXPECT_NEAR(Findstav_Right(0), 720, 12) << DescribeStaves();
}

// A stave of gap 20 from column 100 to 2300 whose middle three lines a block of beams covers from column
// 300 on: only its ends hold five thin lines. Beams over 60 and 90 spacings leave one stave across the
// page, as did beams over 40, which the wide gap joining reached before. Where the gap loses its outer
// lines as well, nothing of the beams is a line, and no stave spans it; nor does one span paper between
// two staves on the same rows.
TEST_F(StavesTest, BeamsAlongTheLinesForMostOfAStaveLeaveOneStave) {
    enum class Gap { OuterLines, NoOuterLines, Paper };
    struct Case {
        int beamed;  // columns the beams cover
        Gap gap;
        bool whole;
    };
    for (const Case c : {Case{800, Gap::OuterLines, true}, Case{1200, Gap::OuterLines, true},
                         Case{1800, Gap::OuterLines, true}, Case{1800, Gap::NoOuterLines, false},
                         Case{1800, Gap::Paper, false}}) {
        TestPicture p(2400, 500);
        DrawStave(p, {100, 2300, 150});
        for (int x = 300; x < 300 + c.beamed; ++x) {
            for (int y = 150; y < 233; ++y) {
                const bool top = y < 153;
                const bool bottom = y >= 230;
                const bool beam = (y >= 167 && y < 176) || (y >= 187 && y < 196) || (y >= 207 && y < 216);
                bool ink = beam || top || bottom;
                if (c.gap == Gap::Paper) {
                    ink = false;
                } else if (c.gap == Gap::NoOuterLines) {
                    ink = beam;
                }
                if (ink) {
                    p.Set(y, x);
                } else {
                    p.bytes[size_t(y) * TestPicture::RowBytes(p.width) + x / 8] &= uint8_t(~(1u << (x % 8)));
                }
            }
        }
        ASSERT_EQ(RunPrepass(p), kPrepassFound) << c.beamed;
        bool whole = false;
        for (int i = 0; i < Findstav_Count(); ++i) {
            whole =
                whole || (Findstav_NumLines(i) == 5 && Findstav_Left(i) < 150 && Findstav_Right(i) > 2250);
        }
        EXPECT_EQ(whole, c.whole) << "beams over " << c.beamed << " columns, gap " << int(c.gap) << "\n"
                                  << DescribeStaves();
        EngineFreeAll(true);
    }
}

bool LoadScorerPage(const std::string& engraver, const std::string& name, TestPicture* picture) {
    return LoadTiffPage(
        std::string(TESSARELLE_SOURCE_DIR) + "/tools/score_notes/pages/" + engraver + "/" + name + ".tif",
        picture);
}

struct EngravedPage {
    const char* engraver;
    const char* name;
    std::vector<int> lines;  // of each stave, top to bottom
    int narrowest;           // pixels: the least width of every stave
};

class EngravedPageTest : public ::testing::TestWithParam<EngravedPage> {
protected:
    void TearDown() override { EngineFreeAll(true); }
};

// The eight tablature staves of 71e (six-line guitars about 1.1 spacings apart, a four-line bass, a
// five-line banjo, a six-line lute, a four-line ukulele); a page of one short bar (21a); a piano staff of
// one bar (43a); and 23b, whose last stave has beams along its bottom line for most of its length: it stays
// one stave across the page, not a short five-line piece at its end.
TEST_P(EngravedPageTest, HasEachStaveWithItsLines) {
    const EngravedPage& page = GetParam();
    TestPicture p(1, 1);
    ASSERT_TRUE(LoadScorerPage(page.engraver, page.name, &p)) << page.name;
    ASSERT_EQ(RunPrepass(p), kPrepassFound);
    ASSERT_EQ(Findstav_Count(), int(page.lines.size())) << DescribeStaves();
    for (int i = 0; i < Findstav_Count(); ++i) {
        if (page.lines[i] > 0) {
            EXPECT_EQ(Findstav_NumLines(i), page.lines[i]) << "stave " << i << "\n" << DescribeStaves();
        }
        EXPECT_GE(Findstav_Right(i) - Findstav_Left(i), page.narrowest) << "stave " << i << "\n"
                                                                        << DescribeStaves();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EngravedPageTest,
    ::testing::Values(EngravedPage{"lilypond", "71e-TabStaves", {6, 6, 6, 6, 4, 5, 6, 4}, 2000},
                      EngravedPage{"musescore", "21a-Chord-Basic", {5}, 400},
                      EngravedPage{"musescore", "43a-PianoStaff", {5, 5}, 500},
                      // The last stave's line count is left open: the beams hide its bottom line.
                      EngravedPage{"musescore", "23b-Tuplets-Styles", {5, 5, 5, 0}, 2000}),
    [](const ::testing::TestParamInfo<EngravedPage>& info) {
        std::string name = info.param.name;
        return std::string(info.param.engraver) + "_" + name.substr(0, 3);
    });

}  // namespace

namespace {

// A five-line stave of gap 20 with a run of notes on the first ledger line over it, their ledger lines
// 32 pixels long and 8 apart (a drum part's hi-hat in quavers, set close), and a six-line stave under it
// whose top line breaks off as often where fret numbers are cut out of it (a line 8 pixels short every 40
// over a fifth of its length): the ledger lines are no sixth line, the tablature's line is.
TEST_F(StavesTest, LedgerLinesCloseTogetherAreNoSixthLine) {
    TestPicture p(2400, 900);
    DrawStave(p, {150, 2300, 200});
    for (int x = 200; x + 32 < 2290; x += 40) {
        for (int t = 0; t < 3; ++t) {
            for (int c = x; c < x + 32; ++c) {
                p.Set(200 - 20 + t, c);
            }
        }
    }
    DrawStave(p, {150, 2300, 550, 6});
    for (int x = 200; x < 600; x += 40) {
        for (int t = 0; t < 3; ++t) {
            for (int c = x; c < x + 8; ++c) {
                p.bytes[size_t(550 + t) * TestPicture::RowBytes(p.width) + c / 8] &=
                    uint8_t(~(1u << (c % 8)));
            }
        }
    }
    ASSERT_EQ(RunPrepass(p), kPrepassFound);
    ASSERT_EQ(Findstav_Count(), 2) << DescribeStaves();
    EXPECT_EQ(Findstav_NumLines(0), 5) << DescribeStaves();
    EXPECT_NEAR(Findstav_TopLineY(0, 1200), 201, 1) << DescribeStaves();
    EXPECT_EQ(Findstav_NumLines(1), 6) << DescribeStaves();
}

}  // namespace
