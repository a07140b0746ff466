// Articulations: the size and compatibility rules, the blob collector at the page edge, the dot and line
// tests on drawn stave spaces, and the passes that drop marks explained by text.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assembly/texts/text_records.h"
#include "recognition/templates/template_files.h"
#include "shell/reading_settings.h"
#include "stages/notes/articulation_templates.h"
#include "stages/notes/articulations.h"
#include "stages/notes/tests/note_geometry_fixture.h"

namespace {

TEST(ArticulationRules, ClassesAndCompatibility) {
    struct Case {
        int code;
        int existing;
        bool accepted;
    };
    const Case cases[] = {
        {149, 0, true},    {159, 0, true},  {160, 0, false},  {143, 0, false}, {149, 1, false},
        {150, 1, true},    {151, 2, false}, {152, 2, true},   {155, 3, false}, {152, 3, true},
        {152, 4, false},   {153, 4, true},  {155, 5, false},  {156, 5, true},  {158, 6, false},
        {159, 6, true},    {159, 7, false}, {157, 7, true},   {156, 8, false}, {157, 8, true},
        {157, 9, false},   {148, 9, true},  {156, 10, false}, {144, 10, true}, {144, 255, true},
        {149, 255, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Articulation_Compatible(c.code, c.existing), c.accepted)
            << c.code << " after class " << c.existing;
    }
    // A second accent is refused: the first one's class does not accept it.
    EXPECT_FALSE(Articulation_Compatible(152, Articulation_Class(152)));
    const int classes[][2] = {{144, 10}, {148, 10}, {149, 1}, {151, 2}, {152, 4}, {154, 5},
                              {155, 3},  {156, 8},  {157, 9}, {158, 6}, {159, 7}, {160, 255}};
    for (const auto& c : classes) {
        EXPECT_EQ(Articulation_Class(c[0]), c[1]) << c[0];
    }
}

TEST(ArticulationRules, SizeLimitsAtGap20Unit3) {
    struct Case {
        int code, bw, bh;
        bool fits;
    };
    const Case cases[] = {
        {149, 13, 13, true},  {149, 14, 14, false}, {149, 12, 5, false},   // staccato: m = 13, r <= 1.75
        {150, 8, 16, true},   {150, 8, 9, false},                          // staccatissimo: q >= 1.5, bh > 9
        {152, 30, 15, true},  {152, 19, 12, false},                        // accent: bw >= g
        {153, 18, 18, true},  {153, 13, 13, false},                        // marcato: over m
        {155, 30, 5, true},   {155, 20, 5, false},  {155, 30, 12, false},  // tenuto: bw > g, bh < 4U
        {156, 20, 30, true},  {156, 20, 22, false},                        // up-bow: bh >= 7g/6 = 23
        {157, 25, 20, true},  {158, 15, 15, true},  {158, 9, 15, false},  {159, 45, 45, true},
        {159, 50, 50, false}, {144, 40, 25, true},  {144, 40, 20, false}, {147, 30, 25, false},
        {160, 10, 10, false}, {149, 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Articulation_FitsSize(c.bw, c.bh, c.code, 3, 20), c.fits)
            << c.code << " " << c.bw << "x" << c.bh;
    }
}

TEST(ArticulationBlobs, WindowIsClampedIntoThePage) {
    TestPage page(60, 50);
    page.Fill(2, 2, 6, 6);      // whole blob near the corner
    page.Fill(30, 10, 34, 30);  // crosses the window's bottom edge below
    page.Fill(50, 44, 59, 49);  // touches the page edge: still wholly inside the clamped window
    ArticulationBlob blobs[kMaxArticulationBlobs];
    // A window reaching far outside the page on every side.
    const int n = Articulation_CollectBlobs(page.View(), blobs, -500, -500, 500, 500);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(blobs[0].left, 2);
    EXPECT_EQ(blobs[0].right, 7);
    EXPECT_EQ(blobs[0].bottom, 7);
    EXPECT_EQ(blobs[2].right, 60);
    // A window cutting through the tall blob leaves it out.
    EXPECT_EQ(Articulation_CollectBlobs(page.View(), blobs, 0, 0, 59, 20), 1);
    EXPECT_EQ(Articulation_CollectBlobs(page.View(), blobs, 100, 100, 200, 200), 0);
    // Blobs beyond the samplers' span are no candidates.
    EXPECT_TRUE(Articulation_Sampleable(ArticulationBlob{0, 255, 0, 10}));
    EXPECT_FALSE(Articulation_Sampleable(ArticulationBlob{0, 256, 0, 10}));
    EXPECT_FALSE(Articulation_Sampleable(ArticulationBlob{0, 10, 0, 300}));
}

TEST(ArticulationBlobs, KeepsAtMostSixteen) {
    TestPage page(200, 20);
    for (int k = 0; k < 20; ++k) {
        page.Fill(2 + 9 * k, 5, 5 + 9 * k, 8);
    }
    ArticulationBlob blobs[kMaxArticulationBlobs];
    EXPECT_EQ(Articulation_CollectBlobs(page.View(), blobs, 0, 0, 199, 19), kMaxArticulationBlobs);
}

class ArticulationPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        staves_[0] = TestStave();
        SetStaffScale(staves_, 0);
        for (int line = 0; line < 5; ++line) {
            page_.Fill(0, 100 + 20 * line, 399, 101 + 20 * line);
        }
        ReadingSettings.readArticulation = 1;
    }
    void TearDown() override { ReadingSettings.readArticulation = 1; }
    ArticulationInput Input() {
        ArticulationInput in;
        in.page = page_.View();
        in.staves = staves_;
        in.staveCount = 1;
        return in;
    }
    // A black head on the fourth line (position 14, rows 150..170) with a down stem at its left.
    NoteRecord DownStemHead() {
        NoteRecord n = StemmedHead(100, 150, 14, true, 3);
        n.stemRight = 0;
        n.stemLength[kStemDownLeft] = 3;
        n.stemLength[kStemDownRight] = 0;
        n.clearAbove = 1;
        n.clearBelow = 1;
        page_.Fill(100, 152, 120, 168);
        return n;
    }
    StaveRecord staves_[1];
    TestPage page_{400, 300};
};

TEST_F(ArticulationPageTest, DotAndLineTestsInOneSpace) {
    // The second space (rows 120..140); a dot of 5 x 5.
    page_.Fill(108, 128, 112, 132);
    EXPECT_TRUE(Articulation_DotTest(page_.View(), 94, 126, 120, 140, 3));
    EXPECT_EQ(Articulation_LineTest(page_.View(), 84, 136, 120, 140, 20, 3), 0);
    // A line of 24 x 3 in the same space.
    TestPage other(400, 300);
    other.Fill(0, 120, 399, 121);
    other.Fill(0, 140, 399, 141);
    other.Fill(98, 129, 121, 131);
    EXPECT_FALSE(Articulation_DotTest(other.View(), 94, 126, 120, 140, 3));
    EXPECT_EQ(Articulation_LineTest(other.View(), 84, 136, 120, 140, 20, 3), 2);
    // The bottom of a short tie's arch reads as a stroke, but its first row lies on the tie's two ends, one
    // reaching out of the box.
    TestPage arch(400, 300);
    arch.Fill(0, 120, 399, 121);
    arch.Fill(0, 140, 399, 141);
    arch.Fill(80, 124, 86, 127);
    arch.Fill(112, 124, 118, 127);
    arch.Fill(86, 128, 118, 130);
    EXPECT_EQ(Articulation_LineTest(arch.View(), 84, 136, 120, 140, 20, 3), 0);
    TestPage bare(400, 300);
    bare.Fill(0, 120, 399, 121);
    bare.Fill(0, 140, 399, 141);
    bare.Fill(86, 128, 118, 130);
    EXPECT_EQ(Articulation_LineTest(bare.View(), 84, 136, 120, 140, 20, 3), 2) << "the same stroke alone";
    // A line shorter than the shortest length is no line; an empty space holds neither.
    TestPage shortLine(400, 300);
    shortLine.Fill(105, 129, 115, 131);
    EXPECT_EQ(Articulation_LineTest(shortLine.View(), 84, 136, 120, 140, 20, 3), 0);
    TestPage empty(400, 300);
    EXPECT_FALSE(Articulation_DotTest(empty.View(), 94, 126, 120, 140, 3));
}

TEST_F(ArticulationPageTest, StaccatoInTheFirstFreeSpaceAboveADownStemHead) {
    std::vector<NoteRecord> notes = {DownStemHead()};
    page_.Fill(108, 128, 112, 132);
    int32_t noteCount = 1;
    int32_t symbolCount = 0;
    SymbolRecord symbols[1];
    ASSERT_TRUE(RecogniseArticulations(Input(), notes.data(), &noteCount, symbols, &symbolCount));
    ASSERT_EQ(notes[0].markCount, 1);
    const NoteMark& m = notes[0].marks[0];
    EXPECT_EQ(m.code, kStaccato);
    EXPECT_EQ(m.doubt, 0);
    EXPECT_EQ(m.confidence, 0);
    EXPECT_EQ(m.top, 120);
    EXPECT_EQ(m.bottom, 140);

    // With "Read articulation" off the stage adds nothing.
    notes = {DownStemHead()};
    ReadingSettings.readArticulation = 0;
    ASSERT_TRUE(RecogniseArticulations(Input(), notes.data(), &noteCount, symbols, &symbolCount));
    EXPECT_EQ(notes[0].markCount, 0);
}

// A tenuto in the first free space over a head, with the stem of the next note standing half a gap to its
// right: the line test's box, half a gap wider than the head either side, held the stem, and no row over or
// under the line was blank.
TEST_F(ArticulationPageTest, ATenutoBesideTheNextNotesStemIsRead) {
    for (const bool stem : {false, true}) {
        SCOPED_TRACE(stem ? "the next note's stem beside it" : "alone");
        page_ = TestPage(400, 300);
        SetUp();
        std::vector<NoteRecord> notes = {DownStemHead()};
        page_.Fill(98, 129, 121, 131);
        if (stem) {
            page_.Fill(130, 100, 131, 170);
        }
        int32_t noteCount = 1;
        int32_t symbolCount = 0;
        SymbolRecord symbols[1];
        ASSERT_TRUE(RecogniseArticulations(Input(), notes.data(), &noteCount, symbols, &symbolCount));
        ASSERT_GE(notes[0].markCount, 1);
        EXPECT_EQ(notes[0].marks[0].code, kTenuto);
        EXPECT_EQ(notes[0].marks[0].top, 120);
    }
}

// A tenuto in the first free space over a head that the line test misses: two rows thin, or met at its left
// end by the end of a tie from the note before, so that no row over or under it is blank in the line
// test's box. A stroke that curves up at both ends (a tie's arch), a slur running on through the space and
// a stroke that a stem crosses are no tenuto.
TEST_F(ArticulationPageTest, ATenutoTheLineTestMissesIsRead) {
    struct Case {
        const char* what;
        int32_t bottom;  // the stroke's last row
        bool leftEnd, rightEnd, through, tenuto;
        bool crossed = false;  // a stem through it
    };
    const Case cases[] = {
        {"two rows thin", 130, false, false, false, true},
        {"a tie's end meets its left end", 131, true, false, false, true},
        {"curves meet both ends", 131, true, true, false, false},
        {"a slur runs through the space", 131, false, false, true, false},
        {"a stem crosses it", 131, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page_ = TestPage(400, 300);
        SetUp();
        std::vector<NoteRecord> notes = {DownStemHead()};
        if (c.through) {
            page_.Fill(20, 129, 380, c.bottom);
        } else {
            page_.Fill(98, 129, 121, c.bottom);
        }
        if (c.crossed) {
            page_.Fill(104, 110, 105, 145);
        }
        for (int32_t x = 60; c.leftEnd && x < 98; ++x) {
            const int32_t y = 138 - (x - 60) * 7 / 38;
            page_.Fill(x, y - 1, x, y + 1);
        }
        for (int32_t x = 122; c.rightEnd && x < 160; ++x) {
            const int32_t y = 131 + (x - 122) * 7 / 38;
            page_.Fill(x, y - 1, x, y + 1);
        }
        int32_t noteCount = 1;
        int32_t symbolCount = 0;
        SymbolRecord symbols[1];
        ASSERT_TRUE(RecogniseArticulations(Input(), notes.data(), &noteCount, symbols, &symbolCount));
        bool tenuto = false;
        for (int k = 0; k < notes[0].markCount; ++k) {
            tenuto = tenuto || notes[0].marks[k].code == kTenuto;
        }
        EXPECT_EQ(tenuto, c.tenuto);
    }
}

TEST_F(ArticulationPageTest, MarkUnderAFingeringDigitGoes) {
    std::vector<NoteRecord> notes = {DownStemHead()};
    NoteMark mark;
    mark.code = kStaccato;
    mark.left = 108;
    mark.right = 112;
    mark.top = 128;
    mark.bottom = 132;
    notes[0].marks[0] = mark;
    notes[0].markCount = 1;
    TextItem digit;
    digit.text[0] = u'3';
    digit.left = 104;
    digit.right = 116;
    digit.top = 100;
    digit.bottom = 130;
    // Too low a text (under 1.5 spaces) leaves the mark; the digit takes it.
    TextItem low = digit;
    low.top = 110;
    RemoveMarksUnderText(notes.data(), 1, &low, 1, nullptr, 0);
    EXPECT_EQ(notes[0].markCount, 1);
    RemoveMarksUnderText(notes.data(), 1, &digit, 1, nullptr, 0);
    EXPECT_EQ(notes[0].markCount, 0);
}

// A head hung under the stave on its ledger lines, its accidental beside it and its staccato under it, read
// by the text reading as "h.": the letters hold the head, so they are the note's ink and leave the
// staccato; a word beside the head still takes a dot within it.
TEST_F(ArticulationPageTest, LettersReadFromTheHeadLeaveItsMark) {
    NoteRecord low = StemmedHead(100, 200, 7, false, 3);
    NoteMark dot;
    dot.code = kStaccato;
    dot.left = 108;
    dot.right = 113;
    dot.top = 226;
    dot.bottom = 231;
    low.marks[0] = dot;
    low.markCount = 1;
    TextItem letters;
    std::copy_n(u"h.", 2, letters.text);
    letters.left = 80;
    letters.right = 116;
    letters.top = 190;
    letters.bottom = 234;
    std::vector<NoteRecord> notes = {low};
    RemoveMarksUnderText(notes.data(), 1, &letters, 1, nullptr, 0);
    EXPECT_EQ(notes[0].markCount, 1) << "letters over the head";
    TextItem beside = letters;
    beside.left = 112;
    beside.right = 140;
    notes = {low};
    RemoveMarksUnderText(notes.data(), 1, &beside, 1, nullptr, 0);
    EXPECT_EQ(notes[0].markCount, 0) << "letters beside the head";
}

// Two strong accents side by side over two notes, read together as the word "AA": the word is the signs'
// own ink and leaves them; a word that reaches past them still takes them.
TEST_F(ArticulationPageTest, AWordReadFromTheSignsLeavesThem) {
    for (const bool longer : {false, true}) {
        std::vector<NoteRecord> notes = {StemmedHead(100, 130, 16, false, 0),
                                         StemmedHead(150, 130, 16, false, 0)};
        for (int k = 0; k < 2; ++k) {
            NoteMark& m = notes[size_t(k)].marks[0];
            m.code = 153;
            m.left = static_cast<int16_t>(100 + 50 * k);
            m.right = static_cast<int16_t>(m.left + 20);
            m.top = 40;
            m.bottom = 74;
            notes[size_t(k)].markCount = 1;
        }
        TextItem word;
        std::copy_n(longer ? u"AAb" : u"AA", longer ? 3 : 2, word.text);
        word.left = 100;
        word.right = longer ? 200 : 170;
        word.top = 38;
        word.bottom = 76;
        RemoveMarksUnderText(notes.data(), 2, &word, 1, nullptr, 0);
        EXPECT_EQ(notes[0].markCount + notes[1].markCount, longer ? 0 : 2) << longer;
    }
}

// A fermata set just above a word whose ascenders reach into its box (32a's fermata under a note over the
// first verse): a plain word takes it within a quarter of its height, a lyric only when the mark lies
// within the lyric's own rows.
TEST_F(ArticulationPageTest, WordOverAMarkTakesItUnlessALyricReachesOnlyItsEdge) {
    struct Case {
        uint8_t textClass;
        int16_t markTop, markBottom;
        bool removed;
        const char* what;
    };
    const Case cases[] = {
        {kTextClassRead, 146, 178, true, "a word's ascenders reach into the mark"},
        {kTextClassLyric, 146, 178, false, "a lyric's ascenders reach into the mark"},
        {kTextClassLyric, 160, 190, true, "the mark lies within the lyric"},
        {kTextClassLyric, 190, 215, false, "the mark reaches below the lyric"},
        {kTextClassRead, 120, 140, false, "the mark stands clear of the word's quarter"},
    };
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes = {DownStemHead()};
        NoteMark mark;
        mark.code = 144;
        mark.left = 100;
        mark.right = 156;
        mark.top = c.markTop;
        mark.bottom = c.markBottom;
        notes[0].marks[0] = mark;
        notes[0].markCount = 1;
        TextItem word;
        std::copy_n(u"fermata", 7, word.text);
        word.classByte = c.textClass;
        word.left = 40;
        word.right = 220;  // far more than three spaces wide
        word.top = 159;
        word.bottom = 214;
        RemoveMarksUnderText(notes.data(), 1, &word, 1, nullptr, 0);
        EXPECT_EQ(notes[0].markCount, c.removed ? 0 : 1) << c.what;
    }
}

// A dynamic set just under a note's accent or staccato, whose box as the text reading gives it takes in the
// sign: on the page the sign stands over every stroke of the letters and stays with its note, and so does a
// sign set clear of the box, within a quarter of its height. A dot among the letters' rows, a sign the
// letters reach past its middle, a dot over a word holding an "i" (the letter's own), a dot outside the box
// within its quarter (a letter's, which the box left out), and any sign when the page is not given go.
TEST_F(ArticulationPageTest, ASignOverTheLettersOfADynamicStays) {
    struct Case {
        int16_t code, left, right, top, bottom;
        const char16_t* text;
        bool ascender;  // a letter reaching up past the sign's middle row
        bool withPage;
        bool removed;
        const char* what;
    };
    const Case cases[] = {
        {kAccent, 105, 133, 210, 231, u"mp", false, true, false,
         "an accent whose point meets the letters' top"},
        {kStaccato, 116, 123, 214, 221, u"mp", false, true, false, "a dot over the letters"},
        {kAccent, 105, 133, 210, 231, u"mp", false, false, true, "without the page"},
        {kAccent, 105, 133, 210, 231, u"mp", true, true, true, "a letter reaches past the accent's middle"},
        {kStaccato, 150, 155, 250, 255, u"mp", false, true, true, "a dot among the letters"},
        {kStaccato, 116, 123, 214, 221, u"ri", false, true, true, "a dot over a word holding an i"},
        {kAccent, 105, 133, 190, 200, u"mp", false, true, false,
         "an accent over the box, within its quarter"},
        {kStaccato, 116, 123, 264, 270, u"mp", false, true, true, "a dot under the box, within its quarter"},
    };
    for (const Case& c : cases) {
        TestPage page(400, 300);
        page.Fill(85, 230, 155, 262);  // the letters
        if (c.ascender) {
            page.Fill(85, 205, 90, 262);
        }
        page.Fill(c.left, c.top, c.right, c.bottom);
        std::vector<NoteRecord> notes = {DownStemHead()};
        NoteMark mark;
        mark.code = c.code;
        mark.left = c.left;
        mark.right = c.right;
        mark.top = c.top;
        mark.bottom = c.bottom;
        notes[0].marks[0] = mark;
        notes[0].markCount = 1;
        TextItem word;
        std::copy_n(c.text, 2, word.text);
        word.left = 80;
        word.right = 160;
        word.top = 204;
        word.bottom = 262;
        const NotePageBits view = page.View();
        RemoveMarksUnderText(notes.data(), 1, &word, 1, nullptr, 0, c.withPage ? &view : nullptr);
        EXPECT_EQ(notes[0].markCount, c.removed ? 0 : 1) << c.what;
    }
}

TEST_F(ArticulationPageTest, SymbolOverAMarkWinsByCost) {
    std::vector<NoteRecord> notes = {DownStemHead()};
    NoteMark mark;
    mark.code = 152;
    mark.left = 100;
    mark.right = 120;
    mark.doubt = 0;
    notes[0].marks[0] = mark;
    notes[0].markCount = 1;
    std::vector<SymbolRecord> symbols(2);
    symbols[0].kind = 64;
    symbols[0].left = 110;
    symbols[0].right = 130;
    symbols[0].bottomCode = 15;  // over the mark's rows
    symbols[0].doubt = -5;       // a surer symbol: the mark goes
    int32_t count = 1;
    RemoveMarksUnderSymbols(notes.data(), 1, symbols.data(), &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(notes[0].markCount, 0);
    notes[0].markCount = 1;
    symbols[0].doubt = 3;
    RemoveMarksUnderSymbols(notes.data(), 1, symbols.data(), &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(notes[0].markCount, 1);
}

// A rest of one voice above the stave and the accent under another voice's note share columns, not rows:
// both stay, and so do a clef changed inside the stave and the accent under the note before it. A rest or
// clef over the mark's rows, a rest already discarded, or another symbol settle it by cost, as ever.
TEST_F(ArticulationPageTest, ARestOrAClefAndAMarkInOtherRowsBothStay) {
    const struct {
        const char* what;
        uint16_t kind;
        int16_t topCode, bottomCode, doubt;
        bool symbolKept, markKept;
    } cases[] = {
        {"a rest above the stave", 69, 0, 3, -3, true, true},
        {"a rest on the mark's rows", 69, 10, 15, -3, true, false},
        {"a discarded rest above the stave", 69, 0, 3, 15, false, true},
        {"a time signature's figure above the stave", 38, 0, 3, -3, true, false},
        {"a bass clef in the stave", 8, 4, 10, -3, true, true},
        {"a bass clef reaching the mark's rows", 8, 4, 15, -3, true, false},
    };
    for (const auto& c : cases) {
        std::vector<NoteRecord> notes = {StemmedHead(100, 170, 13, false, 3)};
        notes[0].topLineY = 100;  // the stave's lines at 100 to 180
        NoteMark mark;
        mark.code = 152;  // an accent under the head
        mark.left = 100;
        mark.right = 120;
        mark.top = 195;
        mark.bottom = 208;
        mark.doubt = -1;
        notes[0].marks[0] = mark;
        notes[0].markCount = 1;
        std::vector<SymbolRecord> symbols(1);
        symbols[0].kind = c.kind;
        symbols[0].left = 102;
        symbols[0].right = 118;
        symbols[0].topCode = c.topCode;
        symbols[0].bottomCode = c.bottomCode;
        symbols[0].doubt = c.doubt;
        int32_t count = 1;
        RemoveMarksUnderSymbols(notes.data(), 1, symbols.data(), &count);
        EXPECT_EQ(count == 1, c.symbolKept) << c.what;
        EXPECT_EQ(notes[0].markCount == 1, c.markKept) << c.what;
    }
}

}  // namespace

namespace {

// The codes of the note's marks, in order.
std::vector<int16_t> MarkCodes(const NoteRecord& note) {
    std::vector<int16_t> codes;
    for (int k = 0; k < note.markCount; ++k) {
        codes.push_back(note.marks[k].code);
    }
    return codes;
}

int32_t AlwaysMatches(void*, const NotePageBits&, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 100;
}

// The input of a template search on the page over one stave, every template matching.
ArticulationInput TemplateInput(TestPage& page, const StaveRecord* staves, const int16_t* codes,
                                int32_t count) {
    ArticulationInput in;
    in.page = page.View();
    in.staves = staves;
    in.staveCount = 1;
    in.templateCodes = codes;
    in.templateCount = count;
    in.confidence = AlwaysMatches;
    return in;
}

TEST_F(ArticulationPageTest, TemplateSearchStacksMarksOutwards) {
    // A head on the middle line without a stem; above it, beyond the stave, a 30 x 15 blob near the
    // stave and a second blob further out.
    struct Case {
        const char* what;
        int secondWidth, secondHeight;
        std::vector<int16_t> codes;
        bool below;
    };
    const Case cases[] = {
        {"second accent refused", 30, 15, {152}, false},
        {"fermata accepted after an accent", 40, 25, {152, 144}, false},
        {"accent below the stave", 30, 15, {152}, true},
        {"no bowing mark below", 20, 30, {156}, true},
    };
    const int16_t kinds[] = {152, 144};
    for (const Case& c : cases) {
        TestPage page(400, 300);
        for (int line = 0; line < 5; ++line) {
            page.Fill(0, 100 + 20 * line, 399, 101 + 20 * line);
        }
        if (!c.below) {
            page.Fill(95, 70, 124, 84);
            page.Fill(95, 55 - c.secondHeight, 95 + c.secondWidth - 1, 54);
        } else {
            page.Fill(95, 196, 95 + c.secondWidth - 1, 196 + c.secondHeight - 1);
        }
        NoteRecord note = StemmedHead(100, 130, 16, false, 0);
        note.stemLength[kStemUpRight] = 0;
        note.clearAbove = 1;
        note.clearBelow = 1;
        std::vector<NoteRecord> notes = {note};
        const ArticulationInput in = TemplateInput(page, staves_, c.codes.data(), int32_t(c.codes.size()));
        int32_t noteCount = 1;
        int32_t symbolCount = 0;
        SymbolRecord symbols[1];
        ASSERT_TRUE(RecogniseArticulations(in, notes.data(), &noteCount, symbols, &symbolCount)) << c.what;
        const NoteRecord& n = notes[0];
        if (c.codes.size() == 2) {
            ASSERT_EQ(n.markCount, 2) << c.what;
            EXPECT_EQ(n.marks[0].code, kinds[0]);
            EXPECT_EQ(n.marks[1].code, kinds[1]);
            EXPECT_EQ(n.marks[1].doubt, -1) << "fermatas are less sure";
            EXPECT_EQ(n.marks[1].top, 30);
        } else if (c.codes[0] == 156) {
            EXPECT_EQ(n.markCount, 0) << c.what;
        } else {
            ASSERT_EQ(n.markCount, 1) << c.what;
            EXPECT_EQ(n.marks[0].code, 152);
            EXPECT_EQ(n.marks[0].doubt, 0);
            EXPECT_EQ(n.marks[0].top, c.below ? 196 : 70);
        }
    }
}

// A head beyond the stave has the marks of its head's side between the head and the stave: what stands on
// the stave's far side is another note's (a lower voice's dot under the stave was taken for a staccato of
// the tenor's quaver over it). The stem's side still looks beyond the stave.
TEST_F(ArticulationPageTest, AHeadBeyondTheStaveTakesNoMarkFromItsFarSide) {
    struct Case {
        const char* what;
        int16_t top, position;
        bool down;
        int blobTop;  // a 30 x 15 blob beyond the stave's far line from the head
        bool taken;
    };
    const Case cases[] = {
        {"over the stave, stem up, a blob under the stave", 70, 22, false, 196, false},
        {"over the stave, stem down into it, a blob under the stave", 70, 22, true, 196, true},
        {"under the stave, stem down, a blob over the stave", 190, 10, true, 70, false},
        {"under the stave, stem up into it, a blob over the stave", 190, 10, false, 70, true},
    };
    const std::vector<int16_t> codes = {152};
    for (const Case& c : cases) {
        TestPage page(400, 300);
        for (int line = 0; line < 5; ++line) {
            page.Fill(0, 100 + 20 * line, 399, 101 + 20 * line);
        }
        page.Fill(95, c.blobTop, 124, c.blobTop + 14);
        NoteRecord note = StemmedHead(100, c.top, c.position, c.down, 3);
        note.clearAbove = 1;
        note.clearBelow = 1;
        std::vector<NoteRecord> notes = {note};
        const ArticulationInput in = TemplateInput(page, staves_, codes.data(), int32_t(codes.size()));
        int32_t noteCount = 1;
        int32_t symbolCount = 0;
        SymbolRecord symbols[1];
        ASSERT_TRUE(RecogniseArticulations(in, notes.data(), &noteCount, symbols, &symbolCount)) << c.what;
        EXPECT_EQ(notes[0].markCount, c.taken ? 1 : 0) << c.what;
    }
}

// A dot under the stave right after a lower voice's head on the bottom line, stemmed down, is that head's
// augmentation dot, not a staccato of the upper voice's head over it; after no head, or after a head stemmed
// the same way as the upper one, it is still the upper head's.
TEST_F(ArticulationPageTest, TheLowerVoicesDotIsNoStaccatoOfTheUpperVoice) {
    struct Case {
        const char* what;
        bool lowerHead, lowerDown;
        bool taken;
    };
    const Case cases[] = {
        {"after a lower voice's head stemmed down", true, true, false},
        {"after no head", false, false, true},
        {"after a head stemmed up", true, false, true},
    };
    const std::vector<int16_t> codes = {149};
    for (const Case& c : cases) {
        TestPage page(400, 300);
        for (int line = 0; line < 5; ++line) {
            page.Fill(0, 100 + 20 * line, 399, 101 + 20 * line);
        }
        page.Fill(106, 186, 112, 192);
        std::vector<NoteRecord> notes = {StemmedHead(100, 90, 20, false, 3)};
        notes[0].clearAbove = 1;
        notes[0].clearBelow = 1;
        if (c.lowerHead) {
            notes.push_back(StemmedHead(74, 170, 12, c.lowerDown, 3));
        }
        const ArticulationInput in = TemplateInput(page, staves_, codes.data(), int32_t(codes.size()));
        int32_t noteCount = int32_t(notes.size());
        int32_t symbolCount = 0;
        SymbolRecord symbols[1];
        ASSERT_TRUE(RecogniseArticulations(in, notes.data(), &noteCount, symbols, &symbolCount)) << c.what;
        EXPECT_EQ(notes[0].markCount, c.taken ? 1 : 0) << c.what;
    }
}

// Two voices a second apart: the upper voice's head on the middle line stemmed up, the lower voice's in the
// space under it set to its right and stemmed down. A staccato the engine gave the lower head on a dot past
// the upper head, in the space over it, is the upper note's augmentation dot and goes; it stays when the
// upper head has its dot already, or is stemmed down as the lower one is.
TEST_F(ArticulationPageTest, TheEnginesStaccatoOnTheUpperVoicesDotGoes) {
    struct Case {
        const char* what;
        int16_t upperDots;
        bool upperDown;
        int16_t marks;
    };
    const Case cases[] = {
        {"the upper head undotted", 0, false, 0},
        {"the upper head dotted", 1, false, 1},
        {"the upper head stemmed down", 0, true, 1},
    };
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes = {StemmedHead(100, 130, 16, c.upperDown, 3),
                                         StemmedHead(120, 140, 15, true, 3)};
        notes[0].dots = c.upperDots;
        NoteMark& m = notes[1].marks[notes[1].markCount++];
        m = NoteMark{};
        m.code = 149;
        m.left = 126, m.right = 132, m.top = 127, m.bottom = 133;
        int32_t noteCount = 2;
        int32_t symbolCount = 0;
        SymbolRecord symbols[1];
        ASSERT_TRUE(RecogniseArticulations(Input(), notes.data(), &noteCount, symbols, &symbolCount))
            << c.what;
        EXPECT_EQ(notes[1].markCount, c.marks) << c.what;
    }
}

// A sign set across the top line joins the line's ink, so no window above the line holds it whole. Its
// line-free copy is matched when it starts above the line and its lower part overlaps it; a blob wholly
// inside the top space is no mark.
TEST_F(ArticulationPageTest, SignAcrossTheTopLineIsPlaced) {
    struct Case {
        const char* what;
        int top, bottom;  // rows of a 20 x 20 block over the head's column
        std::vector<int16_t> codes;
    };
    const Case cases[] = {
        {"legs 9 px into the top space", 90, 109, {153}},
        {"only the tip above the line", 97, 116, {153}},
        {"inside the top space", 104, 115, {}},
    };
    for (const Case& c : cases) {
        TestPage page(400, 300);
        for (int line = 0; line < 5; ++line) {
            page.Fill(0, 100 + 20 * line, 399, 101 + 20 * line);
        }
        page.Fill(100, c.top, 119, c.bottom);
        NoteRecord note = StemmedHead(100, 130, 16, false, 0);
        note.stemLength[kStemUpRight] = 0;
        note.clearAbove = 1;
        note.clearBelow = 1;
        std::vector<NoteRecord> notes = {note};
        const int16_t codes[] = {153};
        const ArticulationInput in = TemplateInput(page, staves_, codes, 1);
        int32_t noteCount = 1;
        int32_t symbolCount = 0;
        SymbolRecord symbols[1];
        ASSERT_TRUE(RecogniseArticulations(in, notes.data(), &noteCount, symbols, &symbolCount)) << c.what;
        const std::vector<int16_t> found = MarkCodes(notes[0]);
        EXPECT_EQ(found, c.codes) << c.what;
        if (!found.empty()) {
            // The box is the whole sign, its part inside the stave included.
            EXPECT_EQ(notes[0].marks[0].top, c.top) << c.what;
            EXPECT_EQ(notes[0].marks[0].bottom, c.bottom + 1) << c.what;
            EXPECT_EQ(notes[0].marks[0].doubt, 0) << c.what;
        }
        EXPECT_TRUE(NotePage_Ink(in.page, 50, 100)) << "the page keeps its line";
    }
}

// Matches a box exactly as tall as the rows the context names.
int32_t MatchesRows(void* context, const NotePageBits&, int32_t, int32_t y0, int32_t, int32_t y1, int32_t) {
    return y1 - y0 == *static_cast<const int32_t*>(context) ? 100 : 0;
}

// A tenuto over the stave with a grain of a scan on its top edge: the blob's box is a row taller than the
// line, and the template of the line no longer matches it; without the edge row of one pixel it does. A
// dot is not looked for in a box so trimmed.
TEST_F(ArticulationPageTest, AGrainOnASignsEdgeLeavesItsTemplateMatching) {
    struct Case {
        const char* what;
        int16_t code;
        bool grain;
        std::vector<int16_t> codes;
    };
    const Case cases[] = {
        {"a tenuto", kTenuto, false, {kTenuto}},
        {"a tenuto with a grain over it", kTenuto, true, {kTenuto}},
        {"a staccato with a grain over it", kStaccato, true, {}},
    };
    for (const Case& c : cases) {
        TestPage page(400, 300);
        for (int line = 0; line < 5; ++line) {
            page.Fill(0, 100 + 20 * line, 399, 101 + 20 * line);
        }
        if (c.code == kTenuto) {
            page.Fill(96, 80, 123, 82);
        } else {
            page.Fill(108, 80, 112, 84);
        }
        if (c.grain) {
            page.Set(110, 79);
        }
        NoteRecord note = StemmedHead(100, 130, 16, false, 0);
        note.stemLength[kStemUpRight] = 0;
        note.clearAbove = 1;
        note.clearBelow = 1;
        std::vector<NoteRecord> notes = {note};
        int32_t rows = c.code == kTenuto ? 3 : 5;
        ArticulationInput in = TemplateInput(page, staves_, &c.code, 1);
        in.confidence = MatchesRows;
        in.matcherContext = &rows;
        int32_t noteCount = 1;
        int32_t symbolCount = 0;
        SymbolRecord symbols[1];
        ASSERT_TRUE(RecogniseArticulations(in, notes.data(), &noteCount, symbols, &symbolCount)) << c.what;
        EXPECT_EQ(MarkCodes(notes[0]), c.codes) << c.what;
    }
}

int32_t NeverMatches(void*, const NotePageBits&, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}

// A wedge `width` wide and `height` tall whose top-left corner is (x, y): legs three pixels thick from a
// point at the top (pointUp) or at the bottom; with a bar, the bar of a letter A two thirds of the way
// from the point; its left leg ending `shortLeg` rows before the right one.
void DrawWedge(TestPage& page, int x, int y, int width, int height, bool pointUp, bool bar,
               int shortLeg = 0) {
    const int middle = x + width / 2;
    for (int k = 0; k < height; ++k) {
        const int spread = (width / 2) * k / (height - 1);
        const int row = pointUp ? y + k : y + height - 1 - k;
        if (k < height - shortLeg) {
            page.Fill(std::max(x, middle - spread), row, std::max(x, middle - spread) + 2, row);
        }
        page.Fill(std::min(x + width - 1, middle + spread) - 2, row, std::min(x + width - 1, middle + spread),
                  row);
        if (bar && 3 * k >= 2 * height && 3 * k < 2 * height + 9) {
            page.Fill(middle - spread, row, middle + spread, row);
        }
    }
}

// An accent `width` wide and `height` tall from (x, y): two strokes three pixels thick from its left corners
// to its point at the right.
void DrawAccent(TestPage& page, int x, int y, int width, int height) {
    for (int k = 0; k < width; ++k) {
        const int drop = (height / 2) * k / (width - 1);
        page.Fill(x + k, y + drop, x + k, y + drop + 2);
        page.Fill(x + k, y + height - 3 - drop, x + k, y + height - 1 - drop);
    }
}

// A picture given row by row ('#' ink) drawn with its top-left corner at (x, y).
template <size_t N>
void DrawRows(TestPage& page, int x, int y, const char* const (&rows)[N]) {
    for (size_t r = 0; r < N; ++r) {
        for (int c = 0; rows[r][c] != 0; ++c) {
            if (rows[r][c] == '#') {
                page.Set(x + c, y + int(r));
            }
        }
    }
}

TEST(ArticulationWedge, AWedgeIsToldFromALetterAndAnAccentByItsRows) {
    struct Case {
        const char* what;
        int width, height;
        bool pointUp, bar, asked;
        int shortLeg;
        bool wedge;
    };
    const Case cases[] = {
        {"a strong accent over a note", 20, 22, true, false, true, 0, true},
        {"a taller, narrower one", 22, 34, true, false, true, 0, true},
        {"its thin leg ending two rows before the thick one", 22, 34, true, false, true, 2, true},
        {"one leg gone from the middle down", 22, 34, true, false, true, 17, false},
        {"one under a note", 20, 22, false, false, false, 0, true},
        {"the wrong way up", 20, 22, true, false, false, 0, false},
        {"a letter A", 20, 22, true, true, true, 0, false},
        {"too wide for a stave of gap 20", 40, 22, true, false, true, 0, false},
        {"as flat as a short tie's arch", 28, 12, true, false, true, 0, false},
    };
    for (const Case& c : cases) {
        TestPage page(200, 200);
        DrawWedge(page, 50, 50, c.width, c.height, c.pointUp, c.bar, c.shortLeg);
        ArticulationBlob blobs[kMaxArticulationBlobs];
        ASSERT_EQ(Articulation_CollectBlobs(page.View(), blobs, 0, 0, 199, 199), 1) << c.what;
        EXPECT_EQ(
            Articulation_WedgeTest(page.View(), blobs[0], c.asked ? WedgePoint::kUp : WedgePoint::kDown, 20),
            c.wedge)
            << c.what;
    }
    // Bravura's strong accent at a stave gap of 16, as a page set at 1.4 mm shows it: a thick right leg, a
    // thin left one, the two apart only in the lower half.
    const char* const bravura[] = {
        "......#.......", "......##......", ".....###......", ".....####.....", "....#####.....",
        "....######....", "...#######....", "...########...", "..##.######...", "..##.######...",
        ".##...######..", ".##...######..", ".#.....######.", "##.....######.", "#.......######",
        "#.......######", ".........#####",
    };
    TestPage small(200, 200);
    DrawRows(small, 50, 50, bravura);
    EXPECT_TRUE(Articulation_WedgeTest(small.View(), ArticulationBlob{50, 64, 50, 67}, WedgePoint::kUp, 16));
    // The same from a grey scan at a gap of 20, its legs apart from just past the middle row down.
    const char* const grey[] = {
        ".........###.......", "........####.......", "........#####......", ".......######......",
        ".......#######.....", "......########.....", "......########.....", ".....##########....",
        ".....##########....", "....############...", "....############...", "...###..#########..",
        "...###...########..", "..####...#########.", "..###.....########.", ".####.....#########",
        ".###.......########", ".###.......########", "###.........#######", ".##..........######",
    };
    TestPage scanned(200, 200);
    DrawRows(scanned, 50, 50, grey);
    EXPECT_TRUE(
        Articulation_WedgeTest(scanned.View(), ArticulationBlob{50, 69, 50, 70}, WedgePoint::kUp, 20));
    // An accent: two strokes that meet at the right.
    TestPage accent(200, 200);
    DrawAccent(accent, 50, 50, 30, 18);
    ArticulationBlob blob{50, 80, 50, 68};
    EXPECT_FALSE(Articulation_WedgeTest(accent.View(), blob, WedgePoint::kUp, 20));
    EXPECT_FALSE(Articulation_WedgeTest(accent.View(), blob, WedgePoint::kDown, 20));
    EXPECT_TRUE(Articulation_WedgeTest(accent.View(), blob, WedgePoint::kRight, 20));
    // A solid block.
    TestPage block(200, 200);
    block.Fill(50, 50, 69, 69);
    EXPECT_FALSE(Articulation_WedgeTest(block.View(), ArticulationBlob{50, 70, 50, 70}, WedgePoint::kUp, 20));
    EXPECT_FALSE(
        Articulation_WedgeTest(block.View(), ArticulationBlob{50, 70, 50, 70}, WedgePoint::kRight, 20));
}

// A strong accent stands clear of the stave, further from the head than the other signs (two and a half
// gaps over the top line): no template of the page's font need match it, its shape tells it. Set over a
// beam, it may stand further out.
TEST_F(ArticulationPageTest, AStrongAccentClearOfTheStaveIsToldByItsShape) {
    struct Case {
        const char* what;
        int wedgeTop, wedgeHeight;
        bool below, bar, accent;
        std::vector<int16_t> codes;
        bool beam = false;  // a beam two gaps under the wedge's foot
    };
    const Case cases[] = {
        {"two and a half gaps over the stave", 31, 22, false, false, false, {153}},
        {"close over the stave", 71, 22, false, false, false, {153}},
        {"three and a half gaps over it", 11, 22, false, false, false, {}},
        {"three and a half gaps over it, a beam under it", 11, 22, false, false, false, {153}, true},
        {"a letter A there", 31, 22, false, true, false, {}},
        {"a tall one whose point is four gaps out", 19, 34, false, false, false, {153}},
        {"a tall letter A there", 19, 34, false, true, false, {}},
        {"under the stave", 212, 22, true, false, false, {154}},
        {"an accent close over the stave", 76, 18, false, false, true, {152}},
        {"an accent two and a half gaps over it", 36, 18, false, false, true, {}},
    };
    for (const Case& c : cases) {
        TestPage page(400, 300);
        for (int line = 0; line < 5; ++line) {
            page.Fill(0, 100 + 20 * line, 399, 101 + 20 * line);
        }
        if (c.beam) {
            page.Fill(90, c.wedgeTop + c.wedgeHeight + 40, 130, c.wedgeTop + c.wedgeHeight + 48);
        }
        if (c.accent) {
            DrawAccent(page, 96, c.wedgeTop, 30, c.wedgeHeight);
        } else {
            DrawWedge(page, 100, c.wedgeTop, 20, c.wedgeHeight, !c.below, c.bar);
        }
        NoteRecord note = StemmedHead(100, 130, 16, false, 0);
        note.stemLength[kStemUpRight] = 0;
        note.clearAbove = 1;
        note.clearBelow = 1;
        std::vector<NoteRecord> notes = {note};
        const int16_t codes[] = {152, 153, 154};
        ArticulationInput in = TemplateInput(page, staves_, codes, 3);
        in.confidence = NeverMatches;
        int32_t noteCount = 1;
        int32_t symbolCount = 0;
        SymbolRecord symbols[1];
        ASSERT_TRUE(RecogniseArticulations(in, notes.data(), &noteCount, symbols, &symbolCount)) << c.what;
        EXPECT_EQ(MarkCodes(notes[0]), c.codes) << c.what;
    }
}

}  // namespace

namespace {

TEST(ArticulationTemplateData, DamagedEntriesEndTheWalk) {
    // An articulation entry (length 8, kind 253, code 149), a notehead entry, then a length that runs
    // past the database.
    std::vector<uint8_t> database = {8, 0, 253, 149, 0, 8, 0, 0, 6, 0, 255, 0, 0, 0, 200, 0, 253, 152, 0, 0};
    const NotationDataRecord saved = NotationData;
    NotationData = NotationDataRecord{};
    NotationData.database = database.data();
    NotationData.databaseSize = uint32_t(database.size());
    NotationData.entryCount = 3;
    const ArticulationTemplateSet set = ArticulationTemplates_Load();
    NotationData = saved;
    ASSERT_EQ(set.codes.size(), 1u);
    EXPECT_EQ(set.codes[0], 149);
    EXPECT_EQ(set.entries[0], 0u);

    // Bad template numbers, boxes off the page and pages without whole-word rows are refused.
    TestPage page(64, 64);
    page.Fill(10, 10, 20, 20);
    ArticulationTemplateSet copy = set;
    NotePageBits bits = page.View();
    EXPECT_EQ(ArticulationTemplates_Confidence(&copy, bits, 10, 10, 21, 21, 5), -1);
    EXPECT_EQ(ArticulationTemplates_Confidence(&copy, bits, 500, 500, 600, 600, 0), -1);
    bits.rowBytes = 6;
    EXPECT_EQ(ArticulationTemplates_Confidence(&copy, bits, 10, 10, 21, 21, 0), -1);
}

}  // namespace
