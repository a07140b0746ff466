// Staves whose lines the one-bit picture lost, rebuilt from the long lines left between the whole staves:
// the few-line records the line search made of them, a stave it missed, and the pages left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "recognition/staves/lost_stave_lines.h"
#include "score/staves/stave_records.h"

namespace {

constexpr int kWidth = 600, kHeight = 700, kLeft = 50, kRight = 550;
// The marks that say whose line shapes a record has are kept in the sixth line's, which a five-line
// stave does not use: its top line's shape is its slope.
constexpr int kMark = kLineShapeLines - 1;

// A one-bit picture: pixel x in bit x % 8 of byte x / 8.
struct Page {
    int32_t rowBytes = (kWidth + 31) / 32 * 4;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(size_t(rowBytes) * kHeight);
    void Set(int y, int x) { bytes[size_t(y) * rowBytes + x / 8] |= uint8_t(1u << (x % 8)); }
    // A line from column `from` to the right margin, inked over `inked` columns of every hundred.
    void Line(int y, int inked = 100, int from = kLeft) {
        for (int x = from; x < kRight; ++x) {
            if ((x - from) % 100 < inked) {
                Set(y, x);
            }
        }
    }
    // The lines of a stave that the picture kept, and its closing bar line from top to bottom line.
    void Stave(int top, int gap, std::vector<int> kept, bool bar = true, int inked = 100, int from = kLeft) {
        for (int k : kept) {
            Line(top + k * gap, inked, from);
        }
        for (int y = top; bar && y <= top + 4 * gap; ++y) {
            Set(y, kRight - 2);
            Set(y, kRight - 1);
        }
    }
};

StaveRecord Record(int top, int bottom, int lines) {
    StaveRecord r{};
    r.leftX = kLeft;
    r.rightX = kRight;
    r.topY = int16_t(top);
    r.bottomY = int16_t(bottom);
    r.lines = int16_t(lines);
    r.kind = lines == 5 ? kStaveOrdinary : kStaveFewLines;
    r.valueB = 1;
    r.linkA = -1;
    r.linkB = -1;
    return r;
}

// The records are ordinary five-line staves of gap 10, their top lines at tops.
void ExpectFiveLineStaves(const std::vector<StaveRecord>& staves, const std::vector<int>& tops) {
    for (size_t m = 0; m < tops.size(); ++m) {
        const StaveRecord& s = staves[m];
        EXPECT_EQ(s.topY, tops[m]) << m;
        EXPECT_EQ(s.bottomY, tops[m] + 40) << m;
        EXPECT_EQ(s.lines, 5) << m;
        EXPECT_EQ(s.kind, kStaveOrdinary) << m;
    }
}

struct Fixture {
    Page page;
    std::vector<StaveRecord> staves;
    std::unique_ptr<PageBuffer> buffer = std::make_unique<PageBuffer>();

    int32_t Run() {
        const int32_t count = int32_t(staves.size());
        staves.resize(kPageMaxStaves);
        for (int32_t m = 0; m < count; ++m) {
            buffer->lineShapes[m][kMark][0] = int16_t(100 + m);  // marks whose shapes these are
            buffer->sampled[m] = 1;
        }
        const int32_t n = Staves_RestoreLostLines(staves.data(), count, kPageMaxStaves, buffer.get(),
                                                  page.bytes.data(), page.rowBytes, kWidth, kHeight);
        staves.resize(size_t(n));
        return n;
    }
};

// Five staves of gap 10: the second kept lines 1, 3 and 4 (the search found one line of it), the fourth
// kept lines 0, 1 and 3 and was not found at all. A real one-line stave stands at the foot.
TEST(LostStaveLines, FewLineRecordsAndAMissedStaveBecomeFiveLineStaves) {
    Fixture f;
    f.page.Stave(50, 10, {0, 1, 2, 3, 4});
    f.page.Stave(160, 10, {1, 3, 4});
    f.page.Stave(270, 10, {0, 1, 2, 3, 4});
    f.page.Stave(380, 10, {0, 1, 3});
    f.page.Stave(490, 10, {0, 1, 2, 3, 4});
    f.page.Line(640);
    f.staves = {Record(50, 90, 5), Record(170, 170, 1), Record(270, 310, 5), Record(490, 530, 5),
                Record(640, 640, 1)};

    ASSERT_EQ(f.Run(), 6);
    const int tops[] = {50, 160, 270, 380, 490, 640};
    const int marks[] = {100, 0, 102, 0, 103, 104};  // the rebuilt staves have flat shapes of their own
    for (int m = 0; m < 6; ++m) {
        const StaveRecord& s = f.staves[size_t(m)];
        EXPECT_EQ(s.topY, tops[m]) << m;
        EXPECT_EQ(s.indexInSystem, m + 1) << m;
        EXPECT_EQ(f.buffer->lineShapes[m][kMark][0], marks[m]) << m;
        EXPECT_EQ(f.buffer->sampled[m], 1) << m;
        if (m == 5) {
            EXPECT_EQ(s.lines, 1);
            EXPECT_EQ(s.kind, kStaveFewLines);
            continue;
        }
        EXPECT_EQ(s.lines, 5) << m;
        EXPECT_EQ(s.kind, kStaveOrdinary) << m;
        EXPECT_EQ(s.bottomY, tops[m] + 40) << m;
        EXPECT_EQ(s.linkA, -1) << m;
    }
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(f.buffer->lineShapes[1][j][512], 10 * j) << j;
        EXPECT_EQ(f.buffer->lineShapes[3][j][1023], 10 * j) << j;
    }
}

// Pages where the lines left do not say where a stave lies: every record stays as it was.
TEST(LostStaveLines, PagesThatDoNotSayWhereTheStaveLiesAreLeftAlone) {
    struct Case {
        const char* what;
        int secondGap;  // the gap of the third whole stave
        bool bar;       // the broken stave's closing bar line
        bool firstWhole;
    };
    const Case cases[] = {
        {"no bar line to choose between the fits that keep lines 1, 3 and 4", 10, false, true},
        {"with one whole stave to give the gap, no bar line says where the stave lies", 10, false, false},
        {"whole staves of two sizes", 14, true, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.firstWhole) {
            f.page.Stave(50, 10, {0, 1, 2, 3, 4});
            f.staves.push_back(Record(50, 90, 5));
        }
        f.page.Stave(160, 10, {1, 3, 4}, c.bar);
        f.staves.push_back(Record(170, 170, 1));
        f.page.Stave(270, c.secondGap, {0, 1, 2, 3, 4});
        f.staves.push_back(Record(270, 270 + 4 * c.secondGap, 5));
        const std::vector<StaveRecord> before = f.staves;
        ASSERT_EQ(f.Run(), int32_t(before.size())) << c.what;
        for (size_t m = 0; m < before.size(); ++m) {
            EXPECT_EQ(f.staves[m].topY, before[m].topY) << c.what;
            EXPECT_EQ(f.staves[m].lines, before[m].lines) << c.what;
            EXPECT_EQ(f.buffer->lineShapes[m][kMark][0], 100 + int(m)) << c.what;
        }
    }
}

}  // namespace

namespace {

// Every stave the search gave is whole, and it left no few-line record: a stave that lost its top line
// (four equal lines, lines 1 to 4) and one that lost its second (lines no longer equally spaced) are still
// found between and after them. A long rule under the last stave is one line, not a stave.
TEST(LostStaveLines, StavesMissedWithoutAFewLineRecordAreFound) {
    Fixture f;
    f.page.Stave(50, 10, {0, 1, 2, 3, 4});
    f.page.Stave(160, 10, {1, 2, 3, 4});
    f.page.Stave(270, 10, {0, 1, 2, 3, 4});
    f.page.Stave(380, 10, {0, 2, 3, 4});
    f.page.Line(560);
    f.staves = {Record(50, 90, 5), Record(270, 310, 5)};

    ASSERT_EQ(f.Run(), 4);
    ExpectFiveLineStaves(f.staves, {50, 160, 270, 380});
    EXPECT_EQ(f.buffer->lineShapes[0][kMark][0], 100);
    EXPECT_EQ(f.buffer->lineShapes[2][kMark][0], 101);
}

}  // namespace

namespace {

StaveRecord FourLines(int top, int bottom) {
    StaveRecord r = Record(top, bottom, 4);
    r.kind = kStaveTablature;  // as the search takes four lines
    return r;
}

// No stave of the page kept all five lines, and what is left of their lines is broken over half their
// length: the first kept lines 1 to 4 (a four-line record), the second lines 0 to 2, the third lines 0, 1
// and 4 (records of two lines and one). The records agree on the gap, and each becomes a five-line stave.
TEST(LostStaveLines, StavesThatAllLostLinesAreRebuiltFromTheirOwnGap) {
    Fixture f;
    f.page.Stave(50, 10, {1, 2, 3, 4}, true, 60);
    f.page.Stave(160, 10, {0, 1, 2}, true, 60);
    f.page.Stave(270, 10, {0, 1, 4}, true, 60);
    f.staves = {FourLines(60, 90), Record(160, 180, 3), Record(270, 280, 2), Record(310, 310, 1)};

    ASSERT_EQ(f.Run(), 3);
    ExpectFiveLineStaves(f.staves, {50, 160, 270});
}

// Four-line records that stay as they are: beside a six-line stave they are a bass guitar's tablature,
// and a page's only stave whose bar line runs over its four lines alone, with nothing kept of a fifth, is a
// stave of four lines.
TEST(LostStaveLines, FourLineStavesThatLostNoLineStay) {
    for (const bool sixLines : {true, false}) {
        Fixture f;
        if (sixLines) {
            for (int k = 0; k < 6; ++k) {
                f.page.Line(50 + 10 * k);
            }
            StaveRecord tab = Record(50, 100, 6);
            tab.kind = kStaveTablature;
            f.staves.push_back(tab);
        }
        if (sixLines) {
            f.page.Stave(160, 10, {1, 2, 3, 4});
            f.page.Stave(270, 10, {1, 2, 3, 4});
            f.staves.push_back(FourLines(170, 200));
            f.staves.push_back(FourLines(280, 310));
        } else {
            f.page.Stave(160, 10, {1, 2, 3, 4}, false);
            for (int y = 170; y <= 200; ++y) {
                f.page.Set(y, kRight - 2);
                f.page.Set(y, kRight - 1);
            }
            f.staves.push_back(FourLines(170, 200));
        }
        const std::vector<StaveRecord> before = f.staves;
        ASSERT_EQ(f.Run(), int32_t(before.size())) << sixLines;
        for (size_t m = 0; m < before.size(); ++m) {
            EXPECT_EQ(f.staves[m].topY, before[m].topY) << sixLines << " " << m;
            EXPECT_EQ(f.staves[m].lines, before[m].lines) << sixLines << " " << m;
        }
    }
}

// A page's only stave that lost a line (the thinnest, thresholded away from margin to margin): its own
// four lines give the gap, and the closing bar line running on over the lost line, the ink the picture
// kept of it, or two bar lines along the stave that do, say which side it was lost on. None of them, and
// the stave stays as the search found it.
TEST(LostStaveLines, APagesOnlyStaveThatLostALineIsRebuiltWhereThePictureSaysSo) {
    struct Case {
        const char* what;
        std::vector<int> kept;
        bool bar;
        int lostInk;  // of every hundred columns of the lost line
        int top, lines;
        int barsAlong = 0;  // bar lines inside the stave, from its top line's row to its bottom line's
    };
    const Case cases[] = {
        {"lost its bottom line, the bar line runs over it", {0, 1, 2, 3}, true, 0, 160, 5},
        {"lost its top line, the bar line runs over it", {1, 2, 3, 4}, true, 0, 160, 5},
        {"lost its top line, no bar line, dashes of it kept", {1, 2, 3, 4}, false, 30, 160, 5},
        {"lost its top line, nothing says so", {1, 2, 3, 4}, false, 0, 170, 4},
        {"lost its top line, two bar lines along it run over it", {1, 2, 3, 4}, false, 0, 160, 5, 2},
        {"lost its top line, one bar line along it runs over it", {1, 2, 3, 4}, false, 0, 170, 4, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.page.Stave(160, 10, c.kept, c.bar);
        for (int k = 0; k < c.barsAlong; ++k) {
            for (int y = 160; y <= 200; ++y) {
                f.page.Set(y, 200 + 150 * k);
                f.page.Set(y, 201 + 150 * k);
            }
        }
        const int lost = c.kept.front() == 0 ? 200 : 160;
        f.page.Line(lost, c.lostInk);
        const int first = 160 + 10 * c.kept.front();
        f.staves = {FourLines(first, first + 30)};
        ASSERT_EQ(f.Run(), 1) << c.what;
        EXPECT_EQ(f.staves[0].topY, c.top) << c.what;
        EXPECT_EQ(f.staves[0].lines, c.lines) << c.what;
        if (c.lines == 5) {
            EXPECT_EQ(f.staves[0].bottomY, 200) << c.what;
            EXPECT_EQ(f.staves[0].kind, kStaveOrdinary) << c.what;
        }
    }
}

}  // namespace

namespace {

// Two staves of a system whose bar lines run from the first stave's top line to the second's bottom one:
// the first lost its top line, and either fit of its four lines meets the bar line over its height. The
// fit whose lost line keeps some ink (dashes over a third of the row) is the stave; a line lost whole is
// where the bar line stops; a bar line that runs on above it too leaves the stave as it was.
TEST(LostStaveLines, TheLostLinesInkDecidesWhereTheBarLinesOfASystemDoNot) {
    struct Case {
        int inked;    // of every hundred columns of the lost line
        int barFrom;  // the bar line's top row
        int top, lines;
    };
    const Case cases[] = {{30, 50, 50, 5}, {30, 30, 50, 5}, {0, 50, 50, 5}, {0, 30, 60, 4}};
    for (const Case& c : cases) {
        Fixture f;
        f.page.Stave(50, 10, {1, 2, 3, 4}, false);
        f.page.Line(50, c.inked);
        f.page.Stave(160, 10, {0, 1, 2, 3, 4}, false);
        for (int y = c.barFrom; y <= 200; ++y) {
            f.page.Set(y, kRight - 2);
            f.page.Set(y, kRight - 1);
        }
        f.page.Stave(300, 10, {0, 1, 2, 3, 4});
        f.staves = {FourLines(60, 90), Record(160, 200, 5), Record(300, 340, 5)};
        ASSERT_EQ(f.Run(), 3) << c.inked << " " << c.barFrom;
        EXPECT_EQ(f.staves[0].topY, c.top) << c.inked << " " << c.barFrom;
        EXPECT_EQ(f.staves[0].lines, c.lines) << c.inked << " " << c.barFrom;
    }
}

// A system of two staves the search left no record of, the first without its top line and the second
// without its bottom one, the lines lost whole, and a bar line from the first stave's top line to the
// second's bottom one: where the bar line stops says where each stave lies, though it meets either fit
// of either stave over its height. Broken where a thin line was thresholded, it still stops there; one
// that runs on past both staves leaves them unfound.
TEST(LostStaveLines, WhereTheBarLinesOfASystemStopSaysWhereItsStavesLie) {
    struct Case {
        const char* what;
        int barFrom, barTo;
        bool broken;
        int32_t count;
    };
    const Case cases[] = {
        {"the bar line stops at the lost lines", 300, 440, false, 4},
        {"broken every few rows", 300, 440, true, 4},
        {"it runs on past both staves", 280, 460, false, 2},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.page.Stave(50, 10, {0, 1, 2, 3, 4});
        f.page.Stave(160, 10, {0, 1, 2, 3, 4});
        f.page.Stave(300, 10, {1, 2, 3, 4}, false);
        f.page.Stave(400, 10, {0, 1, 2, 3}, false);
        for (int y = c.barFrom; y <= c.barTo; ++y) {
            if (!c.broken || y % 7 != 3) {
                f.page.Set(y, kRight - 2);
                f.page.Set(y, kRight - 1);
            }
        }
        f.staves = {Record(50, 90, 5), Record(160, 200, 5)};
        ASSERT_EQ(f.Run(), c.count) << c.what;
        if (c.count == 4) {
            EXPECT_EQ(f.staves[2].topY, 300) << c.what;
            EXPECT_EQ(f.staves[3].topY, 400) << c.what;
            EXPECT_EQ(f.staves[3].bottomY, 440) << c.what;
        }
    }
}

}  // namespace

namespace {

// Two whole staves that start at column `recordsLeft`, then a stave that lost its top line and that the
// search left no record of, starting at `staveLeft` with a bracket beside it: the rebuilt stave ends where
// its own lines do, not where the records' staves do (a first system set in for its part names, or later
// systems set out past it).
TEST(LostStaveLines, AStaveRebuiltFromItsLinesAloneEndsWhereTheyDo) {
    struct Case {
        const char* what;
        int recordsLeft, staveLeft;
    };
    const Case cases[] = {
        {"the stave starts left of the records' staves", 150, 50},
        {"the stave starts right of them", 50, 80},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.page.Stave(50, 10, {0, 1, 2, 3, 4}, true, 100, c.recordsLeft);
        f.page.Stave(160, 10, {0, 1, 2, 3, 4}, true, 100, c.recordsLeft);
        f.page.Stave(380, 10, {1, 2, 3, 4}, true, 100, c.staveLeft);
        for (int y = 375; y <= 425; ++y) {
            for (int x = c.staveLeft - 8; x < c.staveLeft - 4; ++x) {
                f.page.Set(y, x);
            }
        }
        f.staves = {Record(50, 90, 5), Record(160, 200, 5)};
        for (StaveRecord& r : f.staves) {
            r.leftX = int16_t(c.recordsLeft);
        }
        ASSERT_EQ(f.Run(), 3) << c.what;
        const StaveRecord& s = f.staves[2];
        EXPECT_EQ(s.topY, 380) << c.what;
        EXPECT_EQ(s.lines, 5) << c.what;
        EXPECT_NEAR(s.leftX, c.staveLeft, 1) << c.what;
        EXPECT_NEAR(s.rightX, kRight, 1) << c.what;
        EXPECT_EQ(f.staves[0].leftX, c.recordsLeft) << c.what;
    }
}

}  // namespace

namespace {

// A page left with a slope of some pixels over a stave's length: the search's record of three lines of a
// stave that lost its two lowest whole gives the slope, and the stave's bar line, lower at the right end
// than at the left, says where the stave lies; the lines rebuilt keep the slope, from the record's rows at
// its left end. Sloping by six pixels, the bar line met the flat fit too little to say where the stave lay;
// by two, the lines were found along the rows they cross at mid length, a pixel below their left end.
TEST(LostStaveLines, AStaveRebuiltOnASlopingPageKeepsTheSlopeOfItsRecord) {
    constexpr int kTop = 380, kGap = 10;
    for (const int drop : {6, 2}) {
        const auto dropAt = [drop](int x) { return (x - kLeft) * drop / (kRight - kLeft); };
        Fixture f;
        f.page.Stave(50, kGap, {0, 1, 2, 3, 4});
        f.page.Stave(160, kGap, {0, 1, 2, 3, 4});
        for (int k = 0; k < 3; ++k) {
            for (int x = kLeft; x < kRight; ++x) {
                f.page.Set(kTop + k * kGap + dropAt(x), x);
            }
        }
        for (int y = kTop + drop; y <= kTop + drop + 4 * kGap; ++y) {
            f.page.Set(y, kRight - 2);
            f.page.Set(y, kRight - 1);
        }
        f.staves = {Record(50, 90, 5), Record(160, 200, 5), Record(kTop, kTop + 2 * kGap, 3)};
        // The record's line shapes, as the search measures them: offsets from its top line's left end.
        f.buffer->sampled[2] = 1;
        for (int k = 0; k < kLineShapeColumns; ++k) {
            const int at = dropAt(kLeft + (kRight - kLeft) * k / kLineShapeColumns);
            for (int j = 0; j < 3; ++j) {
                f.buffer->lineShapes[2][j][k] = int16_t(j * kGap + at);
            }
        }
        ASSERT_EQ(f.Run(), 3) << drop;
        const StaveRecord& s = f.staves[2];
        EXPECT_EQ(s.lines, 5) << drop;
        EXPECT_EQ(s.topY, kTop) << drop;
        EXPECT_EQ(s.bottomY, kTop + 4 * kGap) << drop;
        EXPECT_NEAR(s.rightY, kTop + drop, 1) << drop;
        EXPECT_NEAR(f.buffer->lineShapes[2][4][kLineShapeColumns - 1], 4 * kGap + drop, 1) << drop;
        EXPECT_EQ(f.buffer->lineShapes[2][4][0], 4 * kGap) << drop;
    }
}

}  // namespace

namespace {

// Two whole staves, then a short last system's stave that lost its top line and that the search left no
// record of, its lines running over two fifths of the others' length from the same left end: it is found,
// and ends where its lines do. Lines over a fifth of the length are no stave's.
TEST(LostStaveLines, AShortStaveThatLostALineIsFound) {
    for (const int length : {200, 100}) {
        Fixture f;
        f.page.Stave(50, 10, {0, 1, 2, 3, 4});
        f.page.Stave(160, 10, {0, 1, 2, 3, 4});
        const int end = kLeft + length;
        for (int k = 1; k < 5; ++k) {
            for (int x = kLeft; x < end; ++x) {
                f.page.Set(380 + 10 * k, x);
            }
        }
        for (int y = 380; y <= 420; ++y) {
            f.page.Set(y, end - 2);
            f.page.Set(y, end - 1);
        }
        f.staves = {Record(50, 90, 5), Record(160, 200, 5)};
        const int32_t count = f.Run();
        if (length == 100) {
            EXPECT_EQ(count, 2);
            continue;
        }
        ASSERT_EQ(count, 3);
        const StaveRecord& s = f.staves[2];
        EXPECT_EQ(s.topY, 380);
        EXPECT_EQ(s.lines, 5);
        EXPECT_NEAR(s.leftX, kLeft, 1);
        EXPECT_NEAR(s.rightX, end, 1);
    }
}

}  // namespace

namespace {

// Two staves of gap 10 whose lines run from the line that begins their system, at column 50, with a
// bracket and a word left of it; the search started each some gaps later, where its thinnest lines came
// back. The left ends go out to the system's line while three lines still run (the fourth and fifth lines
// lost there, or dashed at half), with the line shapes moved along; with two lines only, or lines that
// begin where the search found them, an end stays.
TEST(LostStaveLines, AStavesLeftEndGoesOutToWhereMostOfItsLinesRun) {
    struct Case {
        const char* what;
        std::vector<int> whole;  // the lines that run from the system's line
        int halfInked;           // a line dashed at half from there, -1 for none
        int found;               // where the search started the staves
        int left;                // where they start then
    };
    const Case cases[] = {
        {"four lines run on", {0, 1, 2, 3}, -1, 120, 52},
        {"three lines run on, a fourth dashed", {0, 1, 2}, 3, 120, 52},
        {"two lines run on", {0, 1}, 3, 120, 120},
        {"the lines begin where the staves were found", {}, -1, 120, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page;
        std::vector<StaveRecord> staves;
        auto buffer = std::make_unique<PageBuffer>();
        for (const int top : {100, 200}) {
            for (int k = 0; k < 5; ++k) {
                const bool whole = std::find(c.whole.begin(), c.whole.end(), k) != c.whole.end();
                page.Line(top + 10 * k, 100, whole ? 52 : c.found);
                for (int x = 52; k == c.halfInked && x < c.found; x += 2) {
                    page.Set(top + 10 * k, x);
                }
            }
            StaveRecord r = Record(top, top + 40, 5);
            r.leftX = int16_t(c.found);
            staves.push_back(r);
        }
        for (int y = 100; y <= 240; ++y) {
            page.Set(y, 50);
            page.Set(y, 51);
            for (int x = 40; x < 45; ++x) {
                page.Set(y, x);  // the bracket
            }
        }
        for (int x = 5; x < 30; ++x) {
            for (int y : {100, 110, 120, 130, 140}) {
                page.Set(y, x);  // a word's strokes along the lines' rows
            }
        }
        for (int j = 0; j < 5; ++j) {
            for (int k = 0; k < kLineShapeColumns; ++k) {
                buffer->lineShapes[0][j][k] = int16_t(k);  // a shape that shows where it moved
            }
        }
        buffer->sampled[0] = 1;
        Staves_ExtendLeftEnds(staves.data(), 2, buffer.get(), page.bytes.data(), page.rowBytes, kWidth,
                              kHeight);
        for (const StaveRecord& s : staves) {
            EXPECT_NEAR(s.leftX, c.left, 2);
            EXPECT_EQ(s.rightX, kRight);
        }
        // The shape's column at the old left end is now found where that column lies in the longer stave.
        const int shifted = buffer->lineShapes[0][0][Stave_ShapeColumn(staves[0].leftX, kRight, c.found)];
        EXPECT_NEAR(shifted, 0, 1);
    }
}

}  // namespace

namespace {

// A whole stave and one that lost its bottom line, whose four lines agree with the whole stave's gap (or
// which the search left no record of, its four lines at that gap): the whole stave gives the gap. The
// second ends with the time signature of the next system, not a bar line, and its lost line left no ink;
// the bar lines along it, which run from its top line to the lost one, say where it lies, though a stem
// stops at the lines of the other fit. Bar lines that stop at its fourth line are those of a stave of four
// lines, left as it is.
TEST(LostStaveLines, AStaveThatLostALineBesideOneWholeStaveIsRebuiltWhereItsBarLinesSay) {
    for (const int barTo : {200, 190}) {
        for (const bool record : {true, false}) {
            Fixture f;
            f.page.Stave(50, 10, {0, 1, 2, 3, 4});
            f.page.Stave(160, 10, {0, 1, 2, 3}, false);
            for (const int x : {150, 300, 450}) {
                for (int y = 160; y <= barTo; ++y) {
                    f.page.Set(y, x);
                    f.page.Set(y, x + 1);
                }
            }
            for (int y = 150; y <= 190; ++y) {  // a stem from a head in the top space up to a line
                f.page.Set(y, 220);
            }
            for (int y = 160; y <= 200; y += 4) {  // the next system's time signature at the end
                for (int x = kRight - 12; x < kRight - 2; ++x) {
                    f.page.Set(y, x);
                }
            }
            f.staves = {Record(50, 90, 5)};
            if (record) {
                f.staves.push_back(FourLines(160, 190));
            }
            if (!record && barTo == 190) {
                EXPECT_EQ(f.Run(), 1);
                continue;
            }
            ASSERT_EQ(f.Run(), 2) << barTo << " " << record;
            EXPECT_EQ(f.staves[1].topY, 160) << barTo << " " << record;
            EXPECT_EQ(f.staves[1].lines, barTo == 200 ? 5 : 4) << barTo << " " << record;
            EXPECT_EQ(f.staves[1].bottomY, barTo) << barTo << " " << record;
        }
    }
}

}  // namespace

namespace {

// A stave of gap 20 that lost its bottom line beside a whole one, with no bar line at its end: three bar
// lines along it run from its top line to the lost one, and two stems from its fourth line up stop three
// pixels short of the other fit's top line, a gap higher. A bar line meets its fit's lines to a pixel or
// two; the stems are no bar lines of the other fit, and the stave is rebuilt.
TEST(LostStaveLines, StemsThatStopNearTheOtherFitsLinesAreNoBarLinesOfIt) {
    Fixture f;
    f.page.Stave(50, 20, {0, 1, 2, 3, 4});
    f.page.Stave(250, 20, {0, 1, 2, 3}, false);
    for (const int x : {150, 300, 450}) {
        for (int y = 250; y <= 330; ++y) {
            f.page.Set(y, x);
            f.page.Set(y, x + 1);
        }
    }
    for (const int x : {200, 380}) {
        for (int y = 233; y <= 310; ++y) {
            f.page.Set(y, x);
        }
    }
    f.staves = {Record(50, 130, 5), FourLines(250, 310)};
    ASSERT_EQ(f.Run(), 2);
    EXPECT_EQ(f.staves[1].topY, 250);
    EXPECT_EQ(f.staves[1].bottomY, 330);
    EXPECT_EQ(f.staves[1].lines, 5);
}

}  // namespace
