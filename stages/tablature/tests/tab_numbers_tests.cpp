// Fret numbers read from printed characters on a six-line tablature stave, the rhythm the tablature notes
// take from the stave above and the rests they share with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "recognition/recog_state.h"
#include "stages/tablature/tab_numbers.h"
#include "stages/tablature/tests/tab_test_page.h"

namespace {

class TabNumbersTest : public TabTestPage {
protected:
    void TearDown() override {
        RecogState = RecogStateRecord{};
        TabTestPage::TearDown();
    }
    std::vector<NoteRecord> Read(int32_t start = 0) {
        int32_t count = 1;
        int32_t n = start;
        EXPECT_TRUE(RecogniseGuitarTabNumbers(Page(), &stave_, &count, 0, notes_.get(), &n, 1));
        return std::vector<NoteRecord>(notes_.get() + start, notes_.get() + n);
    }
    // The frets read, "position:fret" each, x marked as a dead note "d".
    std::string Frets() {
        std::string out;
        for (const NoteRecord& n : Read()) {
            out += (out.empty() ? "" : " ") + std::to_string(n.position) + ":" +
                   (n.headStyle == 1 ? std::string("d") : std::to_string(n.fret));
        }
        return out;
    }
    // Stamps the cut of a real page in tests/data (a binary PBM of the size given) with its top left at
    // (left, top); false, with the failure reported, when it cannot be read.
    bool StampCut(const char* name, int32_t width, int32_t height, int32_t left, int32_t top) {
        const std::string path = std::string(TESSARELLE_SOURCE_DIR) + "/stages/tablature/tests/data/" + name;
        FILE* f = std::fopen(path.c_str(), "rb");
        int32_t w = 0, h = 0;
        if (f == nullptr || std::fscanf(f, "P4 %d %d", &w, &h) != 2 || std::fgetc(f) != '\n' || w != width ||
            h != height) {
            ADD_FAILURE() << "cannot read " << path;
            if (f != nullptr) {
                std::fclose(f);
            }
            return false;
        }
        std::vector<uint8_t> row(size_t(width + 7) / 8);
        for (int32_t y = 0; y < height; ++y) {
            if (std::fread(row.data(), 1, row.size(), f) != row.size()) {
                ADD_FAILURE() << path << " ends at row " << y;
                std::fclose(f);
                return false;
            }
            for (int32_t x = 0; x < width; ++x) {
                Set(left + x, top + y, ((row[size_t(x / 8)] >> (7 - x % 8)) & 1) != 0);
            }
        }
        std::fclose(f);
        return true;
    }
    std::unique_ptr<NoteRecord[]> notes_{new NoteRecord[kNotesAllocated]};
};

TEST_F(TabNumbersTest, EachCharacterOnEachLine) {
    Lines();
    const std::string chars = "0123456789x";
    for (size_t i = 0; i < chars.size(); ++i) {
        Stamp(chars[i], 60 + 48 * int32_t(i), int32_t(i % 6), true);
    }
    // Read line by line from the top: the top line is string 5.
    EXPECT_EQ(Frets(), "5:0 5:6 4:1 4:7 3:2 3:8 2:3 2:9 1:4 1:d 0:5");
}

TEST_F(TabNumbersTest, TheNoteRecordOfAFret) {
    Lines();
    const int32_t right = Stamp('7', 200, 2, true);
    const std::vector<NoteRecord> notes = Read();
    ASSERT_EQ(notes.size(), 1u);
    const NoteRecord& n = notes[0];
    EXPECT_EQ(n.fret, 7);
    EXPECT_EQ(n.position, 3);
    EXPECT_EQ(n.value, kTabNoteValue);
    EXPECT_EQ(n.voice, 2);
    EXPECT_EQ(n.left, 200);
    EXPECT_EQ(n.right, right);
    EXPECT_EQ(n.top, LineY(2) + 1 - LoadGlyph('7').height / 2);
    EXPECT_EQ(n.staveInGroup, 1);
    EXPECT_EQ(n.space, kGap);
    EXPECT_EQ(n.topLineY, kTop);
    EXPECT_EQ(n.doubt, 0);
    EXPECT_EQ(n.headStyle, 0);
}

TEST_F(TabNumbersTest, TwoDigitFretsAndWhatEndsThem) {
    struct Case {
        const char* what;
        const char* chars;
        int32_t space;  // columns between the characters
        const char* frets;
    };
    const Case cases[] = {
        {"1 and 2 with a clear column between", "12", 3, "3:12"},
        {"a lone 7", "7", 0, "3:7"},
        {"a 1 touching more ink", "12", -1, "3:1"},
        {"3 and 5 read as 35 are no fret", "35", 3, ""},
        {"an x after a first digit is ignored", "1x", 3, "3:1"},
        {"an x alone is a dead note", "x", 0, "3:d"},
        {"a serif I standing alone is a 1", "I", 0, "3:1"},
        {"a 4 is never the first of two digits", "45", 14, "3:4 3:5"},
    };
    for (const Case& c : cases) {
        bits_.assign(bits_.size(), 0);
        Lines();
        int32_t x = 200;
        for (const char* p = c.chars; *p != 0; ++p) {
            x = Stamp(*p, x, 2, true) + c.space;
        }
        EXPECT_EQ(Frets(), c.frets) << c.what;
    }
}

TEST_F(TabNumbersTest, ALightZeroInABrokenLineIsReadWhole) {
    // A cut of a real page (100 x 220 pixels from the light-serif engraving of the tablature page in the
    // corpus, tools/score_notes/pages/musescore/71e-TabStaves.tif at 2090,440): a 0 on the top line, the
    // line broken around it. Its arcs are thinner than the line, and the last column of its right stroke
    // holds only rows of the line: the column inside the 0 is the thinnest, and taking it for the right
    // edge cut the 0 in two.
    constexpr int32_t kLeft = 300, kTopRow = 50, width = 100;
    ASSERT_TRUE(StampCut("light_zero_stave.pbm", width, 220, kLeft, kTopRow));
    stave_.leftX = kLeft;
    stave_.rightX = kLeft + width;
    stave_.topY = kTopRow + 32;  // rows 471 and 472 of the page
    stave_.rightY = stave_.topY;
    stave_.bottomY = kTopRow + 188;
    stave_.valueB = 3;
    const std::vector<NoteRecord> notes = Read();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].fret, 0);
    EXPECT_EQ(notes[0].position, 5);
    EXPECT_EQ(notes[0].left, kLeft + 40);
    EXPECT_GE(notes[0].right, kLeft + 56);
}

TEST_F(TabNumbersTest, AZeroOfThinArcsOnASmallStaveIsReadWhole) {
    // A cut of a real page (120 x 160 pixels of the MuseScore engraving of the tablature page in the
    // corpus taken to 200 dpi grey, at 930,290, made one-bit at 75%): a bar line, then a 0 on line 2 over
    // a 4 on line 3 and a 4 on line 5, the lines 21 pixels apart. The 0's arcs are one row thick: a walk
    // to its right edge that stepped over rows met only line in its middle columns, ended its box there
    // and read its right half as a 1.
    constexpr int32_t kLeft = 300, kTopRow = 50, width = 120;
    ASSERT_TRUE(StampCut("small_zero_stave.pbm", width, 160, kLeft, kTopRow));
    stave_.leftX = kLeft + 40;
    stave_.rightX = kLeft + width;
    stave_.topY = kTopRow + 24;
    stave_.rightY = stave_.topY;
    stave_.bottomY = kTopRow + 128;
    stave_.valueB = 2;
    EXPECT_EQ(Frets(), "3:0 2:4 0:4");
    const std::vector<NoteRecord> notes = Read();
    ASSERT_FALSE(notes.empty());
    EXPECT_LE(notes[0].left, kLeft + 55);
    EXPECT_GE(notes[0].right, kLeft + 65);
}

TEST_F(TabNumbersTest, TheUnionBoxOfTwoDigits) {
    Lines();
    const int32_t right = Stamp('2', Stamp('1', 200, 2, true) + 3, 2, true);
    const std::vector<NoteRecord> notes = Read();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].left, 200);
    EXPECT_EQ(notes[0].right, right);
}

TEST_F(TabNumbersTest, MarksThatAreNoCharacters) {
    struct Case {
        const char* what;
        int32_t top, bottom;  // rows relative to the line
    };
    const Case cases[] = {
        {"no taller than 0.625 gap", -6, 6},
        {"not reaching a quarter gap above the line", -3, 12},
        {"not reaching a quarter gap below it", -12, 3},
    };
    for (const Case& c : cases) {
        bits_.assign(bits_.size(), 0);
        Lines();
        Fill(200, LineY(2) + c.top, 213, LineY(2) + c.bottom);
        EXPECT_EQ(Frets(), "") << c.what;
    }
}

TEST_F(TabNumbersTest, AStrokeRunningOnIsNoFret) {
    // A bar line through the whole stave, and a stem rising from a character.
    Lines();
    Fill(200, kTop - 30, 202, kTop + 5 * kGap + 30);
    Stamp('7', 300, 2, true);
    Fill(310, kTop - 30, 312, LineY(2) - 8);
    EXPECT_EQ(Frets(), "");
}

TEST_F(TabNumbersTest, OnlyTheFirst4096NotesAreKept) {
    Lines();
    Stamp('7', 200, 2, true);
    Stamp('5', 300, 2, true);
    const std::vector<NoteRecord> notes = Read(kMaxNotes - 1);
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes_[kMaxNotes - 1].fret, 7);
    EXPECT_EQ(notes_[kMaxNotes].fret, 5) << "written into the spare slot, not kept";
}

TEST_F(TabNumbersTest, ACancelledReadKeepsWhatItHas) {
    Lines();
    Stamp('7', 200, 2, true);
    RecogState.stopRequested = true;
    int32_t count = 1, n = 0;
    EXPECT_FALSE(RecogniseGuitarTabNumbers(Page(), &stave_, &count, 0, notes_.get(), &n, 1));
    EXPECT_EQ(n, 0);
}

TEST_F(TabNumbersTest, TheSecondModeOnlyConfirmsACross) {
    // Line 2 is staff position 15: the band runs from position 14 to 16. The pass that takes only crosses
    // is made when the walk from the character's left edge meets more ink, here a stem one column to its
    // right, within a gap, the line running on between them.
    Lines();
    for (const auto& [c, x] : {std::pair{'x', 200}, std::pair{'7', 300}}) {
        const int32_t right = Stamp(c, x, 2);
        Fill(right + 1, LineY(2) - 60, right + 2, LineY(2) + 4);
    }
    int32_t top, bottom, left, right, confidence;
    EXPECT_EQ(ReadTabNumber(Page(), 200, 0, 0, kGap / 2.0f, &stave_, 1, 0, 14, 1, &top, &bottom, &left,
                            &right, &confidence, ScaleUnit(), 1),
              kTabDeadNote);
    EXPECT_EQ(confidence, 100);
    EXPECT_EQ(ReadTabNumber(Page(), 300, 0, 0, kGap / 2.0f, &stave_, 1, 0, 14, 1, &top, &bottom, &left,
                            &right, &confidence, ScaleUnit(), 1),
              0);
    EXPECT_EQ(confidence, 0);
}

TEST_F(TabNumbersTest, ReadsNearAndPastThePageEdges) {
    // A stave running off the page on every side, ink on the edges, reads started outside the page.
    stave_.leftX = -40;
    stave_.rightX = kWidth + 50;
    stave_.topY = -30;
    stave_.bottomY = kHeight + 20;
    stave_.rightY = stave_.topY;
    Fill(0, 0, kWidth - 1, 2);
    Fill(0, 0, 2, kHeight - 1);
    Fill(kWidth - 3, 0, kWidth - 1, kHeight - 1);
    Fill(0, kHeight - 3, kWidth - 1, kHeight - 1);
    Read();
    int32_t top, bottom, left, right, confidence;
    for (const int32_t x : {-100, -1, 0, kWidth - 1, kWidth + 10}) {
        for (const int32_t mode : {0, 1}) {
            ReadTabNumber(Page(), x, -50, kHeight + 50, 10.0f, &stave_, 1, 0, 2, 1, &top, &bottom, &left,
                          &right, &confidence, 3, mode);
            EXPECT_EQ(confidence, 0) << x;
        }
    }
}

// Records of a system of a normal stave (0) above a tablature stave (1).
class TabStaveGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecogScale = RecognitionScaleSettings{};
        for (int i = 0; i < 2; ++i) {
            StaveRecord& s = staves_[i];
            s = StaveRecord{};
            s.leftX = 40, s.rightX = 600;
            s.topY = static_cast<int16_t>(100 + 150 * i);
            s.bottomY = static_cast<int16_t>(s.topY + (i == 0 ? 80 : 100));
            s.rightY = s.topY;
            s.lines = i == 0 ? 5 : 6;
            s.kind = i == 0 ? kStaveOrdinary : kStaveTablature;
            s.indexInSystem = static_cast<int16_t>(i + 1);
            s.linkA = s.linkB = -1;
        }
        staves_[2] = staves_[0];
        staves_[2].kind = kStaveOrdinary;
        staves_[2].topY = 400, staves_[2].bottomY = 480;
    }
    NoteRecord& Note(int16_t stave, int16_t left, int32_t value) {
        NoteRecord& n = notes_[count_++];
        n = NoteRecord{};
        n.staveInGroup = stave;
        n.left = left;
        n.right = static_cast<int16_t>(left + 20);
        n.value = value;
        return n;
    }
    StaveRecord staves_[3];
    NoteRecord notes_[16];
    int32_t count_ = 0;
    SymbolRecord symbols_[kSymbolsAllocated];
    int32_t symbolCount_ = 0;
};

TEST_F(TabStaveGroupTest, TablatureNotesTakeTheRhythmAbove) {
    NoteRecord& tab = Note(1, 100, kTabNoteValue);
    NoteRecord& lone = Note(1, 300, kTabNoteValue);
    NoteRecord& above = Note(0, 105, 3);
    above.dots = 1;
    above.beamFlags[0] = 1;
    above.stemRight = 1;
    Note(0, 300, 15);  // another tablature value never partners
    FixTabStaveNotes(staves_, 2, notes_, count_, 0);
    EXPECT_EQ(tab.value, 3);
    EXPECT_EQ(tab.dots, 1);
    EXPECT_EQ(tab.beamFlags[0], 1);
    EXPECT_EQ(tab.stemRight, 1);
    EXPECT_EQ(lone.value, 4) << "no partner: a quaver with its flag to the right";
    EXPECT_EQ(lone.beamFlags[1], 1);
    EXPECT_EQ(lone.stemDown, 0);
}

TEST_F(TabStaveGroupTest, ANumberAgainstABarLineIsAPieceOfIt) {
    // The tablature stave's gap is 20: a number within 5 pixels of its stave's bar line at 400 to 420 goes.
    SymbolRecord& bar = symbols_[symbolCount_++];
    bar.kind = 55;
    bar.staveInGroup = 1;
    bar.left = 400, bar.right = 420;
    SymbolRecord& other = symbols_[symbolCount_++];
    other = bar;
    other.staveInGroup = 0;
    other.left = 200, other.right = 204;  // the normal stave's bar line cuts no number of stave 1
    struct Case {
        int16_t left;
        bool kept;
    };
    for (const Case c : {Case{375, true}, Case{376, false}, Case{405, false}, Case{424, false},
                         Case{425, true}, Case{190, true}}) {
        count_ = 0;
        NoteRecord& tab = Note(1, c.left, kTabNoteValue);
        NoteRecord& head = Note(0, c.left, 4);
        DropTabNumbersAtBarlines(staves_, 2, notes_, count_, symbols_, symbolCount_, 0);
        EXPECT_EQ(tab.doubt <= kDoubtValid, c.kept) << c.left;
        EXPECT_LE(head.doubt, kDoubtValid) << "a head is no number";
    }
    symbols_[0].doubt = 100;  // a bar line found not to be one
    count_ = 0;
    NoteRecord& tab = Note(1, 390, kTabNoteValue);
    DropTabNumbersAtBarlines(staves_, 2, notes_, count_, symbols_, symbolCount_, 0);
    EXPECT_LE(tab.doubt, kDoubtValid);
}

TEST_F(TabStaveGroupTest, AtEqualDistanceTheNoteAboveWinsOnlyWhenCloser) {
    // Tablature stave in the middle of three staves: a partner above and one below at equal distance.
    staves_[1].topY = 250, staves_[1].bottomY = 350;
    staves_[2].system = 0;
    staves_[2].indexInSystem = 3;
    struct Case {
        int16_t aboveLeft, belowLeft;
        int32_t value;
    };
    for (const Case c : {Case{112, 101, 2}, Case{101, 112, 3}}) {
        count_ = 0;
        NoteRecord& tab = Note(1, 100, kTabNoteValue);
        Note(2, c.belowLeft, 2);  // found first
        Note(0, c.aboveLeft, 3);
        FixTabStaveNotes(staves_, 3, notes_, count_, 0);
        EXPECT_EQ(tab.value, c.value) << c.aboveLeft;
    }
}

TEST_F(TabStaveGroupTest, RestsComeFromAboveUnlessTheStaveHasItsOwn) {
    SymbolRecord& rest = symbols_[symbolCount_++];
    rest.kind = 68;
    rest.staveInGroup = 0;
    rest.left = 200, rest.right = 215;
    NoteRecord& quaver = Note(0, 300, 4);
    quaver.dots = 1;
    NoteRecord& next = Note(1, 400, 4);
    Note(0, 500, 5);
    Note(1, 505, 5);  // has its tablature note
    PairTabStaveSymbols(staves_, 2, notes_, count_, symbols_, &symbolCount_, 0);
    ASSERT_EQ(symbolCount_, 3);
    EXPECT_EQ(symbols_[1].staveInGroup, 1);
    EXPECT_EQ(symbols_[1].kind, 68);
    EXPECT_EQ(symbols_[1].topLineY, 250 + ScaleUnit());
    EXPECT_EQ(symbols_[2].kind, 64 + 4);
    EXPECT_EQ(symbols_[2].value, 1) << "the note's dots";
    EXPECT_EQ(symbols_[2].left, 300);
    EXPECT_EQ(symbols_[2].doubt, -5);
    EXPECT_EQ(next.beamFlags[1], 1);

    // With a rest of its own, the tablature stave takes nothing.
    symbolCount_ = 1;
    symbols_[1] = rest;
    symbols_[1].staveInGroup = 1;
    symbolCount_ = 2;
    PairTabStaveSymbols(staves_, 2, notes_, count_, symbols_, &symbolCount_, 0);
    EXPECT_EQ(symbolCount_, 2);

    // Under another tablature stave, neither its rests nor its notes make rests: two guitars' frets are
    // no rhythm for each other.
    staves_[0].kind = kStaveTablature;
    staves_[0].lines = 6;
    symbols_[0] = rest;
    symbolCount_ = 1;
    PairTabStaveSymbols(staves_, 2, notes_, count_, symbols_, &symbolCount_, 0);
    EXPECT_EQ(symbolCount_, 1);
}

}  // namespace
