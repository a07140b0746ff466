// The arc and line lists: collectors' limits and shares, the circle of a score-description slur, and the
// matching of arcs and hairpins with notes.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/reading/arcs_lines.h"
#include "recognition/recog_state.h"

namespace {

// Feeds the arc and line collectors from plain in-memory lists in place of a real score
// description or parser. A test fills the lists below, the hooks that SetUp installs in
// ArcServices hand them out, the collectors turn them into arc and line records, and
// Arcs_MakeSlurs or Lines_MakeHairpins then attaches those records to notes as marks. Some tests
// skip the collectors and write arcs_ or lines_ directly. The lists stand at file level so that
// the hooks, which are lambdas without captures, can reach them; they outlive a test, so SetUp
// empties them.
std::vector<ScriptSlur> g_slurs;
std::vector<ScriptDynamic> g_dynamics;
std::vector<ParserArc> g_parserArcs;
std::vector<ParserHairpin> g_parserHairpins;

// RecogState and ArcServices are global, so both are rebuilt before each test; a test that needs
// the parser route sets RecogState.useParser after this.
class ArcsLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecogState = RecogStateRecord{};
        g_slurs.clear();
        g_dynamics.clear();
        g_parserArcs.clear();
        g_parserHairpins.clear();
        ArcServices = ArcServiceHooks{};
        // The hooks ignore the page and stave they are asked for, so a caller that goes through
        // several staves gets the same list for each one.
        ArcServices.numSlurs = [](int32_t, int32_t) { return int32_t(g_slurs.size()); };
        ArcServices.getSlur = [](int32_t, int32_t, int32_t i) { return g_slurs[size_t(i)]; };
        ArcServices.numDynamics = [](int32_t, int32_t, int32_t) { return int32_t(g_dynamics.size()); };
        ArcServices.getDynamic = [](int32_t, int32_t, int32_t, int32_t i) { return g_dynamics[size_t(i)]; };
        ArcServices.countSymbols = [](int32_t, int32_t, int32_t* arcs, int32_t* hairpins) {
            *arcs = int32_t(g_parserArcs.size());
            *hairpins = int32_t(g_parserHairpins.size());
        };
        ArcServices.getArc = [](int32_t, int32_t, int32_t i, ParserArc* out) {
            *out = g_parserArcs[size_t(i)];
            return true;
        };
        ArcServices.getHairpin = [](int32_t, int32_t, int32_t i, ParserHairpin* out) {
            *out = g_parserHairpins[size_t(i)];
            return true;
        };
        ArcServices.pageScaleValue = [] { return 0.85; };
        // One group of two five-line staves, gap 20.
        for (int i = 0; i < 2; ++i) {
            // Stave 0 spans y 200 to 280 and stave 1 spans 500 to 580: five lines leave four gaps
            // of 20 pixels.
            StaveRecord& s = staves_[i];
            s = StaveRecord{};
            s.leftX = 100;
            s.rightX = 2000;
            s.topY = static_cast<int16_t>(200 + 300 * i);
            s.bottomY = static_cast<int16_t>(280 + 300 * i);
            s.middleY = s.rightY = s.topY;
            s.lines = 5;
            s.system = 0;
            // indexInSystem counts from 1 here, while the staveInGroup given to the notes counts
            // from 0.
            s.indexInSystem = static_cast<int16_t>(i + 1);
            s.linkA = s.linkB = -1;
        }
    }
    // A head 24 pixels wide and one stave gap high, so Note(300, 240) covers x 300 to 324 and y
    // 240 to 260. Tests place arc ends relative to these edges.
    NoteRecord Note(int left, int top, int stave = 0) {
        NoteRecord n;
        n.left = static_cast<int16_t>(left);
        n.right = static_cast<int16_t>(left + 24);
        n.top = static_cast<int16_t>(top);
        n.bottom = static_cast<int16_t>(top + 20);
        n.value = 10;  // no stem
        n.staveInGroup = static_cast<int16_t>(stave);
        return n;
    }
    StaveRecord staves_[2];
    // Both buffers hold 16 records more than the highest counts expected below, 512 arcs and 768
    // lines.
    std::vector<ArcRecord> arcs_ = std::vector<ArcRecord>(528);
    std::vector<LineRecord> lines_ = std::vector<LineRecord>(784);
};

TEST_F(ArcsLinesTest, CollectorsStopAtTheirLimits) {
    g_slurs.assign(600, ScriptSlur{10, 100, 50, 100, 40});
    int32_t arcCount = 0;
    Arcs_CollectFromScript(0, arcs_.data(), &arcCount);
    EXPECT_EQ(arcCount, 512);
    // Each dynamic yields two lines, so 500 of them would make 1000 and must stop at 768.
    g_dynamics.assign(500, ScriptDynamic{1, 10, 100, 80, 120});
    int32_t lineCount = 0;
    Lines_CollectFromScript(0, 0, lines_.data(), &lineCount);
    EXPECT_EQ(lineCount, 768);
    // With one place left under the limit a hairpin's two lines do not both fit, so neither is
    // added and the count stays at 767.
    lineCount = 767;
    Lines_CollectFromScript(0, 0, lines_.data(), &lineCount);
    EXPECT_EQ(lineCount, 767);
    g_parserHairpins.assign(400, ParserHairpin{0, 10, 100, 80, 90, 10, 110, 80, 130});
    lineCount = 0;
    EXPECT_TRUE(Lines_CollectFromParser(staves_, 2, 0, 0, lines_.data(), &lineCount));
    EXPECT_EQ(lineCount, 512);
    // The parser's lines have a lower limit of 512, and again the last single place is not filled
    // with half a pair.
    lineCount = 511;
    EXPECT_TRUE(Lines_CollectFromParser(staves_, 2, 0, 0, lines_.data(), &lineCount));
    EXPECT_EQ(lineCount, 511);
}

TEST_F(ArcsLinesTest, ParserArcsGetTheirPeakShares) {
    struct Case {
        int px, py;
        uint8_t position, distance;
    };
    // Position and distance fit shares of the chord's length on a scale of 127. With a chord of
    // 100 pixels, a peak at x 50 gives 50 * 127 / 100 = 63, and one 10 pixels off the chord gives
    // 12. The top bit of the distance tells the side, which leaves 7 bits for the size.
    const Case cases[] = {
        {0, 90, 0, 0x80 | 12},  // peak left of the start: position 0, above the chord
        {200, 110, 127, 12},    // right of the end: 127, below
        {50, 100, 63, 0},       // on the chord: no bulge
        {50, 10000, 63, 127},   // far below: the distance stays within its 7 bits
    };
    for (const Case& c : cases) {
        // The arc runs from (0, 100) through the peak to (100, 100), so a peak with y below 100
        // lies above the chord.
        g_parserArcs = {ParserArc{0, 0, 100, c.px, c.py, 100, 100}};
        int32_t count = 0;
        EXPECT_TRUE(Arcs_CollectFromParser(staves_, 2, 0, 0, arcs_.data(), &count));
        ASSERT_EQ(count, 2) << "both staves of the group deliver it";
        EXPECT_EQ(arcs_[0].peakPosition, c.position) << c.px;
        EXPECT_EQ(arcs_[0].peakDistance, c.distance) << c.px << "," << c.py;
    }
    g_parserArcs = {ParserArc{0, 50, 100, 50, 90, 50, 100}};  // start not left of the end
    int32_t count = 0;
    Arcs_CollectFromParser(staves_, 2, 0, 0, arcs_.data(), &count);
    EXPECT_EQ(count, 0);
}

TEST_F(ArcsLinesTest, CircleCentreAndCrossing) {
    int32_t cx = 0, cy = 0;
    // The chord is 100 long and the radius is half of that, so the centre falls on the chord's own
    // middle.
    ASSERT_TRUE(Arcs_CircleCentre(ScriptSlur{0, 100, 100, 100, 50}, &cx, &cy));
    EXPECT_EQ(cx, 50);
    EXPECT_EQ(cy, 100);
    // Half the chord is 50 and the radius 100, so the centre lies sqrt(100 * 100 - 50 * 50) = 86.6
    // from the chord.
    ASSERT_TRUE(Arcs_CircleCentre(ScriptSlur{0, 100, 100, 100, 100}, &cx, &cy));
    EXPECT_EQ(cy, 13);  // 100 - 86.6: h > 0, the centre lies above and the arc is the circle's bottom
    // A radius of 0 describes no circle, so there is no centre to return.
    EXPECT_FALSE(Arcs_CircleCentre(ScriptSlur{0, 100, 100, 100, 0}, &cx, &cy));
    // A nearly straight slur: its radius squared does not fit 32 bits.
    g_slurs = {ScriptSlur{0, 500, 1000, 500, 100000}};
    // With half a chord of 500 and a radius of 100000 the arc leaves its chord by only 500 * 500 /
    // 200000 = 1.25 pixels. It therefore stays near y 500, inside the first box and clear of the
    // second, which begins at 520.
    EXPECT_TRUE(Arcs_ScriptSlurCrossesBox(0, 400, 490, 600, 510));
    EXPECT_FALSE(Arcs_ScriptSlurCrossesBox(0, 400, 520, 600, 540));
    g_slurs = {ScriptSlur{0, 500, 1000, 500, 0}};
    // Without a circle the slur crosses nothing, even a box that holds both of its ends.
    EXPECT_FALSE(Arcs_ScriptSlurCrossesBox(0, 0, 0, 1000, 1000));
}

TEST_F(ArcsLinesTest, AnArcBetweenTwoNotesLinksThemOnce) {
    std::vector<NoteRecord> notes = {Note(300, 240), Note(600, 240)};
    int32_t noteCount = 2;
    // The arc starts 6 pixels right of the first head, ends 5 pixels left of the second and runs 5
    // pixels below both.
    arcs_[0] = ArcRecord{330, 265, 595, 265, 63, 20};  // bulges downward, below both heads
    arcs_[1] = arcs_[0];
    int32_t arcCount = 2;
    Arcs_MakeSlurs(notes.data(), &noteCount, arcs_.data(), 0, &arcCount, 0, 10, staves_, 2, 0);
    ASSERT_EQ(notes[0].markCount, 1);
    EXPECT_EQ(notes[0].marks[0].code, kEntrySlurStart);
    EXPECT_EQ(notes[0].marks[0].reference, 0);
    ASSERT_EQ(notes[1].markCount, 1) << "the second arc between the same notes stays unmatched";
    EXPECT_EQ(notes[1].marks[0].code, kEntrySlurEnd);
}

// A slur over a run rises to clear the higher notes after its first: its start stands over the first note's
// head but further above it than beside the next, higher one. The note under the end is the slur's, in
// whichever order the notes come; a note beside it only when no note lies under it within four gaps.
TEST_F(ArcsLinesTest, TheNoteUnderAnArcsEndIsItsThoughANeighbourIsNearer) {
    // The arc's start at (312, 200) is above the middle of the first head and 50 pixels over its
    // top. The higher head begins 24 pixels to the right but only 15 pixels lower, so plain
    // distance would choose the wrong note.
    const NoteRecord first = Note(300, 250), higher = Note(336, 215), last = Note(600, 250);
    for (const bool firstComesFirst : {true, false}) {
        SCOPED_TRACE(firstComesFirst ? "in page order" : "the higher note first");
        std::vector<NoteRecord> notes = firstComesFirst ? std::vector<NoteRecord>{first, higher, last}
                                                        : std::vector<NoteRecord>{higher, first, last};
        int32_t noteCount = 3;
        arcs_[0] = ArcRecord{312, 200, 612, 205, 63, 20 | kArcBulgesUp};
        int32_t arcCount = 1;
        Arcs_MakeSlurs(notes.data(), &noteCount, arcs_.data(), 0, &arcCount, 0, 10, staves_, 2, 0);
        const NoteRecord& start = notes[firstComesFirst ? 0 : 1];
        ASSERT_EQ(start.markCount, 1);
        EXPECT_EQ(start.marks[0].code, kEntrySlurStart);
        EXPECT_EQ(notes[firstComesFirst ? 1 : 0].markCount, 0);
        ASSERT_EQ(notes[2].markCount, 1);
        EXPECT_EQ(notes[2].marks[0].code, kEntrySlurEnd);
    }
    // This head ends at x 304, so the start at 312 is no longer above it and the rule for a note
    // under the end does not apply.
    std::vector<NoteRecord> notes = {Note(280, 250), higher, last};
    int32_t noteCount = 3;
    int32_t arcCount = 1;
    Arcs_MakeSlurs(notes.data(), &noteCount, arcs_.data(), 0, &arcCount, 0, 10, staves_, 2, 0);
    EXPECT_EQ(notes[0].markCount, 0) << "no note under the start: the nearest beside it takes it";
    ASSERT_EQ(notes[1].markCount, 1);
    EXPECT_EQ(notes[1].marks[0].code, kEntrySlurStart);
    // The head is under the start again, but its top is 90 pixels below it, and four gaps are only
    // 80.
    notes = {Note(300, 290), higher, last};
    Arcs_MakeSlurs(notes.data(), &noteCount, arcs_.data(), 0, &arcCount, 0, 10, staves_, 2, 0);
    EXPECT_EQ(notes[0].markCount, 0) << "the note under the start lies more than four gaps below it";
    ASSERT_EQ(notes[1].markCount, 1);
    EXPECT_EQ(notes[1].marks[0].code, kEntrySlurStart);
}

TEST_F(ArcsLinesTest, ASingleNoteArcNeedsNoLaterNoteOfTheSameStem) {
    std::vector<NoteRecord> notes = {Note(300, 240), Note(400, 240)};
    int32_t noteCount = 2;
    // The arc is 25 pixels wide and lies 2 pixels below the first head, so both of its ends belong
    // to the same note.
    arcs_[0] = ArcRecord{310, 262, 335, 262, 63, 20};
    int32_t arcCount = 1;
    Arcs_MakeSlurs(notes.data(), &noteCount, arcs_.data(), 0, &arcCount, 0, 10, staves_, 2, 0);
    EXPECT_EQ(notes[0].markCount, 0) << "a later note of the same stem direction lies right of it";
    // Lowering the count hides the second note from the matcher while the arc stays the same.
    noteCount = 1;
    Arcs_MakeSlurs(notes.data(), &noteCount, arcs_.data(), 0, &arcCount, 0, 10, staves_, 2, 0);
    ASSERT_EQ(notes[0].markCount, 1);
    EXPECT_EQ(notes[0].marks[0].code, kEntrySingleArc);
    // The note still carries the mark of the previous call, and that mark is what keeps a second
    // one off.
    Arcs_MakeSlurs(notes.data(), &noteCount, arcs_.data(), 0, &arcCount, 0, 10, staves_, 2, 0);
    EXPECT_EQ(notes[0].markCount, 1) << "a second single-note arc is left unmatched";
    arcs_[0].peakPosition = kArcUnused;
    // The old mark is cleared first, so that a count of 0 afterwards can only mean that the arc
    // marked as unused was skipped.
    notes[0].markCount = 0;
    Arcs_MakeSlurs(notes.data(), &noteCount, arcs_.data(), 0, &arcCount, 0, 10, staves_, 2, 0);
    EXPECT_EQ(notes[0].markCount, 0);
}

TEST_F(ArcsLinesTest, AParserHairpinNearAtBothEndsIsADiminuendoAveragedAtBothEnds) {
    RecogState.useParser = true;
    std::vector<NoteRecord> notes = {Note(300, 240)};
    int32_t noteCount = 1;
    // The two lines are 6 pixels apart at the left and 4 at the right, so neither end is clearly
    // the open one.
    lines_[0] = LineRecord{300, 300, 500, 310, 0, 0, 0};
    lines_[1] = LineRecord{302, 306, 498, 314, 0, 0, 0};
    int32_t lineCount = 2;
    Lines_MakeHairpins(lines_.data(), 0, 0, &lineCount, 4, notes.data(), &noteCount, staves_, 2, 0);
    ASSERT_EQ(notes[0].markCount, 1);
    EXPECT_EQ(notes[0].marks[0].code, kEntryDiminuendo);
    // The first line becomes the middle of the pair: (300 + 306) / 2 = 303 at the left and (310 +
    // 314) / 2 = 312 at the right.
    EXPECT_EQ(lines_[0].y0, 303);
    EXPECT_EQ(lines_[0].y1, 312);
    EXPECT_EQ(lines_[0].flags & kLineUsed, kLineUsed);
    EXPECT_EQ(lines_[1].flags & kLineUsed, kLineUsed);
}

TEST_F(ArcsLinesTest, AWideParserHairpinKeepsItsSpreadWithinASignedByte) {
    RecogState.useParser = true;
    std::vector<NoteRecord> notes = {Note(300, 240)};
    int32_t noteCount = 1;
    // The lines meet at the left and are 600 pixels apart at the right. The spread is half the
    // opening, here 300, which a signed byte cannot hold, so it stops at 127.
    lines_[0] = LineRecord{300, 300, 800, 0, 0, 0, 0};
    lines_[1] = LineRecord{300, 300, 800, 600, 0, 0, 0};
    int32_t lineCount = 2;
    Lines_MakeHairpins(lines_.data(), 0, 0, &lineCount, 4, notes.data(), &noteCount, staves_, 2, 0);
    EXPECT_EQ(lines_[0].spread, 127);
}

TEST_F(ArcsLinesTest, PrintedHairpinsPairAndTheOverlappingSecondIsNotAttached) {
    std::vector<NoteRecord> notes = {Note(300, 240), Note(320, 240)};
    int32_t noteCount = 2;
    // Two crescendos on the same place: lines meeting at the left, opening 40 pixels to the right.
    g_dynamics = {ScriptDynamic{1, 300, 300, 500, 340}, ScriptDynamic{1, 302, 300, 502, 340}};
    int32_t lineCount = 0;
    Lines_CollectFromScript(0, 0, lines_.data(), &lineCount);
    ASSERT_EQ(lineCount, 4);
    // The third argument covers all four printed lines here, whereas the parser tests pass 0 for
    // it.
    Lines_MakeHairpins(lines_.data(), 0, lineCount, &lineCount, 4, notes.data(), &noteCount, staves_, 2, 0);
    // Either note may take the hairpin, so the marks are counted over both; what matters is that
    // the sum is one.
    int attached = 0;
    for (const NoteRecord& n : notes)
        for (int e = 0; e < n.markCount; ++e)
            attached += n.marks[e].code == kEntryCrescendo;
    EXPECT_EQ(attached, 1);
    // Half of the 40-pixel opening; the stave middle below is that of stave 0, (200 + 280) / 2.
    EXPECT_EQ(lines_[0].spread, 20);
    EXPECT_EQ(lines_[0].staveMiddle, 240);
}

}  // namespace
