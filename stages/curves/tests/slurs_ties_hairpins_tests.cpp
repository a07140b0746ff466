// The slur, tie and hairpin stage on small drawn pages at 300 dpi (s 2, unit 3): one five-line stave
// (lines 60 to 140, gap 20) that the engine's description holds with nothing in it, strokes drawn
// around it, and hand-made traces for the joining rules.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/clock/process_clock.h"
#include "recognition/reading/arcs_lines.h"
#include "recognition/reading/stave_bands.h"
#include "shell/reading_settings.h"
#include "stages/curves/slurs_ties_hairpins.h"
#include "stages/tests/engine_test_page.h"

namespace {

constexpr int32_t kWidth = 700;
constexpr int32_t kHeight = 400;
constexpr int32_t kRowWords = (kWidth + 31) / 32 - 1;
constexpr int32_t kRowBytes = 4 * (kRowWords + 1);

std::vector<ScriptSlur> g_slurs;
const uint64_t kDefaultSlowStartPixelTests = SlowStartPixelTests;

class SlursTiesHairpinsTest : public EngineTestPage {
protected:
    void SetUp() override {
        RecogScale = RecognitionScaleSettings{};
        RecogScale.HandwritingPass = true;  // the page context: this test's page
        RecogScale.handwriting = {kWidth, kHeight, 300};
        ReadingSettings = ReadingSettingsRecord{};
        MakePage({0});
        staves_[0].valueB = 2;
        StaveBands_FromStaves(staves_.data(), StaveCount());
        g_slurs.clear();
        ArcServices = ArcServiceHooks{};
        ArcServices.numSlurs = [](int32_t, int32_t) { return int32_t(g_slurs.size()); };
        ArcServices.getSlur = [](int32_t, int32_t, int32_t i) { return g_slurs[size_t(i)]; };
        bits_.assign(size_t(kRowBytes) * kHeight, 0);
        arrays_.symbols = symbols_.get();
        arrays_.notes = notes_.get();
    }
    void TearDown() override {
        Clock_SetSource({});
        SlowStartPixelTests = kDefaultSlowStartPixelTests;
        ArcServices = ArcServiceHooks{};
        RecogScale = RecognitionScaleSettings{};
        ReadingSettings = ReadingSettingsRecord{};
        EngineTestPage::TearDown();
    }

    void Set(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
            bits_[size_t(y) * kRowBytes + size_t(x / 8)] |= uint8_t(1u << (x & 7));
        }
    }
    // A stroke three pixels thick along y(x) from x0 to x1.
    template <typename F>
    void Stroke(int32_t x0, int32_t x1, F y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const int32_t c = static_cast<int32_t>(std::lround(y(x)));
            for (int32_t d = -1; d <= 1; ++d) {
                Set(x, c + d);
            }
        }
    }
    void StaveLines() {
        for (int k = 0; k < 5; ++k) {
            for (int32_t x = staves_[0].leftX; x <= staves_[0].rightX; ++x) {
                Set(x, 60 + 20 * k);
                Set(x, 61 + 20 * k);
            }
        }
    }
    // A curve from (x0, yEnd) to (x1, yEnd) through (middle, yEnd - rise).
    void Arch(int32_t x0, int32_t x1, int32_t yEnd, int32_t rise) {
        const double m = (x0 + x1) / 2.0, h = (x1 - x0) / 2.0;
        Stroke(x0, x1, [=](int32_t x) { return yEnd - rise * (1.0 - (x - m) * (x - m) / (h * h)); });
    }

    bool Run() {
        int32_t staveCount = StaveCount();
        return RecogniseSlursTiesHairpins(bits_.data(), kRowWords, kWidth, kHeight, staves_.data(),
                                          &staveCount, arrays_.notes, &arrays_.noteCount, arrays_.symbols,
                                          &arrays_.symbolCount, arcs_, &arrays_.arcCount, lines_,
                                          &arrays_.lineCount, 0, texts_, textCount_, nullptr, 0);
    }

    CurveStaveScan Scan() {
        CurveStaveScan c;
        c.s = 2;
        c.tolerance = 20;
        c.bandTop = 57;
        c.bandBottom = 143;
        c.arcs = arcs_;
        c.arcCount = &arrays_.arcCount;
        c.lines = lines_;
        c.lineCount = &arrays_.lineCount;
        c.staves = staves_.data();
        c.staveCount = StaveCount();
        c.notes = arrays_.notes;
        c.noteCount = arrays_.noteCount;
        c.symbols = arrays_.symbols;
        c.symbolCount = &arrays_.symbolCount;
        c.texts = texts_;
        c.textCount = textCount_;
        return c;
    }

    // Splits a joined trace at point `start` into a left and a right trace of one branch each, for the
    // start point at x.
    void Join(const std::vector<int32_t>& y, int32_t start, int32_t x, const CurveStaveScan& scan) {
        left_->branchCount = right_->branchCount = 1;
        left_->startX = right_->startX = x;
        TraceBranch& l = left_->branches[0];
        TraceBranch& r = right_->branches[0];
        l = TraceBranch{};
        r = TraceBranch{};
        for (int32_t k = start; k >= 0; --k) {
            l.y[l.count++] = y[size_t(k)];
        }
        for (size_t k = size_t(start); k < y.size(); ++k) {
            r.y[r.count++] = y[k];
        }
        JoinAndClassify(*left_, *right_, x, scan);
    }
    // Points 8 pixels apart of a curve rising `rise` from both ends at 45.
    static std::vector<int32_t> ArchPoints(int32_t n, int32_t rise) {
        std::vector<int32_t> y;
        const double m = (n - 1) / 2.0;
        for (int32_t k = 0; k < n; ++k) {
            y.push_back(45 - static_cast<int32_t>(std::lround(rise * (1.0 - (k - m) * (k - m) / (m * m)))));
        }
        return y;
    }

    std::vector<uint8_t> bits_;
    std::unique_ptr<SymbolRecord[]> symbols_{new SymbolRecord[kSymbolsAllocated]};
    std::unique_ptr<NoteRecord[]> notes_{new NoteRecord[kNotesAllocated]};
    ArcRecord arcs_[kArcsAllocated] = {};
    LineRecord lines_[kLinesAllocated] = {};
    TextItem texts_[4] = {};
    int32_t textCount_ = 0;
    PageArrays arrays_;
    std::unique_ptr<TraceRecord> left_{new TraceRecord};
    std::unique_ptr<TraceRecord> right_{new TraceRecord};
};

TEST_F(SlursTiesHairpinsTest, AStrokeAboveTheStaveIsALineAndOneAlongAStaveLineIsNot) {
    StaveLines();
    Stroke(100, 400, [](int32_t) { return 30; });
    ASSERT_TRUE(Run());
    ASSERT_EQ(arrays_.lineCount, 1);
    EXPECT_EQ(arrays_.arcCount, 0);
    const LineRecord& l = lines_[0];
    EXPECT_NEAR(l.x0, 100, 8);
    EXPECT_NEAR(l.x1, 400, 8);
    EXPECT_NEAR(l.y0, 30, 2);
    EXPECT_EQ(l.y0, l.y1);
    EXPECT_EQ(l.flags & kLineUsed, 0);

    bits_.assign(bits_.size(), 0);
    arrays_.lineCount = 0;
    StaveLines();
    Stroke(100, 400, [](int32_t) { return 100; });  // along the middle line
    ASSERT_TRUE(Run());
    EXPECT_EQ(arrays_.lineCount, 0);
    EXPECT_EQ(arrays_.arcCount, 0) << "the stave lines themselves give nothing either";
}

TEST_F(SlursTiesHairpinsTest, ACurveAboveTheStaveIsAnArcBulgingUp) {
    StaveLines();
    Arch(200, 440, 45, 30);
    ASSERT_TRUE(Run());
    EXPECT_EQ(arrays_.lineCount, 0);
    ASSERT_EQ(arrays_.arcCount, 1);
    const ArcRecord& a = arcs_[0];
    EXPECT_NEAR(a.x0, 200, 12);
    EXPECT_NEAR(a.x1, 440, 12);
    EXPECT_NE(a.peakDistance & kArcBulgesUp, 0);
    EXPECT_NEAR(a.peakPosition, 63, 8);
}

TEST_F(SlursTiesHairpinsTest, WithTheSettingOffNothingChanges) {
    ReadingSettings.readSlurs = 0;
    Arch(200, 440, 45, 30);
    arrays_.arcCount = 7;
    arrays_.lineCount = 3;
    ASSERT_TRUE(Run());
    EXPECT_EQ(arrays_.arcCount, 7);
    EXPECT_EQ(arrays_.lineCount, 3);
}

TEST_F(SlursTiesHairpinsTest, AStrokeThroughANoteIsNotKept) {
    // The stroke's trace starts at x 102 and is cut into segments of six points (48 pixels): a head
    // within one segment is a full hit; one across a segment's end only a partial one, and two of those
    // are not enough for a trace of 38 points.
    struct Case {
        int16_t left;
        int32_t lines;
    };
    for (const Case c : {Case{262, 0}, Case{240, 1}}) {
        arrays_.noteCount = 0;
        arrays_.lineCount = 0;
        NoteRecord& n = arrays_.notes[arrays_.noteCount++];
        n.left = c.left;
        n.right = static_cast<int16_t>(c.left + 20);
        n.top = 20;
        n.bottom = 40;
        n.value = 7;
        Stroke(100, 400, [](int32_t) { return 30; });
        ASSERT_TRUE(Run());
        EXPECT_EQ(arrays_.lineCount, c.lines) << "head at " << c.left;
    }
}

TEST_F(SlursTiesHairpinsTest, AStartPointOfMuchWorkSkipsRowsWhateverTheClockSays) {
    // Two strokes ten rows apart. A clock that jumps 5 hundredths at every reading (a thread of a loaded
    // machine waiting for its turn) changes nothing: both are found.
    Stroke(100, 400, [](int32_t) { return 30; });
    Stroke(100, 400, [](int32_t) { return 40; });
    int64_t now = 0;
    Clock_SetSource([&now] { return now += 50000; });
    ASSERT_TRUE(Run());
    EXPECT_EQ(arrays_.lineCount, 2);
    // When the first stroke's trace tests more pixels than the bound, the scan jumps past the second.
    arrays_.lineCount = 0;
    SlowStartPixelTests = 100;
    ASSERT_TRUE(Run());
    EXPECT_EQ(arrays_.lineCount, 1);
}

TEST_F(SlursTiesHairpinsTest, ACurveRepeatingAnEngineSlurIsNotStoredTwice) {
    struct Case {
        const char* what;
        int32_t shift;  // rows the new curve lies below the engine's
        int32_t expected;
    };
    const Case cases[] = {{"at the same place", 0, 1}, {"well below the stave", 300, 2}};
    for (const Case& c : cases) {
        arrays_.arcCount = 1;
        arcs_[0] = ArcRecord{200, 45, 440, 45, 63, uint8_t(128 + 16)};
        CurveStaveScan scan = Scan();
        scan.engineArcCount = 1;
        scan.firstArc = 1;
        std::vector<int32_t> y = ArchPoints(31, 30);
        for (int32_t& v : y) {
            v += c.shift;
        }
        Join(y, 15, 320, scan);
        EXPECT_EQ(arrays_.arcCount, c.expected) << c.what;
    }
}

TEST_F(SlursTiesHairpinsTest, OfTwoOverlappingCurvesTheMoreBentStays) {
    for (const bool bentFirst : {false, true}) {
        arrays_.arcCount = 0;
        const CurveStaveScan scan = Scan();
        Join(ArchPoints(31, bentFirst ? 36 : 24), 15, 320, scan);
        Join(ArchPoints(31, bentFirst ? 24 : 36), 15, 320, scan);
        ASSERT_EQ(arrays_.arcCount, 1) << bentFirst;
        const int32_t distance = arcs_[0].peakDistance & 0x7F;
        EXPECT_EQ(distance, 36 * 127 / 240) << "the curve rising 36 stays, whichever came first";
    }
}

TEST_F(SlursTiesHairpinsTest, FullTablesTakeNoMore) {
    arrays_.arcCount = kMaxArcs;
    arrays_.lineCount = kMaxLines;
    CurveStaveScan scan = Scan();
    scan.firstArc = kMaxArcs;
    scan.firstLine = kMaxLines;
    Join(ArchPoints(31, 30), 15, 320, scan);
    Join(std::vector<int32_t>(31, 30), 15, 320, scan);
    EXPECT_EQ(arrays_.arcCount, kMaxArcs);
    EXPECT_EQ(arrays_.lineCount, kMaxLines);
    arrays_.arcCount = kMaxArcs - 1;
    arrays_.lineCount = kMaxLines - 1;
    Join(ArchPoints(31, 30), 15, 320, scan);
    Join(std::vector<int32_t>(31, 30), 15, 320, scan);
    EXPECT_EQ(arrays_.arcCount, kMaxArcs);
    EXPECT_EQ(arrays_.lineCount, kMaxLines);
}

TEST_F(SlursTiesHairpinsTest, DotsAndStaccatosOnAnEngineSlurGo) {
    // A nearly straight engine slur along row 100, from x 200 to 500.
    g_slurs = {ScriptSlur{200, 100, 500, 100, 100000}};
    auto note = [&](int16_t left, int16_t top, int16_t dots) -> NoteRecord& {
        NoteRecord& n = arrays_.notes[arrays_.noteCount++];
        n = NoteRecord{};
        n.left = left;
        n.right = static_cast<int16_t>(left + 20);
        n.top = top;
        n.bottom = static_cast<int16_t>(top + 20);
        n.value = 5;
        n.dots = dots;
        return n;
    };
    note(300, 90, 1);
    note(600, 90, 2);   // beyond the slur's end
    note(300, 200, 1);  // far below it
    NoteRecord& staccato = note(420, 110, 0);
    staccato.marks[0].code = 149;
    staccato.marks[0].left = 425, staccato.marks[0].right = 431;
    staccato.marks[0].top = 96, staccato.marks[0].bottom = 102;
    staccato.marks[1].code = 150;
    staccato.markCount = 2;
    // A dot whose own ink lies above the slur, which leaves the head under it: the dots mark spans that ink.
    NoteRecord& above = note(250, 90, 1);
    above.marks[0].code = 32;
    above.marks[0].left = 272, above.marks[0].right = 278;
    above.marks[0].top = 91, above.marks[0].bottom = 97;
    above.markCount = 1;
    DropDotsOnSlurs(0, arrays_.notes, &arrays_.noteCount, staves_.data(), StaveCount(), 0);
    EXPECT_EQ(arrays_.notes[0].dots, 0);
    EXPECT_EQ(arrays_.notes[1].dots, 2);
    EXPECT_EQ(arrays_.notes[2].dots, 1);
    ASSERT_EQ(arrays_.notes[3].markCount, 1);
    EXPECT_EQ(arrays_.notes[3].marks[0].code, 150);
    EXPECT_EQ(arrays_.notes[4].dots, 1);
}

// A staccato set just over a slur's end (over a head whose tie starts beside it) is a dot of its own on the
// page: it stays. A dot whose ink runs into the slur's is the slur's end, and goes; so does one that the
// page does not show.
TEST_F(SlursTiesHairpinsTest, AStaccatoWhoseDotStandsApartFromTheSlurStays) {
    g_slurs = {ScriptSlur{200, 100, 500, 100, 100000}};
    Stroke(200, 500, [](int32_t) { return 100; });
    const struct {
        const char* what;
        int32_t dotTop, dotBottom;
        bool kept;
    } cases[] = {
        {"a dot three rows over the slur", 91, 95, true},
        {"a dot that runs into the slur", 94, 98, false},
        {"no dot on the page", 0, -1, false},
    };
    for (const auto& c : cases) {
        bits_.assign(size_t(kRowBytes) * kHeight, 0);
        Stroke(200, 500, [](int32_t) { return 100; });
        for (int32_t y = c.dotTop; y <= c.dotBottom; ++y) {
            for (int32_t x = 425; x <= 429; ++x) {
                Set(x, y);
            }
        }
        arrays_.noteCount = 0;
        NoteRecord& n = arrays_.notes[arrays_.noteCount++];
        n = NoteRecord{};
        n.left = 417;
        n.right = 437;
        n.top = 110;
        n.bottom = 130;
        n.value = 5;
        n.marks[0].code = 149;
        n.marks[0].left = 425, n.marks[0].right = 430;
        n.marks[0].top = 91, n.marks[0].bottom = 96;
        n.markCount = 1;
        const NotePageBits page{bits_.data(), kRowBytes, kWidth, kHeight};
        DropDotsOnSlurs(0, arrays_.notes, &arrays_.noteCount, staves_.data(), StaveCount(), 0, &page);
        EXPECT_EQ(arrays_.notes[0].markCount, c.kept ? 1 : 0) << c.what;
    }
}

TEST_F(SlursTiesHairpinsTest, InkAtAndPastThePageEdges) {
    // A stave reaching past both sides of the page, strokes touching every edge, and traces started on
    // the edge columns.
    staves_[0].leftX = -50;
    staves_[0].rightX = 900;
    StaveBands_FromStaves(staves_.data(), StaveCount());
    StaveLines();
    Stroke(0, kWidth - 1, [](int32_t) { return 1; });
    Stroke(0, kWidth - 1, [](int32_t x) { return kHeight - 2 - x / 20; });
    Stroke(0, kWidth - 1, [](int32_t x) { return 30 + 20 * std::sin(x / 15.0); });
    for (int32_t y = 0; y < kHeight; ++y) {
        Set(0, y);
        Set(kWidth - 1, y);
    }
    EXPECT_TRUE(Run());
    VisitedMap visited;
    ASSERT_TRUE(visited.Allocate(kWidth, 0, kHeight - 1));
    TraceContext trace;
    trace.image = bits_.data();
    trace.rowBytes = kRowBytes;
    trace.imageWidth = kWidth;
    trace.imageHeight = kHeight;
    trace.staves = staves_.data();
    trace.firstRow = 0;
    trace.lastRow = kHeight - 1;
    trace.bandTop = 57;
    trace.bandBottom = 143;
    trace.visited = &visited;
    trace.out = left_.get();
    for (const int32_t x : {0, kWidth - 1}) {
        for (const int32_t y : {0, 1, kHeight - 1}) {
            TraceStart(trace, x, y, -2, 0);
            TraceStart(trace, x, y, 2, 0);
            EXPECT_LE(left_->branchCount, kTraceBranches);
        }
    }
    EXPECT_FALSE(visited.Visited_Test(-5, 10));
    EXPECT_FALSE(visited.Visited_Test(kWidth, 10));
    visited.Visited_Set(kWidth + 3, 10);  // ignored
    // Notes, symbols and texts with boxes far outside the page.
    NoteRecord& n = arrays_.notes[arrays_.noteCount++];
    n.left = -30000, n.right = 30000, n.top = -30000, n.bottom = 30000;
    n.value = 2;
    n.clearAbove = 1;
    n.stemShape[kStemUpLeft] = int16_t(0xFF00);
    texts_[0].left = -30000, texts_[0].right = 30000, texts_[0].top = 10, texts_[0].bottom = 50;
    textCount_ = 1;
    const std::vector<int32_t> y = ArchPoints(60, 30);
    EXPECT_TRUE(CurveCollides(y.data(), int32_t(y.size()), 8, 0, Scan()));
}

TEST_F(SlursTiesHairpinsTest, DashesAlongACurveJoinIntoOneArc) {
    // Dashes 10 pixels long with 9 clear between them: each too short for a fit of its own.
    struct Case {
        const char* what;
        int32_t rise;  // of the middle above the ends
        int32_t thickness;
        int32_t arcs;
    };
    const Case cases[] = {
        {"a dashed slur above the stave", 16, 3, 1},
        {"a dashed straight line (an ottava's) is no curve", 0, 3, 0},
        {"dots in a row are no dashes", 16, 9, 0},
    };
    for (const Case& c : cases) {
        bits_.assign(bits_.size(), 0);
        arrays_.arcCount = arrays_.lineCount = 0;
        StaveLines();
        const double m = 320, h = 120;
        for (int32_t x0 = 200; x0 + 10 <= 440; x0 += 19) {
            for (int32_t x = x0; x < x0 + 10; ++x) {
                const int32_t y =
                    static_cast<int32_t>(std::lround(45 - c.rise * (1.0 - (x - m) * (x - m) / (h * h))));
                for (int32_t d = 0; d < c.thickness; ++d) {
                    Set(x, y - c.thickness / 2 + d);
                }
            }
        }
        ASSERT_TRUE(Run());
        EXPECT_EQ(arrays_.lineCount, 0) << c.what;
        ASSERT_EQ(arrays_.arcCount, c.arcs) << c.what;
        if (c.arcs == 1) {
            const ArcRecord& a = arcs_[0];
            EXPECT_NEAR(a.x0, 200, 12);
            EXPECT_NEAR(a.x1, 440, 12);
            EXPECT_NE(a.peakDistance & kArcBulgesUp, 0);
            EXPECT_NEAR(a.peakPosition, 63, 10);
        }
    }
}

TEST_F(SlursTiesHairpinsTest, AnEngineSlurTakesInTheInkBeyondItsEnd) {
    // The ink: a circular arc from x 200 to 440 on row 45, 30 pixels high in the middle (radius 255,
    // centre (320, 270)). The engine's slur lies on the same circle but may start late.
    auto circleY = [](int32_t x) { return 270.0 - std::sqrt(255.0 * 255.0 - (x - 320.0) * (x - 320.0)); };
    struct Case {
        const char* what;
        int32_t engineX0;
        bool stem;   // a stem stands at the ink's end
        int32_t x0;  // where the arc starts then
        int32_t tolerance;
    };
    const Case cases[] = {
        {"the engine's slur starts 60 pixels late", 260, false, 204, 8},
        {"it starts where the ink does", 200, false, 200, 0},
        {"a stem at the ink's end stops the extension", 260, true, 208, 6},
    };
    for (const Case& c : cases) {
        bits_.assign(bits_.size(), 0);
        arrays_.arcCount = arrays_.lineCount = 0;
        StaveLines();
        Stroke(200, 440, circleY);
        if (c.stem) {
            for (int32_t y = 0; y < 120; ++y) {
                Set(199, y), Set(200, y);
            }
        }
        g_slurs = {
            ScriptSlur{c.engineX0, static_cast<int32_t>(std::lround(circleY(c.engineX0))), 440, 45, -255}};
        ASSERT_TRUE(Run());
        ASSERT_GE(arrays_.arcCount, 1) << c.what;
        const ArcRecord& a = arcs_[0];
        EXPECT_NEAR(a.x0, c.x0, c.tolerance) << c.what;
        EXPECT_GE(a.x0, 200) << c.what << ": nor does it go on along the stem";
        EXPECT_NEAR(a.y0, 45, 4) << c.what;
        EXPECT_EQ(a.x1, 440) << c.what << ": the right end had no ink beyond it";
        int32_t xPeak, yPeak;
        ArcRecord_Peak(a, &xPeak, &yPeak);
        EXPECT_NEAR(yPeak, 15, 4) << c.what << ": the peak stays where the engine had it";
        EXPECT_EQ(arrays_.arcCount, 1) << c.what << ": the traced curve repeats it";
    }
}

}  // namespace
