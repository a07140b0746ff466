// The candidate evaluator on drawn heads: what it refuses, the filled head that must touch its lines, the
// filled head that silences the open classes, the lone open head, small heads; the position predicates,
// the slot rule and the notehead entries of the shipped notation data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "engine/description/score_description.h"
#include "stages/heads/tests/notehead_page.h"

namespace {

class NoteheadCandidates : public NoteheadPageTest {
protected:
    void SetUp() override {
        NoteheadPageTest::SetUp();
        SetStaffScale(&stave_, 0);
        NoteheadState.NoteheadWidth = 22;  // what the first sweep measures on these heads
        scratch_ = std::make_unique<NoteheadScratch>();
    }

    // Evaluates the columns from x0 to x1 (every V) over the band of scan position p, as the stave scan
    // does: the band between two lines, or centred on a line.
    bool Evaluate(int x0, int x1, int p, bool small = false, bool refuse = false) {
        for (NoteheadSlot& s : slots_) {
            s = {};
        }
        const int32_t count = 1;
        bool any = false;
        for (int x = x0; x <= x1; x += 2) {
            NoteheadBand b = BandAt(x, p);
            b.small = small;
            b.refuse = refuse;
            any |= EvaluateNoteheadCandidate(Page(), b, slots_, scratch_.get(), &stave_, count, 0);
        }
        return any;
    }
    // Scan position of a stave position on the five-line stave.
    static int P(int position) { return 30 - position; }

    // Clears the page to a stave cut from a grey scan: its five lines, three rows thick at the given rows
    // below the top one, and the binarised rows of the table, the first of them first rows under the top
    // line and left columns in, with the head width the first sweep measured on the scanned page.
    template <size_t N>
    void DrawScan(const int (&lines)[5], int first, int left, const char* const (&rows)[N], int headWidth) {
        bits_.assign(bits_.size(), 0);
        for (int line : lines) {
            for (int y = kTop + line - 1; y <= kTop + line + 1; ++y) {
                for (int x = stave_.leftX; x <= stave_.rightX; ++x)
                    Set(x, y);
            }
        }
        for (int r = 0; r < static_cast<int>(N); ++r) {
            for (int c = 0; rows[r][c] != 0; ++c) {
                if (rows[r][c] == '#')
                    Set(left + c, kTop + first + r);
            }
        }
        stave_.bottomY = static_cast<int16_t>(kTop + lines[4]);
        stave_.valueB = 3;
        SetStaffScale(&stave_, 0);
        NoteheadState.NoteheadWidth = headWidth;
    }
    // The best filled-head rating of every column from x0 to x1 over the band of the stave position, at
    // the drawn scan's scale.
    int BestBlack(int x0, int x1, int position) {
        const int32_t count = 1;
        int best = 0;
        for (int x = x0; x <= x1; ++x) {
            for (NoteheadSlot& s : slots_)
                s = {};
            NoteheadBand b = BandAt(x, P(position));
            b.W = static_cast<int32_t>(Stave_Gap(&stave_, count, 0));
            b.t = stave_.valueB;
            b.V = 1;
            EvaluateNoteheadCandidate(Page(), b, slots_, scratch_.get(), &stave_, count, 0);
            best = std::max<int>(best, slots_[kSlotBlack].confidence);
        }
        return best;
    }

    NoteheadSlot slots_[kNoteheadSlots];
    std::unique_ptr<NoteheadScratch> scratch_;
};

TEST_F(NoteheadCandidates, FilledHeadsOnLinesAndInSpaces) {
    Head(400, 16, false);
    Head(500, 13, false);
    EXPECT_TRUE(Evaluate(396, 410, P(16)));
    EXPECT_EQ(slots_[kSlotBlack].confidence, 100);
    // A filled head rated 100 silences the open classes.
    EXPECT_EQ(slots_[kSlotMinim].confidence, 0);
    EXPECT_TRUE(Evaluate(496, 510, P(13)));
    EXPECT_GE(slots_[kSlotBlack].confidence, 90);
    EXPECT_EQ(slots_[kSlotBlack].left, 500);
    for (int s = 2; s < kNoteheadSlots; ++s) {
        EXPECT_EQ(slots_[s].confidence, 0) << "slot " << s;
    }
}

TEST_F(NoteheadCandidates, LoneOpenHeadIsAMinim) {
    Head(400, 16, true);
    Head(500, 15, true);
    for (int position : {16, 15}) {
        SCOPED_TRACE(position);
        Evaluate(position == 16 ? 396 : 496, position == 16 ? 410 : 510, P(position));
        // The engraved open head has every quadrant, rim and wall the deductions ask for.
        EXPECT_EQ(slots_[kSlotMinim].confidence, 100);
        EXPECT_EQ(slots_[kSlotBlack].confidence, 0);
        for (int s = 2; s < kNoteheadSlots; ++s) {
            EXPECT_EQ(slots_[s].confidence, 0) << "slot " << s;
        }
    }
}

TEST_F(NoteheadCandidates, Refusals) {
    Head(400, 16, false);
    // The refuse flag.
    EXPECT_FALSE(Evaluate(396, 410, P(16), false, true));
    EXPECT_EQ(slots_[kSlotBlack].confidence, 0);
    // Columns near the page's edges and bands near its top and bottom.
    const int32_t count = 1;
    NoteheadBand b;
    b.W = kGap, b.t = 2, b.V = 2, b.p = P(16);
    struct Case {
        int x, y0, y1;
    };
    for (const Case& c : {Case{40, 330, 350}, Case{kWidth - 41, 330, 350}, Case{400, 20, 40},
                          Case{400, 5, 25}, Case{400, kHeight - 30, kHeight - 10}}) {
        b.x = c.x, b.y0 = c.y0, b.y1 = c.y1;
        EXPECT_FALSE(EvaluateNoteheadCandidate(Page(), b, slots_, scratch_.get(), &stave_, count, 0))
            << c.x << " " << c.y0;
    }
    b.x = 2 * kGap + 1, b.y0 = 330, b.y1 = 350;
    EvaluateNoteheadCandidate(Page(), b, slots_, scratch_.get(), &stave_, count, 0);  // the first allowed
}

TEST_F(NoteheadCandidates, AnEngineSymbolInTheBoxRefuses) {
    Head(400, 16, false);
    // The engine's description holds a rest where the head is drawn.
    Mscript_NewBar(0, 0);
    ScoreChord rest = RestChord(NoteShape::CrotchetRest, Object(395, 332, 425, 348, kRestType));
    Mscript_AddChords(0, 0, &rest, 1);
    CloseBar(0, 0, 1000, 1003);
    EXPECT_FALSE(Evaluate(396, 410, P(16)));
    EXPECT_EQ(slots_[kSlotBlack].confidence, 0);
}

TEST_F(NoteheadCandidates, BareStaveLinesAreNoHeads) {
    // Columns where only the stave lines run, on a line and in a space, and at ledger positions outside.
    for (int position : {16, 15, 12, 20, 21, 11}) {
        EXPECT_FALSE(Evaluate(600, 640, P(position)) && slots_[kSlotBlack].confidence > 0) << position;
        EXPECT_EQ(slots_[kSlotMinim].confidence, 0) << position;
    }
}

TEST_F(NoteheadCandidates, FilledSpaceHeadMustTouchTheLineAbove) {
    // A filled head in a space, dropped 3 rows below its line: a white row lies just under the line above.
    auto dropped = [&](int x, int position) {
        const int top = YOf(position) - 10 + 3;
        for (int r = 0; r < 20; ++r) {
            for (int c = 0; kFilled[r][c] != 0; ++c) {
                if (kFilled[r][c] == '#')
                    Set(x + c, top + r);
            }
        }
    };
    dropped(400, 15);  // inside the stave
    Evaluate(396, 410, P(15));
    EXPECT_EQ(slots_[kSlotBlack].confidence, 0);
    dropped(600, 21);  // the stave's top outer space (scan position 9) is spared
    Evaluate(596, 610, P(21));
    EXPECT_GE(slots_[kSlotBlack].confidence, 90);
}

// A sharp on a grey scan (binarised rows cut from a page set at 16 points and scanned at 300 dpi, gap
// 16.75, lines 3 pixels thick): the blur has run each of its beams and the white beside it into the stave
// line the beam crosses, and the lower blob, on the bottom line, rated 95 as a filled head with the sharp's
// right-hand stroke for its stem. The two thin strokes that run on past the blob above and below tell the
// sharp. The G sharp's own head in the space above, its stem up at its right, is still a filled head.
TEST_F(NoteheadCandidates, NoFilledHeadWhereAScanRanASharpIntoALine) {
    // The stave's lines, down from the top one; the rows below start 20 rows under it and 400 columns in.
    static constexpr int kLines[5] = {0, 17, 33, 50, 67};
    static constexpr int kFirstRow = 20;
    static constexpr int kLeft = 400;
    static constexpr const char* kRows[] = {
        "...........................................####...",
        "...........................................###....",
        "...........................................####...",
        "...........................................####...",
        "...........................................###....",
        "...........................................###....",
        "...........................................###....",
        "...........................................###....",
        "...........................................###....",
        "...........................................###....",
        "...........................................###....",
        "...........................................####...",
        "..................################################",
        "##################################################",
        "##################........................#######.",
        "............####...........................###....",
        "............###............................###....",
        ".....##.....###............................###....",
        "....###.....###............................###....",
        "....###.....###............................###....",
        "....###.....###............................###....",
        "....###.....###............................###....",
        "....###.....####...........................###....",
        "....###.....#####..........................###....",
        "....###.....######.........................###....",
        "....####....######.........................###....",
        "....#####.########.........................###....",
        "....##############.........................####...",
        "...################.........................###...",
        "##################################################",
        "##################################################",
        "##################...........####################.",
        "################..............#################...",
        ".###############.............##################...",
        ".#######.....###............###################...",
        ".#######.....###...........####################...",
        "....####.....###..........#####################...",
        ".....###.....###..........#####################...",
        ".....###.....###.........#####################....",
        ".....###.....###.........#####################....",
        ".....###.....###.........####################.....",
        ".....###....######.......###################......",
        ".....###...########......##################.......",
        ".....###..#########......#################........",
        ".....##############......#################........",
        "....##############################################",
        "##################################################",
        "##################################################",
        "##################.........................#######",
        "################..................................",
        ".###############..................................",
        ".#########..####..................................",
        ".########....###..................................",
        ".#######.....###..................................",
        "....####.....###..................................",
        ".....###.....###..................................",
        ".....###.....###..................................",
        ".....###....####..................................",
        ".....###.....###..................................",
        ".....###.....###..................................",
        "....####.....##...................................",
        "....####..........................................",
        "....####..........................................",
        ".....##...........................................",
        "..................................................",
    };
    DrawScan(kLines, kFirstRow, kLeft, kRows, 14);
    // The sharp stands in the table's first 20 columns, its head from column 25 on.
    for (int position : {12, 14}) {
        EXPECT_EQ(BestBlack(kLeft - 4, kLeft + 12, position), 0) << "position " << position;
    }
    EXPECT_GE(BestBlack(kLeft + 22, kLeft + 28, 13), 90);
}

// A natural and a sharp side by side before an F on the top line (rows cut from the same kind of scan, gap
// 16.25): the blur ran the sharp's upper beam into the top line, a blob as wide as the sharp that every
// column of the space below runs on into, and its lower beam into the second line, the blob between the
// sharp's strokes that rated 93 as a filled head in that space. Half a gap above it no column stands out
// as a thin stroke, and below it only the sharp's left stroke runs on that far; a whole gap above it the
// blob has ended and the sharp's two strokes run on, and tell the sharp.
TEST_F(NoteheadCandidates, NoFilledHeadUnderASharpWhoseUpperBeamAScanRanIntoTheLine) {
    static constexpr int kLines[5] = {-1, 16, 33, 49, 65};
    static constexpr int kFirstRow = -25;
    static constexpr int kLeft = 400;
    static constexpr const char* kRows[] = {
        ".....###..................................", ".....####......................##.........",
        ".....####......................###........", ".....####......................###........",
        ".....####..............##......###........", ".....####..............###.....###........",
        "####.####..............###.....###........", "#########..............###.....###........",
        "#########..............###.....###........", "####..###..............###.....###........",
        "......###..............###.....####.......", "......###..............###.....######.....",
        "......###########......###....#######.....", "......###########......##############.....",
        "......###########.....###############.....", "......###########....################.....",
        "......###########...#################.....", "......###########..#################......",
        "......###########.################........", "......####...####..###############........",
        "......###.....###.###########.####........", "......###....####.#########...####........",
        ".....####....####..#######....####........", "############################.#####........",
        "##########################################", "##########################################",
        ".....#####.###############################", ".....####....####.....####....####........",
        ".....####....####.....####....######......", ".....###.....####.....####....######......",
        ".....###.....####.....####..#########.....", ".....####...#####.....##############......",
        ".....############.....##############......", ".....############...################......",
        ".....############..#################......", ".....############.#################.......",
        ".....#############################........", "......###########################.........",
        "......#####..##############...###.........", ".............#############....###.........",
        "###########################..#####........", "##########################################",
        "...........###############################", ".............#####....####....####........",
        ".............####.....###.....###.........", ".............####.....###.....###.........",
        ".............####.....###.....###.........", ".............####.....###......#..........",
        ".............####.....###.................", ".............####.....###.................",
        "..............##..........................",
    };
    DrawScan(kLines, kFirstRow, kLeft, kRows, 15);
    // The natural stands in the table's first 18 columns, the sharp in the 18 after them.
    for (int position : {19, 20}) {
        EXPECT_EQ(BestBlack(kLeft + 10, kLeft + 26, position), 0) << "position " << position;
    }
}

TEST_F(NoteheadCandidates, AMinimLeftOfItsChordsStemIsNoNumeral) {
    // The lower head of a second set left of a down stem 5 pixels wide, against it, with the chord's other
    // heads right of it: the box, measured with the stave's head width, reaches over the stem, whose column
    // is inked down the whole stave.
    struct Case {
        int position;            // the head left of the stem
        std::vector<int> chord;  // the heads right of it
        int stemFrom, stemTo;    // the stem's ends, as stave positions
        bool found;
    };
    const Case kCases[] = {
        {21, {24, 22, 19}, 24, 12, true},  // over the top line, the stem up past it to the chord's top head
        {17, {22, 20, 18, 15}, 22, 8, true},  // in a space, the stem past both outer lines
        {16, {21, 19, 17, 14}, 21, 7, true},  // on a line, the stem on past the bottom line only
        // A stroke that stands from line to line, as the upright of a 4 in a signature of 4/4, still counts.
        {17, {18, 15}, 20, 12, false},
    };
    const int stem = 425;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.position);
        ClearPage();
        for (int position : c.chord)
            Head(stem + 3, position, true);
        Head(400, c.position, true);
        for (int r = YOf(c.stemFrom); r <= YOf(c.stemTo); ++r)
            for (int x = stem; x < stem + 5; ++x)
                Set(x, r);
        Evaluate(396, 410, P(c.position));
        if (c.found) {
            EXPECT_EQ(slots_[kSlotMinim].confidence, 100);
            EXPECT_LE(std::abs(slots_[kSlotMinim].left - 400), 2);
        } else {
            EXPECT_EQ(slots_[kSlotMinim].confidence, 0);
        }
    }
}

TEST_F(NoteheadCandidates, SmallHeadsAreNeverMinimsAndCarryTheSetting) {
    Head(400, 16, true);
    Evaluate(396, 410, P(16), true);
    EXPECT_EQ(slots_[kSlotMinim].confidence, 0);
    for (uint8_t setting : {1, 0}) {
        ReadingSettings.readSmallNotes = setting;
        // Whatever a small evaluation reports carries the small flag only while small notes are read.
        Evaluate(396, 410, P(16), true);
        if (slots_[kSlotBlack].confidence > 0) {
            EXPECT_EQ(slots_[kSlotBlack].small, setting);
        }
    }
}

TEST(NoteheadPositions, PredicatesByStaveKind) {
    StaveRecord normal{};
    normal.kind = kStaveOrdinary;
    normal.lines = 5;
    StaveRecord few{};
    few.kind = kStaveFewLines;
    StaveRecord tab{};
    tab.kind = kStaveTablature;
    tab.lines = 6;
    struct Case {
        int lines, p;
        bool on, below, above;
    };
    for (const Case& c : {Case{1, 10, true, false, false},
                          {1, 11, false, true, false},
                          {1, 9, false, false, true},
                          {1, 14, false, false, false},
                          {2, 14, true, false, false},
                          {2, 15, false, true, false},
                          {2, 13, false, false, true},
                          {3, 18, true, false, false},
                          {3, 19, false, true, false},
                          {3, 17, false, false, true},
                          {2, 18, false, false, false}}) {
        few.lines = static_cast<int16_t>(c.lines);
        EXPECT_EQ(Stave_PositionOnLine(c.p, few), c.on) << c.lines << " " << c.p;
        EXPECT_EQ(Stave_PositionBelowLine(c.p, few), c.below) << c.lines << " " << c.p;
        EXPECT_EQ(Stave_PositionAboveLine(c.p, few), c.above) << c.lines << " " << c.p;
    }
    for (int p = 0; p < 30; ++p) {
        EXPECT_EQ(Stave_PositionOnLine(p, normal), p % 2 == 0);
        EXPECT_EQ(Stave_PositionBelowLine(p, normal), p % 2 == 1);
        EXPECT_EQ(Stave_PositionAboveLine(p, normal), p % 2 == 1);
        EXPECT_FALSE(Stave_PositionOnLine(p, tab) || Stave_PositionBelowLine(p, tab) ||
                     Stave_PositionAboveLine(p, tab));
    }
}

TEST(NoteheadPositions, SlotIsBetter) {
    NoteheadSlot slot;
    slot.left = 100, slot.right = 120, slot.confidence = 95;
    EXPECT_TRUE(SlotIsBetter(10, 96, slot));
    EXPECT_TRUE(SlotIsBetter(21, 95, slot));
    EXPECT_FALSE(SlotIsBetter(20, 95, slot));
    EXPECT_FALSE(SlotIsBetter(40, 94, slot));
}

TEST(NoteheadEntriesShipped, DamagedEntriesEndTheWalkWithoutReadingPastThem) {
    const NotationDataRecord saved = NotationData;
    // A good head entry for lines only, one whose record list runs past its end, one whose type-3 record
    // is cut short, and one whose length runs past the database.
    std::vector<uint8_t> db = {14, 0, 255, 1, 10, 6, 1, 0, 2, 0, 3, 4, 0, 0x10};
    const std::vector<uint8_t> runsOver = {8, 0, 255, 1, 3, 40, 0, 0x20};
    const std::vector<uint8_t> cutShort = {7, 0, 255, 1, 3, 3, 0};
    const std::vector<uint8_t> tooLong = {200, 0, 255, 1, 3, 4, 0, 0x00};
    for (const auto* part : {&runsOver, &cutShort, &tooLong})
        db.insert(db.end(), part->begin(), part->end());
    NotationData = NotationDataRecord{};
    NotationData.database = db.data();
    NotationData.databaseSize = static_cast<uint32_t>(db.size());
    NotationData.entryCount = 4;
    const NoteheadEntry* entries = nullptr;
    ASSERT_EQ(NoteheadEntries(&entries), 1);
    EXPECT_EQ(entries[0].entry, 0u);
    EXPECT_EQ(entries[0].positions, 2);
    NotationData = saved;
}

TEST(NoteheadEntriesShipped, HoldFilledHeadsForLinesAndSpaces) {
    Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
    NotationData_Load();
    const NoteheadEntry* entries = nullptr;
    const int32_t n = NoteheadEntries(&entries);
    int positions = 0;
    for (int32_t k = 0; k < n; ++k) {
        positions |= entries[k].positions;
    }
    EXPECT_GT(n, 0);
    EXPECT_EQ(positions & 1, 1) << "no entry for heads in spaces";
    EXPECT_EQ(positions & 2, 2) << "no entry for heads on lines";
    TemplateFiles_Free();
    EXPECT_EQ(NoteheadEntries(&entries), 0);
    Roots_SetResources("");
}

}  // namespace
