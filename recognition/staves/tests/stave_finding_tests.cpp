// Stave finding on prepared pages: records and line shapes from the engine's staves, joined pieces,
// systems by the ink between staves, the page's problem flags, and the small-stave advice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/opening_by_kind.h"
#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_services.h"
#include "engine/engine_fatal.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "foundation/messages/messages.h"
#include "foundation/text/wide_adapters.h"
#include "recognition/staves/stave_finding.h"
#include "recognition/tests/prep_test_support.h"
#include "score/staves/stave_records.h"

namespace {

// A one-bit picture as the page sprite holds it: rows of 4-byte words, pixel x in bit x % 8 of byte x / 8.
struct Page {
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    std::vector<uint8_t> bytes;
    Page(int32_t w, int32_t h)
        : width(w), height(h), rowBytes((w + 31) / 32 * 4), bytes(size_t(rowBytes) * h) {}
    void Set(int y, int x) { bytes[size_t(y) * rowBytes + x / 8] |= uint8_t(1u << (x % 8)); }
    void Line(int y, int x0, int x1, int thickness = 3) {
        for (int t = 0; t < thickness; ++t) {
            for (int x = x0; x < x1; ++x) {
                Set(y + t, x);
            }
        }
    }
    void Stave(int left, int right, int top, int lines = 5, int gap = 20) {
        for (int k = 0; k < lines; ++k) {
            Line(top + k * gap, left, right);
        }
    }
    // A stave whose lines fall by `drop` rows from its left end to its right, as on a bent page.
    void FallingStave(int left, int right, int top, int drop, int gap = 20) {
        for (int k = 0; k < 5; ++k) {
            for (int x = left; x < right; ++x) {
                const int y = top + k * gap + (x - left) * drop / (right - left);
                for (int t = 0; t < 3; ++t) {
                    Set(y + t, x);
                }
            }
        }
    }
    void Bar(int x, int y0, int y1, int width = 3) {
        for (int y = y0; y < y1; ++y) {
            for (int dx = 0; dx < width; ++dx) {
                Set(y, x + dx);
            }
        }
    }
};

class StaveFindingTest : public prep_test::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        PageTable.count = 1;
        PageTable.shown = 0;
        PageTable.records[0] = PageRecord{};
        StaffProblemPages = StaffProblemPagesRecord{};
        StaveFindingServices = StaveFindingServiceState{};
        MainPageBuffer.storeIndex = 0;
        MainPageBuffer.resolution = 300;
        MainPageBuffer.staveCount = 0;
    }
    void TearDown() override {
        PageTable.count = 0;
        PageTable.shown = -1;
        MainPageBuffer.picture = PagePicture{};
        PrepTest::TearDown();
    }
    bool Find(const Page& p, int32_t* count, PageBuffer* buffer = &MainPageBuffer) {
        buffer->picture = PagePicture{p.bytes.data(), p.rowBytes, p.width, p.height};
        return FindStaves(p.bytes.data(), p.rowBytes / 4 - 1, p.height - 1, staves_, count, buffer);
    }
    uint32_t Flags() const { return PageTable.records[0].flags; }
    // Opens the picture at the path below the source tree as the program with its windows does, into a
    // fresh page table, with the stave search the page store calls; answers whether it was queued.
    static bool OpenWithStaveSearch(const std::string& below, bool windows = true) {
        MusicPages_Setup(false);
        PageTable.count = 0;
        PageTable.shown = -1;
        ReadPagesIndex();
        PageStoreServices.findStaves = FindStavesForPageStore;
        PageStoreServices.windowsExist = windows;
        const std::u16string path = prep_test::U16(std::string(TESSARELLE_SOURCE_DIR) + "/" + below);
        const bool queued = OpenQueue_Append(path.c_str(), u"");
        if (queued) {
            OpenQueuedDocuments();
        }
        PageStoreServices.windowsExist = false;
        PageStoreServices.findStaves = nullptr;
        return queued;
    }
    StaveRecord staves_[kPageMaxStaves] = {};
};

TEST_F(StaveFindingTest, AWhitePageFindsNothingAndKeepsTheFlags) {
    Page p(800, 400);
    PageTable.records[0].flags = 0x520;
    int32_t count = 7;
    EXPECT_FALSE(Find(p, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Flags(), 0x520u);
    EXPECT_EQ(StaffProblemPages.count, 0);
}

TEST_F(StaveFindingTest, StavesBecomeRecordsWithLineShapes) {
    Page p(1400, 500);
    p.Stave(100, 1300, 100);
    p.Stave(100, 1300, 300);
    int32_t count = 0;
    ASSERT_TRUE(Find(p, &count));
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
        const StaveRecord& r = staves_[i];
        EXPECT_EQ(r.lines, 5);
        EXPECT_EQ(r.kind, 0);
        EXPECT_NEAR(r.topY, 101 + 200 * i, 1);
        EXPECT_NEAR(r.bottomY, 181 + 200 * i, 1);
        EXPECT_NEAR(r.leftX, 100, 12);
        EXPECT_NEAR(r.rightX, 1300, 12);
        EXPECT_EQ(r.valueA, 0);
        EXPECT_EQ(r.linkA, -1);
        EXPECT_EQ(r.linkB, -1);
        EXPECT_EQ(r.middleX, (r.leftX + r.rightX) / 2);
        EXPECT_EQ(r.middleY, r.topY);
        EXPECT_EQ(MainPageBuffer.sampled[i], 1);
        for (int j = 0; j < 5; ++j) {
            for (int k : {0, 511, 1023}) {
                EXPECT_NEAR(MainPageBuffer.lineShapes[i][j][k], 20 * j, 1) << "stave " << i << " line " << j;
            }
        }
    }
    // No bar line between them: two systems.
    EXPECT_EQ(staves_[0].system, 0);
    EXPECT_EQ(staves_[1].system, 1);
    EXPECT_EQ(Flags() & 0xF20u, 0u);
}

TEST_F(StaveFindingTest, ABarLineOverNinetyPercentOfTheGapJoinsStaves) {
    // At 300 dpi the margin is 18 pixels: the bar line lies within it, left of the lower stave.
    struct Case {
        int inkedRows;
        bool joined;
    };
    for (const Case& c : {Case{90, true}, Case{89, false}}) {
        Page p(1400, 500);
        p.Stave(100, 1300, 100);
        p.Stave(100, 1300, 280);
        int32_t count = 0;
        ASSERT_TRUE(Find(p, &count));
        ASSERT_EQ(count, 2);
        // The rows between the records: (bottom of the upper, top of the lower], 100 of them. The band
        // also holds the lines' own ends there: the last row of the upper stave's bottom line and the first
        // two of the lower stave's top line; the bar line adds the rest.
        const int bottom = staves_[0].bottomY, top = staves_[1].topY;
        ASSERT_EQ(top - bottom, 100);
        Page q = p;
        q.Bar(staves_[1].leftX - 10, bottom + 2, bottom + 2 + c.inkedRows - 3, 1);
        ASSERT_TRUE(Find(q, &count));
        ASSERT_EQ(count, 2);
        ASSERT_EQ(staves_[1].topY - staves_[0].bottomY, 100);
        EXPECT_EQ(staves_[1].system, c.joined ? 0 : 1) << c.inkedRows << " % of the rows inked";
        // Its place in its system goes with it: the first of a system of its own.
        EXPECT_EQ(staves_[0].indexInSystem, 1);
        EXPECT_EQ(staves_[1].indexInSystem, c.joined ? 2 : 1) << c.inkedRows << " % of the rows inked";
    }
}

// The hook of a bracket drawn on a stave's top line makes that stave's left end lie further left than the
// stave above it, whose end the system's bar line runs beside: the bar line still joins them.
TEST_F(StaveFindingTest, ABarLineJoinsStavesWhoseLeftEndsDiffer) {
    for (const bool lowerFurtherLeft : {true, false}) {
        Page p(1400, 500);
        p.Stave(lowerFurtherLeft ? 130 : 100, 1300, 100);
        p.Stave(lowerFurtherLeft ? 100 : 130, 1300, 280);
        int32_t count = 0;
        ASSERT_TRUE(Find(p, &count));
        ASSERT_EQ(count, 2);
        const StaveRecord& moved = staves_[lowerFurtherLeft ? 0 : 1];
        const StaveRecord& other = staves_[lowerFurtherLeft ? 1 : 0];
        ASSERT_GE(moved.leftX - other.leftX, 24);
        Page q = p;
        q.Bar(moved.leftX - 3, staves_[0].bottomY - 2, staves_[1].topY + 2, 2);
        ASSERT_TRUE(Find(q, &count));
        ASSERT_EQ(count, 2);
        EXPECT_EQ(staves_[1].system, 0)
            << (lowerFurtherLeft ? "the lower" : "the upper") << " stave reaches further left";
    }
}

// Joining moves the ends of the staves joined so far out to the system's: the first stave of this system
// reaches furthest left, and the second's end moves out to it. The test of the second stave against the
// third still looks beside the two staves' own ends, where the bar line between them runs.
TEST_F(StaveFindingTest, AStaveWhoseEndMovedOutStillJoinsTheNext) {
    Page p(1400, 700);
    p.Stave(70, 1300, 100);
    p.Stave(130, 1300, 280);
    p.Stave(100, 1300, 460);
    int32_t count = 0;
    ASSERT_TRUE(Find(p, &count));
    ASSERT_EQ(count, 3);
    const int16_t secondLeft = staves_[1].leftX;
    ASSERT_GE(secondLeft - staves_[0].leftX, 48);
    Page q = p;
    q.Bar(secondLeft - 3, staves_[0].bottomY - 2, staves_[1].topY + 2, 2);
    q.Bar(secondLeft - 3, staves_[1].bottomY - 2, staves_[2].topY + 2, 2);
    ASSERT_TRUE(Find(q, &count));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(staves_[1].system, 0);
    EXPECT_EQ(staves_[2].system, 0);
    EXPECT_EQ(staves_[1].leftX, staves_[0].leftX);  // moved out to the system's end
}

// A stave whose end moves out to its system's keeps the curve its lines were found with: the samples are
// laid out again over the new ends, not made again from the record's level ends.
TEST_F(StaveFindingTest, AStaveWhoseEndsMoveKeepsItsLinesCurve) {
    Page p(1400, 560);
    p.Stave(70, 1300, 100);
    p.FallingStave(130, 1300, 280, 24);
    p.Bar(127, 180, 282, 2);
    int32_t count = 0;
    ASSERT_TRUE(Find(p, &count));
    ASSERT_EQ(count, 2);
    const StaveRecord& moved = staves_[1];
    ASSERT_EQ(moved.system, 0);
    ASSERT_LT(moved.leftX, 100);  // moved out to the first stave's end
    EXPECT_EQ(MainPageBuffer.sampled[1], 1);
    for (const int x : {140, 700, 1250}) {
        const int k = int((x - moved.leftX) * 1024.0 / (moved.rightX - moved.leftX));
        const int drawn = 280 + 1 + (x - 130) * 24 / (1300 - 130);  // the middle row of the top line
        EXPECT_NEAR(moved.topY + MainPageBuffer.lineShapes[1][0][k], drawn, 2) << "column " << x;
        EXPECT_NEAR(MainPageBuffer.lineShapes[1][4][k] - MainPageBuffer.lineShapes[1][0][k], 80, 2);
    }
}

TEST(StaveSamples, MovingTheEndsKeepsEachColumnsPlace) {
    static int16_t shapes[kLineShapeLines][kLineShapeColumns];
    for (int k = 0; k < kLineShapeColumns; ++k) {
        shapes[0][k] = int16_t(k / 16);  // a line falling a row every 16 samples
        shapes[1][k] = int16_t(20 + k / 16);
    }
    // Old ends 100 and 1124: sample k stood at column 100 + k.
    StaveSamples_MoveEnds(shapes, 2, 100, 1124, 50, 1224);
    const auto at = [](int x) { return (x - 50) * 1024 / (1224 - 50); };
    EXPECT_EQ(shapes[0][at(60)], 0);  // left of the old end: the old end's place
    EXPECT_EQ(shapes[0][at(612)], (612 - 100) / 16);
    EXPECT_NEAR(shapes[0][at(1100)], (1100 - 100) / 16, 1);
    EXPECT_EQ(shapes[0][at(1200)], 1023 / 16);  // right of the old end: the old end's place
    EXPECT_EQ(shapes[1][at(612)] - shapes[0][at(612)], 20);
    // Ends that hold nothing change nothing.
    const int16_t before = shapes[0][500];
    StaveSamples_MoveEnds(shapes, 2, 300, 300, 0, 1000);
    StaveSamples_MoveEnds(shapes, 2, 0, 1000, 400, 400);
    EXPECT_EQ(shapes[0][500], before);
}

TEST_F(StaveFindingTest, APageWithoutStavesRecordsProblemZero) {
    Page p(800, 400);
    p.Bar(300, 50, 350, 6);
    int32_t count = 5;
    EXPECT_TRUE(Find(p, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Flags() & 0xF20u, 0x20u);
    ASSERT_EQ(StaffProblemPages.count, 1);
    EXPECT_EQ(StaffProblemPages.pages[0], 0);
}

int RefusingPoll(int) {
    return 0;
}

TEST_F(StaveFindingTest, ACancelledSearchClearsAnEarlierProblem) {
    Page p(1400, 300);
    p.Stave(100, 1300, 100);
    PageTable.records[0].flags = 0x521;
    StaveFindingServices.pollUserCancel = RefusingPoll;
    int32_t count = 3;
    EXPECT_FALSE(Find(p, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Flags(), 0x001u);
    EXPECT_EQ(StaffProblemPages.count, 0);
}

TEST_F(StaveFindingTest, TwoPiecesOfOneStaveBecomeOneRecord) {
    Page p(1700, 400);
    p.Stave(100, 800, 100);
    p.Stave(860, 1560, 112);  // the right piece lies lower
    int32_t count = 0;
    ASSERT_TRUE(Find(p, &count));
    ASSERT_EQ(count, 1);
    const StaveRecord& r = staves_[0];
    EXPECT_NEAR(r.leftX, 100, 12);
    EXPECT_NEAR(r.rightX, 1560, 12);
    EXPECT_NEAR(r.linkA, 800, 12);  // joint end: the left piece's right
    EXPECT_NEAR(r.linkB, 860, 12);  // joint start: the right piece's left
    EXPECT_NEAR(r.topY, 101, 1);
    EXPECT_NEAR(r.bottomY, 193, 1);
    // Samples in the gap repeat the left piece's last column.
    const double step = (r.rightX - r.leftX) / 1024.0;
    const int inGap = int((830 - r.leftX) / step);
    EXPECT_EQ(MainPageBuffer.lineShapes[0][0][inGap],
              MainPageBuffer.lineShapes[0][0][int((r.linkA - 2 - r.leftX) / step)]);
    const int onRight = int((1200 - r.leftX) / step);
    EXPECT_NEAR(MainPageBuffer.lineShapes[0][0][onRight], 12, 1);
}

TEST_F(StaveFindingTest, ThreeLinesWithNothingBetweenThemStayThree) {
    Page p(1400, 400);
    p.Stave(100, 1300, 100, 3, 20);
    int32_t count = 0;
    ASSERT_TRUE(Find(p, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(staves_[0].lines, 3);
    EXPECT_EQ(staves_[0].kind, 2);
}

// Record m holds the lines, kind, top and bottom given, its lines 20 pixels apart at both ends and the
// middle.
void ExpectEvenlySpaced(const StaveRecord& r, int32_t m, int lines, int kind, int top, int bottom,
                        const char* name) {
    EXPECT_EQ(r.lines, lines) << name;
    EXPECT_EQ(r.kind, kind) << name;
    EXPECT_NEAR(r.topY, top, 1) << name;
    EXPECT_NEAR(r.bottomY, bottom, 1) << name;
    for (int j = 0; j < r.lines; ++j) {
        for (int k : {0, 511, 1023}) {
            EXPECT_NEAR(MainPageBuffer.lineShapes[m][j][k], 20 * j, 1) << name << " line " << j;
        }
    }
}

// A stave whose top or bottom line lies under a beam along most of its length: the search finds four
// lines, which would be read as tablature. With the beam on the edge line and a five-line stave of the same
// gap on the page, the record gets its fifth line back; four lines with nothing beyond stay four, and so do
// four lines beside staves of another gap.
TEST_F(StaveFindingTest, AnEdgeLineUnderALongBeamComesBack) {
    enum class Beam { None, OnBottom, OnTop };
    struct Case {
        const char* name;
        Beam beam;
        int otherGap;
        int lines;
        int top;
        int bottom;
    };
    const Case cases[] = {
        {"beam on the bottom line", Beam::OnBottom, 20, 5, 301, 381},
        {"beam on the top line", Beam::OnTop, 20, 5, 301, 381},
        {"four lines and nothing beyond", Beam::None, 20, 4, 301, 361},
        {"other staves of another gap", Beam::OnBottom, 28, 4, 301, 361},
    };
    for (const Case& c : cases) {
        Page p(1400, 520);
        p.Stave(100, 1300, 100, 5, c.otherGap);
        // The lower stave's five lines would lie at 300 to 380; one of them is drawn as part of a beam.
        const int hidden = c.beam == Beam::OnTop ? 300 : 380;
        for (int k = 0; k < 5; ++k) {
            const int y = 300 + 20 * k;
            if (y != hidden || c.beam == Beam::None) {
                if (y != hidden) {
                    p.Line(y, 100, 1300);
                }
                continue;
            }
            // The line shows only at the ends; between them a beam lies on it, stems reaching into the stave.
            p.Line(y, 100, 160);
            p.Line(y, 1240, 1300);
            const int beamTop = c.beam == Beam::OnTop ? y - 10 : y;
            p.Line(beamTop, 160, 1240, 13);
            for (int x = 170; x < 1240; x += 60) {
                p.Bar(x, c.beam == Beam::OnTop ? y : 330, c.beam == Beam::OnTop ? 350 : y, 3);
            }
        }
        int32_t count = 0;
        ASSERT_TRUE(Find(p, &count)) << c.name;
        ASSERT_EQ(count, 2) << c.name;
        ExpectEvenlySpaced(staves_[1], 1, c.lines, c.lines == 5 ? 0 : 1, c.top, c.bottom, c.name);
    }
}

// A stave whose two lowest (or highest) lines lie under beams along most of its length, as a run of short
// notes on ledger lines above the stave has: the search finds three lines. On a page of that one stave the
// record gets its five lines back; three lines with a beam one gap beyond and nothing two gaps beyond
// stay three.
TEST_F(StaveFindingTest, TwoEdgeLinesUnderBeamsComeBack) {
    enum class Hidden { BottomTwo, TopTwo, NoFifth };
    struct Case {
        const char* name;
        Hidden hidden;
        int count;
        int lines;
        int top;
        int bottom;
    };
    const Case cases[] = {
        {"beams on the two lowest lines", Hidden::BottomTwo, 1, 5, 301, 381},
        {"beams on the two highest lines", Hidden::TopTwo, 1, 5, 301, 381},
        {"a beam on the fourth line and no fifth", Hidden::NoFifth, 1, 3, 301, 341},
    };
    for (const Case& c : cases) {
        Page p(1400, 520);
        const bool top = c.hidden == Hidden::TopTwo;
        for (int k = 0; k < 5; ++k) {
            const int y = 300 + 20 * k;
            const bool underBeam = top ? k < 2 : k >= 3;
            if (k == 4 && c.hidden == Hidden::NoFifth) {
                continue;
            }
            if (!underBeam) {
                p.Line(y, 100, 1300);
                continue;
            }
            // The line shows only at the ends; between them a beam lies on it, reaching into the stave.
            p.Line(y, 100, 160);
            p.Line(y, 1240, 1300);
            p.Line(top ? y : y - 7, 160, 1240, 10);
        }
        // Stems from the beams out to the notes beyond the other edge.
        for (int x = 170; x < 1240; x += 60) {
            p.Bar(x, top ? 300 : 220, top ? 460 : 370, 3);
        }
        int32_t count = 0;
        ASSERT_TRUE(Find(p, &count)) << c.name;
        ASSERT_EQ(count, c.count) << c.name;
        ExpectEvenlySpaced(staves_[0], 0, c.lines, c.lines == 5 ? 0 : 2, c.top, c.bottom, c.name);
        EXPECT_NEAR(staves_[0].leftX, 100, 8) << c.name;
        EXPECT_NEAR(staves_[0].rightX, 1300, 8) << c.name;
    }
}

TEST_F(StaveFindingTest, AOneLinePageGetsAGapOverride) {
    Page p(1400, 300);
    p.Line(150, 100, 1300);
    int32_t count = 0;
    ASSERT_TRUE(Find(p, &count));
    ASSERT_GE(count, 1);
    EXPECT_EQ(staves_[0].lines, 1);
    EXPECT_EQ(staves_[0].kind, 2);
    EXPECT_DOUBLE_EQ(staves_[0].measuredSpacing, 25.0);
}

StaveRecord Record(int lines, int top, int bottom) {
    StaveRecord r{};
    r.lines = int16_t(lines);
    r.topY = int16_t(top);
    r.bottomY = int16_t(bottom);
    return r;
}

std::u16string Text(const char* key) {
    char16_t text[256];
    Msgs_Lookup(key, text, 256);
    return text;
}

TEST_F(StaveFindingTest, SmallStavesAndTheAdvice) {
    struct HeightCase {
        int lines;
        int height;
        bool ok;
    };
    for (const HeightCase& c : {HeightCase{5, 19, false}, HeightCase{5, 20, true}, HeightCase{4, 19, false},
                                HeightCase{3, 10, true}, HeightCase{6, 12, false}}) {
        const StaveRecord r = Record(c.lines, 100, 100 + c.height);
        EXPECT_EQ(Staves_CheckHeight(nullptr, &r, 1), c.ok) << c.lines << " lines, " << c.height << " px";
    }

    const std::u16string sp = u" ";
    struct AdviceCase {
        int resolution;
        int smallest;
        std::u16string ending;
    };
    for (const AdviceCase& c :
         {AdviceCase{300, 18, Text("MGS_stres4") + sp + Text("MGS_stdarke2")},
          AdviceCase{150, 10, Text("MGS_stres3") + sp + Text("MGS_stdarke2")},
          AdviceCase{120, 19, Text("MGS_sttrsc") + u"220" + sp + Text("MGS_stdarker")}}) {
        MainPageBuffer.resolution = c.resolution;
        StaveRecord r[2] = {Record(5, 100, 100 + c.smallest), Record(5, 300, 340)};
        char16_t text[kStaveAdviceUnits] = {};
        EXPECT_FALSE(Staves_CheckHeight(text, r, 2));
        const std::u16string got(text);
        ASSERT_GE(got.size(), c.ending.size()) << c.resolution << " dpi";
        EXPECT_EQ(got.substr(got.size() - c.ending.size()), c.ending) << c.resolution << " dpi";
    }

    // Staves 1, 2, 3 and 5 of six are small.
    MainPageBuffer.resolution = 300;
    StaveRecord six[6] = {Record(5, 0, 18),    Record(5, 50, 68),   Record(5, 100, 118),
                          Record(5, 150, 190), Record(5, 200, 218), Record(5, 250, 290)};
    char16_t text[kStaveAdviceUnits] = {};
    EXPECT_FALSE(Staves_CheckHeight(text, six, 6));
    const std::u16string expected = Text("MGS_staves") + sp + u"1" + u"-" + u"3" + u", " + u"5" + sp +
                                    Text("MGS_staren") + sp + Text("MGS_stres4") + sp + Text("MGS_stdarke2");
    EXPECT_EQ(std::u16string(text), expected);

    // At 400 dpi the page is still small, and the text holds only the file-name prefix (none here).
    MainPageBuffer.resolution = 400;
    text[0] = 0;
    EXPECT_FALSE(Staves_CheckHeight(text, six, 6));
    EXPECT_EQ(std::u16string(text), u"");
}

TEST_F(StaveFindingTest, AStaveWithoutHeightInThePageTableIsSkipped) {
    // A damaged page data file: bottom at or above top.
    MainPageBuffer.staveCount = 2;
    MainPageBuffer.staves[0] = PageStaffRecord{};
    MainPageBuffer.staves[0].lines = 5;
    MainPageBuffer.staves[0].topY = 200;
    MainPageBuffer.staves[0].bottomY = 200;
    MainPageBuffer.staves[1] = MainPageBuffer.staves[0];
    MainPageBuffer.staves[1].bottomY = 150;
    char16_t text[kStaveAdviceUnits] = {};
    EXPECT_TRUE(Staves_CheckHeight(text, nullptr, 0));
    MainPageBuffer.staves[1].bottomY = 210;  // a real small stave beside the damaged one
    EXPECT_FALSE(Staves_CheckHeight(text, nullptr, 0));
    MainPageBuffer.staveCount = 0;
}

TEST_F(StaveFindingTest, SingleLineGapAfterReading) {
    RecogPageBuffer.resolution = 300;
    StaveRecord r[2] = {Record(3, 100, 120), Record(1, 200, 200)};
    Stave_EstimateSingleLineGap(r, 2);
    EXPECT_DOUBLE_EQ(r[1].measuredSpacing, 25.0);
    StaveRecord withFive[2] = {Record(5, 100, 180), Record(1, 200, 200)};
    Stave_EstimateSingleLineGap(withFive, 2);
    EXPECT_DOUBLE_EQ(withFive[1].measuredSpacing, 0.0);
    EXPECT_EQ(DoubleMax(1.0, 2.0), 2.0);
    EXPECT_EQ(DoubleMin(1.0, 2.0), 1.0);
    EXPECT_EQ(ShortMin(3, -2), -2);
}

}  // namespace

namespace {

int StoppingPoll(int) {
    EngineStop();  // an impossible state met inside the engine
}

TEST_F(StaveFindingTest, AFatalStopOnTheMainThreadGivesUpThePage) {
    Page p(1400, 300);
    p.Stave(100, 1300, 100);
    StaveFindingServices.pollUserCancel = StoppingPoll;
    int32_t count = 4;
    EXPECT_FALSE(Find(p, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Findstav_Count(), 0);
    EXPECT_EQ(Onebpp_Page().rows, nullptr);
    EXPECT_EQ(AlertKeys(), (std::vector<std::string>{"ER_readerunstable"}));
}

TEST_F(StaveFindingTest, OpeningAPictureFindsTheStavesOfItsPage) {
    ASSERT_TRUE(OpenWithStaveSearch("engine/staves/tests/data/01c.tif"));
    ASSERT_EQ(PageTable.count, 1);
    ASSERT_EQ(MainPageBuffer.staveCount, 1);
    EXPECT_EQ(MainPageBuffer.staves[0].lines, 5);
    EXPECT_EQ(MainPageBuffer.sampled[0], 1);
    // Samples are offsets from the top line's y at the left end; the stave is four gaps high all along.
    for (int k : {0, 512, 1023}) {
        EXPECT_NEAR(MainPageBuffer.lineShapes[0][4][k] - MainPageBuffer.lineShapes[0][0][k],
                    MainPageBuffer.staves[0].bottomY - MainPageBuffer.staves[0].topY, 2)
            << "sample " << k;
    }
    // The page data file: code 6, one stave, its line shapes kept.
    char16_t dataPath[kPathCapacity];
    PageDataPath(dataPath, PageTable.records[0].number, false);
    std::ifstream in(Path_ToFileSystem(dataPath), std::ios::binary);
    ASSERT_TRUE(in.good());
    uint8_t head[4] = {};
    in.read(reinterpret_cast<char*>(head), 4);
    EXPECT_EQ(head[0], 1);
    EXPECT_EQ(head[1], 6);
    in.seekg(0, std::ios::end);
    EXPECT_GT(static_cast<int64_t>(in.tellg()), 5 * 1024 * 2);
}

// A run without windows shows no page: it stores the page as it opens it, and the reading finds its staves.
TEST_F(StaveFindingTest, OpeningAPictureWithoutWindowsLeavesItsStavesToTheReading) {
    ASSERT_TRUE(OpenWithStaveSearch("engine/staves/tests/data/01c.tif", false));
    ASSERT_EQ(PageTable.count, 1);
    EXPECT_EQ(MainPageBuffer.staveCount, 0);
    MainPageBuffer.staveCount = 3;
    int32_t index = 0;
    ReadPageDataFile(&MainPageBuffer, &index);
    EXPECT_EQ(MainPageBuffer.staveCount, 0);
}

TEST_F(StaveFindingTest, AStaveWhoseSecondAndFourthLinesLieUnderBeamsKeepsFiveLines) {
    // tests/data/beams-on-lines.tif is the LilyPond rendering of 99a of the public MusicXML test suite
    // (tools/score_notes/pages): demisemiquaver beams lie on the second, third and fourth lines for most of
    // the stave, so the search sees three lines twice as far apart. The rows halfway between them are
    // inked all along: it is one stave of five lines, each halfway between its neighbours.
    ASSERT_TRUE(OpenWithStaveSearch("recognition/staves/tests/data/beams-on-lines.tif"));
    ASSERT_EQ(MainPageBuffer.staveCount, 1);
    const auto& r = MainPageBuffer.staves[0];
    EXPECT_EQ(r.lines, 5);
    EXPECT_EQ(r.kind, 0);
    for (int k : {0, 512, 1023}) {
        const int16_t* column[5];
        for (int j = 0; j < 5; ++j) {
            column[j] = &MainPageBuffer.lineShapes[0][j][k];
        }
        EXPECT_NEAR(*column[4] - *column[0], r.bottomY - r.topY, 2) << "sample " << k;
        for (int j = 1; j < 5; ++j) {
            EXPECT_NEAR(*column[j] - *column[j - 1], (r.bottomY - r.topY) / 4.0, 2)
                << "sample " << k << " line " << j;
        }
    }
}

// tests/data/beams-on-lines-600dpi.tif is the same page at 600 dots per inch (made by
// tests/data/make_beams_on_lines.sh). At that size the search once found the top three lines as a stave,
// the fourth under the beams nowhere and the fifth as a stave of one line, and the notes were read as bar
// lines on the three. It is one stave of five lines, the fifth where it is free of the beams (rows 608 to
// 613 from column 1,200 to 3,500).
TEST_F(StaveFindingTest, AStaveWhoseTwoLowestLinesLieUnderBeamsKeepsFiveLines) {
    ASSERT_TRUE(OpenWithStaveSearch("recognition/staves/tests/data/beams-on-lines-600dpi.tif"));
    ASSERT_EQ(MainPageBuffer.staveCount, 1);
    const auto& r = MainPageBuffer.staves[0];
    EXPECT_EQ(r.lines, 5);
    EXPECT_EQ(r.kind, 0);
    EXPECT_NEAR(r.topY, 444, 2);  // measured on the picture
    EXPECT_NEAR(r.bottomY, 611, 2);
    EXPECT_NEAR(r.rightX, 4726, 4);  // the fifth line's end
    for (int k : {0, 512, 1023}) {
        for (int j = 1; j < 5; ++j) {
            EXPECT_NEAR(MainPageBuffer.lineShapes[0][j][k] - MainPageBuffer.lineShapes[0][j - 1][k],
                        (r.bottomY - r.topY) / 4.0, 2)
                << "sample " << k << " line " << j;
        }
    }
}

// The MuseScore rendering of 41b of the public MusicXML test suite (tools/score_notes/pages): twenty
// small staves of one system. The one-bit picture lost one thin line of seven of them, which the line
// search then finds nowhere; every one comes back as a five-line stave of the system's gap.
TEST_F(StaveFindingTest, StavesThatLostALineAreFoundBesideTheWholeOnes) {
    ASSERT_TRUE(OpenWithStaveSearch("tools/score_notes/pages/musescore/41b-MultiParts-MoreThan10.tif"));
    ASSERT_EQ(MainPageBuffer.staveCount, 20);
    for (int i = 0; i < 20; ++i) {
        const auto& r = MainPageBuffer.staves[i];
        EXPECT_EQ(r.lines, 5) << "stave " << i;
        EXPECT_EQ(r.kind, 0) << "stave " << i;
        EXPECT_NEAR(r.topY, 318 + 124 * i, 2) << "stave " << i;  // tops measured on the picture
        EXPECT_NEAR(r.bottomY - r.topY, 48, 1) << "stave " << i;
        EXPECT_EQ(r.system, 0) << "stave " << i;
    }
}

// The MuseScore rendering of 23b of the public MusicXML test suite (tools/score_notes/pages): the last
// system's one beam lies on the bottom line from the first note to the last, so the search finds four
// lines there. It is a five-line stave of the page's gap like the three above it.
TEST_F(StaveFindingTest, AStaveWhoseBottomLineLiesUnderItsBeamKeepsFiveLines) {
    ASSERT_TRUE(OpenWithStaveSearch("tools/score_notes/pages/musescore/23b-Tuplets-Styles.tif"));
    ASSERT_EQ(MainPageBuffer.staveCount, 4);
    for (int i = 0; i < 4; ++i) {
        const auto& r = MainPageBuffer.staves[i];
        EXPECT_EQ(r.lines, 5) << "stave " << i;
        EXPECT_EQ(r.kind, 0) << "stave " << i;
        EXPECT_NEAR(r.topY, 471 + 396 * i, 2) << "stave " << i;  // tops measured on the picture
        EXPECT_NEAR(r.bottomY - r.topY, 84, 2) << "stave " << i;
    }
}

}  // namespace

namespace {

TEST_F(StaveFindingTest, AStaveWithoutHeightReadFromAPageDataFileIsSkipped) {
    MusicPages_Setup(false);
    PageTable.records[0].number = 0;
    PageTable.shown = 0;
    // A page data file whose stave has its bottom line above its top line.
    MainPageBuffer.staveCount = 2;
    MainPageBuffer.staves[0] = PageStaffRecord{};
    MainPageBuffer.staves[0].lines = 5;
    MainPageBuffer.staves[0].topY = 300;
    MainPageBuffer.staves[0].bottomY = 290;
    MainPageBuffer.staves[0].linkA = -1;
    MainPageBuffer.staves[0].linkB = -1;
    MainPageBuffer.staves[1] = MainPageBuffer.staves[0];
    MainPageBuffer.staves[1].bottomY = 300;
    MainPageBuffer.sampled[0] = MainPageBuffer.sampled[1] = 0;
    char16_t dataPath[kPathCapacity];
    PageDataPath(dataPath, 0, false);
    std::filesystem::create_directories(std::filesystem::path(Path_ToFileSystem(dataPath)).parent_path());
    ASSERT_TRUE(WriteEmptyPageData(false, nullptr));
    MainPageBuffer.staveCount = 0;
    ReadPageDataFile(&MainPageBuffer, nullptr);
    ASSERT_EQ(MainPageBuffer.staveCount, 2);
    char16_t text[kStaveAdviceUnits] = {};
    EXPECT_TRUE(Staves_CheckHeight(text, nullptr, 0));
    EXPECT_EQ(text[0], 0);
    MainPageBuffer.staveCount = 0;
}

}  // namespace

namespace {

std::vector<int> g_posted;
void RecordPosted(int percent) {
    g_posted.push_back(percent);
}

TEST_F(StaveFindingTest, ForTheRecognitionTaskProgressGoesToItsPoster) {
    Page p(1400, 300);
    p.Stave(100, 1300, 100);
    RecogPageBuffer.storeIndex = 0;
    RecogPageBuffer.resolution = 300;
    StaveFindingServices.recogPostProgress = RecordPosted;
    struct Case {
        bool handwritten;
        std::vector<int> progress;
    };
    for (const Case& c : {Case{false, {0, 0, 10, 25, 50, 60, 65, 65, 70, 75, 90, 100}},
                          Case{true, {0, 0, 10, 25, 75, 85, 100}}}) {
        StaveFindingServices.handwrittenMusicMode = c.handwritten;
        g_posted.clear();
        int32_t count = 0;
        EXPECT_TRUE(Find(p, &count, &RecogPageBuffer));
        EXPECT_EQ(count, 1);
        EXPECT_EQ(g_posted, c.progress) << (c.handwritten ? "handwritten" : "printed");
    }
    RecogPageBuffer.picture = PagePicture{};
    RecogPageBuffer.storeIndex = -1;
}

}  // namespace
