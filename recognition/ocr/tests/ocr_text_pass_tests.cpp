// The OCR pass: cutting lines out of the page, walking the kit's result, the line geometry and styles,
// and storing texts; the kit's results are made to order, except where a drawn line is really read.
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "recognition/ocr/ocr_text_pass.h"
#include "recognition/ocr/tests/ocr_test_support.h"

namespace {

using namespace ocr_test;

// These tests drive the steps of the pass one by one on records made by hand, and the last two run
// the whole pass through OcrReadLines. Box, Word, PageOf and AddWord make the input, while Stored
// and Store hold the output arrays and run the storing step. Store calls GetLineData first,
// because StoreRecognisedTexts reads the heights it fills in. The page size and resolution are
// global state from the fixture, so a test that draws a page of its own calls SetPage with the
// same size.
class OcrTextPassTest : public OcrTest {};

CharBoxRecord Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    CharBoxRecord b;
    b.left = left;
    b.top = int16_t(top);
    b.right = int16_t(right);
    b.bottom = int16_t(bottom);
    return b;
}

// Checks where the cut-out of a line begins and how large it is, for a one-bit page first and then
// for a grey one, whose margin and column rounding differ.
TEST_F(OcrTextPassTest, CutOutMarginsAndHeights) {
    Page page(400, 300);
    SetPage(400, 300, 300);
    struct Case {
        CharBoxRecord box;
        bool cut;
        int32_t column0, row0, width, height;
        bool allWidened;
    };
    // In the second entry the box grows by 3 pixels a side to columns 97 to 153 and rows 97 to
    // 113. The columns then widen to whole bytes, 96 to 160, which gives 64 by 16. The bottom is
    // exclusive, so 100 to 109 is 9 rows, one too few for a cut.
    const Case kCases[] = {
        {Box(100, 100, 150, 109), false, 0, 0, 0, 0, false},  // 9 rows
        {Box(100, 100, 150, 110), true, 96, 97, 64, 16, true},
        {Box(2, 100, 50, 120), true, 0, 97, 56, 26, false},  // at the left edge: no left margin
        {Box(300, 290, 399, 299), false, 0, 0, 0, 0, false},
        {Box(300, 285, 398, 299), true, 296, 282, 104, 17, false},  // at the bottom: no bottom margin
    };
    for (const Case& c : kCases) {
        OcrCutOut cut;
        const CharBoxRecord boxes[1] = {c.box};
        ASSERT_EQ(OcrCutOutLine(page.bytes.data(), nullptr, page.WordsMinus1(), 0, boxes, 0, 1, &cut), c.cut)
            << c.box.left << "," << c.box.top;
        if (!c.cut)
            continue;
        EXPECT_EQ(cut.column0, c.column0);
        EXPECT_EQ(cut.row0, c.row0);
        EXPECT_EQ(cut.width, c.width);
        EXPECT_EQ(cut.height, c.height);
        EXPECT_EQ(cut.allSidesWidened, c.allWidened);
        // With the start address and the stride both multiples of 32, every row begins at such an
        // address.
        EXPECT_EQ(cut.stride % 32, 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cut.rows) % 32, 0u);
    }
    // A grey page: margin 4, and its own columns.
    std::vector<uint8_t> grey(size_t(400) * 300, 255);
    OcrCutOut cut;
    const CharBoxRecord boxes[1] = {Box(100, 100, 150, 110)};
    // A grey pixel is a byte, so a row of 400 bytes is 100 words and is passed as 99. Columns 96
    // to 154 give 58 with no rounding to whole bytes, and rows 96 to 114 give 18.
    ASSERT_TRUE(
        OcrCutOutLine(page.bytes.data(), grey.data(), page.WordsMinus1(), 400 / 4 - 1, boxes, 0, 1, &cut));
    EXPECT_EQ(cut.column0, 96);
    EXPECT_EQ(cut.row0, 96);
    EXPECT_EQ(cut.width, 58);
    EXPECT_EQ(cut.height, 18);
}

// The box holds just the letter, and the stave line enters through the margin without touching it:
// the line covers rows 99 and 100, the letter starts at row 102. That gap is what lets the line go
// while the letter stays.
TEST_F(OcrTextPassTest, CutOutErasesInkFromBeyondTheBoxAndKeepsPaper) {
    Page page(400, 300);
    SetPage(400, 300, 300);
    std::vector<uint8_t> grey(size_t(400) * 300, 255);
    // Draws into both pages at the same place, since the grey cut-out is given the one-bit page as
    // well.
    auto ink = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        page.Fill(l, t, r, b);
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x)
                grey[size_t(y) * 400 + x] = 0;
    };
    ink(110, 102, 130, 118);  // a letter inside the box
    ink(60, 99, 200, 101);    // a stave line through the top margin
    const CharBoxRecord boxes[1] = {Box(110, 102, 130, 118)};
    {
        OcrCutOut cut;
        ASSERT_TRUE(OcrCutOutLine(page.bytes.data(), nullptr, page.WordsMinus1(), 0, boxes, 0, 1, &cut));
        // With the 3-pixel margin the cut-out starts at row 99, so both rows of the stave line are
        // inside it and the checks below look at erased ink, not at rows left out.
        ASSERT_TRUE(cut.allSidesWidened);
        // The cut-out has the leftmost pixel in the highest bit of a byte, the reverse of Page,
        // where pixel x is bit x % 8.
        auto bit = [&](int32_t x, int32_t y) {
            return (cut.rows[size_t(y - cut.row0) * cut.stride + (x - cut.column0) / 8] >>
                    (7 - (x - cut.column0) % 8)) &
                   1;
        };
        EXPECT_EQ(bit(120, 110), 1);  // the letter stays
        EXPECT_EQ(bit(120, 100), 0) << "the line is erased";
        EXPECT_EQ(bit(108, 100), 0);
    }
    {
        OcrCutOut cut;
        ASSERT_TRUE(OcrCutOutLine(page.bytes.data(), grey.data(), page.WordsMinus1(), 400 / 4 - 1, boxes, 0,
                                  1, &cut));
        // The grey cut-out is complemented: ink, 0 on the page, reads as 255 here and paper as 0.
        auto at = [&](int32_t x, int32_t y) {
            return cut.rows[size_t(y - cut.row0) * cut.stride + (x - cut.column0)];
        };
        EXPECT_EQ(at(120, 110), 255);  // the letter, complemented
        EXPECT_EQ(at(120, 100), 0);    // the line erased to paper, complemented
        // Paper along the border stays paper: it is never taken for ink.
        for (int32_t x = cut.column0; x < cut.column0 + cut.width; ++x) {
            EXPECT_EQ(at(x, cut.row0), 0) << x;
            EXPECT_EQ(at(x, cut.row0 + cut.height - 1), 0) << x;
        }
    }
}

// The rows are fixed at 10 to 40, which is where the walk test's line height of 30 and word top of
// 1010 come from.
IDRS::CMeaningEltTxt Word(int32_t left, int32_t right, const std::u16string& text, uint32_t attributes = 0) {
    IDRS::IDRS_RECT r;
    r.top = 10;
    r.left = left;
    r.bottom = 40;
    r.right = right;
    return IDRS::CMeaningEltTxt::Create(r, text, attributes);
}

// Each inner list becomes one zone. The zone without elements added at the end is in every page
// made here, so even PageOf({}) has a zone to walk.
IDRS::CPage PageOf(const std::vector<std::vector<IDRS::CMeaningElt>>& zones) {
    IDRS::CPage page = IDRS::CPage::Create();
    std::vector<IDRS::CZone> made;
    for (const auto& elements : zones) {
        IDRS::CZoneMeaning m = IDRS::CZoneMeaning::Create();
        for (const auto& e : elements)
            m.Append(e);
        made.push_back(IDRS::CZone::Create(m));
    }
    made.push_back(IDRS::CZone::Create(IDRS::CZoneMeaning()));  // an empty meaning is passed over
    page.SetZones(made.data(), uint32_t(made.size()));
    return page;
}

TEST_F(OcrTextPassTest, WalkMakesWordsAndLines) {
    const auto space = IDRS::CMeaningEltFmtNfo::Create(IDRS::kFormatSpace);
    const auto lineEnd = IDRS::CMeaningEltFmtNfo::Create(IDRS::kFormatLineEnd);
    // The leading line end has no words before it and makes no line. The second line and the last
    // have no line end of their own and are closed by the end of their zone, so the five words
    // fall into lines ending at 2, 4 and 5.
    const IDRS::CPage page =
        PageOf({{lineEnd, Word(0, 50, u"glo-ri-a"), space, Word(60, 80, u"in"), lineEnd,
                 Word(0, 200, u"abcdefghijklmnopqrst", IDRS::kAttributeItalic), Word(210, 230, u"a\u001fb")},
                {Word(5, 25, u"x")}});
    std::vector<OcrWordRecord> words(kMaxOcrWords);
    std::vector<OcrLineRecord> lines(kMaxOcrLines);
    OcrWalkState walk{words.data(), 0, lines.data(), 0, 0};
    ASSERT_TRUE(OcrWalkResult(page, 100, 1000, &walk));
    ASSERT_EQ(walk.wordCount, 5);
    ASSERT_EQ(walk.lineCount, 3);
    EXPECT_EQ(lines[0].endIndex, 2);
    EXPECT_EQ(lines[1].endIndex, 4);
    EXPECT_EQ(lines[2].endIndex, 5);
    EXPECT_EQ(lines[0].height, 30);
    // The walk adds the cut-out's place on the page, here 100 across and 1000 down, to the kit's
    // coordinates: 0 becomes 100 and 10 becomes 1010.
    EXPECT_EQ(words[0].left, 100);
    EXPECT_EQ(words[0].top, 1010);
    EXPECT_EQ(words[0].flags, kWordHoldsText);
    EXPECT_EQ(words[1].flags, kWordHoldsText | kWordSpaceBefore);
    // The word has 20 letters; those past 15 are cut off and do not start another word, or
    // wordCount would be 6.
    EXPECT_EQ(words[2].length, 15);
    EXPECT_EQ(words[2].textType, 18);
    EXPECT_EQ(words[2].flags, kWordHoldsText | kWordItalic);
    EXPECT_EQ(words[3].flags, kWordHoldsText | kWordHas31);
    EXPECT_EQ(words[4].flags, kWordHoldsText);  // a new zone: no space pending
}

// One word more than the array holds must end the walk with false and a count at the limit, not a
// write past the end. A page without words is no failure: it gives true and a count of 0.
TEST_F(OcrTextPassTest, WalkStopsAtSixThousandWords) {
    std::vector<IDRS::CMeaningElt> many;
    for (int i = 0; i < kMaxOcrWords + 1; ++i)
        many.push_back(Word(0, 10, u"w"));
    const IDRS::CPage page = PageOf({many});
    std::vector<OcrWordRecord> words(kMaxOcrWords);
    std::vector<OcrLineRecord> lines(kMaxOcrLines);
    OcrWalkState walk{words.data(), 0, lines.data(), 0, 0};
    EXPECT_FALSE(OcrWalkResult(page, 0, 0, &walk));
    EXPECT_EQ(walk.wordCount, kMaxOcrWords);
    const IDRS::CPage empty = PageOf({});
    OcrWalkState none{words.data(), 0, lines.data(), 0, 0};
    EXPECT_TRUE(OcrWalkResult(empty, 0, 0, &none));
    EXPECT_EQ(none.wordCount, 0);
}

TEST_F(OcrTextPassTest, ClusterValues) {
    struct Case {
        std::vector<int32_t> values;
        int32_t tolerance, least;
        std::vector<int32_t> clusters;
    };
    // A group counts only with at least the given number of values: 100, 101 and 130 give nothing
    // when three are asked for. When one is enough, 100 and 101 average 100.5, which is rounded up
    // to 101, and 130 stands alone.
    const Case kCases[] = {
        {{100, 101, 102, 130, 131, 129}, 2, 3, {101, 130}},
        {{100, 101, 130}, 2, 3, {}},
        {{100, 101, 130}, 2, 1, {101, 130}},
        {{10, 11}, 2, 1, {11}},  // 2 x 21 / 2 = 21, rounded up to 22 / 2
    };
    for (const Case& c : kCases) {
        // ClusterValues takes a writable pointer, so it works on a copy and the table stays
        // constant.
        std::vector<int32_t> v = c.values;
        int32_t out[2] = {};
        const int32_t n = ClusterValues(v.data(), int32_t(v.size()), c.tolerance, out, 2, c.least);
        EXPECT_EQ(std::vector<int32_t>(out, out + n), c.clusters);
    }
}

// Words of a line at the given x, each 40 wide, tops and bottoms given.
void AddWord(std::vector<OcrWordRecord>* words, int32_t left, int32_t top, int32_t bottom,
             const std::u16string& text, uint16_t flags = kWordHoldsText) {
    OcrWordRecord w;
    w.left = int16_t(left);
    w.right = int16_t(left + 40);
    w.top = int16_t(top);
    w.bottom = int16_t(bottom);
    // Text longer than a word record holds is cut here, so an overlong string in a test would be
    // shortened without notice.
    w.length = int16_t(std::min<size_t>(text.size(), kOcrWordUnits));
    std::copy(text.begin(), text.begin() + w.length, w.chars);
    w.flags = flags;
    w.textType = 16;
    words->push_back(w);
}

// Five of the six bottoms are at 240, and the one at 250, of the word with a g, does not move the
// base line. The tops fall into two groups of three, 200 for the words with a capital and 210 for
// the rest; the effective top is the upper one.
TEST_F(OcrTextPassTest, LineDataFindsBaseAndTopLines) {
    std::vector<OcrWordRecord> words;
    AddWord(&words, 100, 200, 240, u"Ab");
    AddWord(&words, 150, 210, 240, u"ac");
    AddWord(&words, 200, 200, 250, u"Ag");
    AddWord(&words, 250, 200, 240, u"Al");
    AddWord(&words, 300, 210, 240, u"ae");
    AddWord(&words, 350, 210, 240, u"ao");
    std::vector<OcrLineRecord> lines(1);
    lines[0].endIndex = 6;
    lines[0].height = 50;
    GetLineData(words.data(), lines.data(), 1);
    EXPECT_EQ(lines[0].baseLine, 240);
    EXPECT_EQ(lines[0].upperTopLine, 200);
    EXPECT_EQ(lines[0].lowerTopLine, 210);
    EXPECT_EQ(lines[0].effectiveBase, 240);
    EXPECT_EQ(lines[0].effectiveTop, 200);
    // 40 / 6 is 6; the record's own height of 50 would give 8.
    EXPECT_EQ(lines[0].tolerance, 40 / 6);
}

// The lines stand side by side at the same height below the stave, which ends at 480. Two of them
// are not taken for a row of lyrics, three are.
TEST_F(OcrTextPassTest, RowsUnderAStaveNeedThreeAlikeLines) {
    StaveRecord staves[1] = {StaveAt(100, 2000, 400)};
    for (int n : {2, 3}) {
        std::vector<OcrWordRecord> words;
        std::vector<OcrLineRecord> lines;
        for (int i = 0; i < n; ++i) {
            AddWord(&words, 200 + 300 * i, 500, 540, u"la");
            OcrLineRecord l;
            l.endIndex = int16_t(words.size());
            l.effectiveTop = 500;
            l.effectiveBase = 540;
            lines.push_back(l);
        }
        // A line of no height beside them never counts.
        AddWord(&words, 1500, 520, 520, u"x");
        OcrLineRecord flat;
        flat.endIndex = int16_t(words.size());
        flat.effectiveTop = 520;
        flat.effectiveBase = 520;
        lines.push_back(flat);
        MarkRowsUnderStaves(words.data(), lines.data(), int32_t(lines.size()), staves, 1);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(lines[size_t(i)].underStave, n == 3 ? 1 : 0) << n << " lines";
        // With the setting off nothing is marked. For n at 3 the first call has left a 1, so this
        // also shows that a second call clears old marks.
        ReadingSettings.readTextType[12] = 0;
        MarkRowsUnderStaves(words.data(), lines.data(), int32_t(lines.size()), staves, 1);
        EXPECT_EQ(lines[0].underStave, 0);
        // The settings are reset for a test, not for a round of the loop, so the next n needs this
        // put back.
        ReadingSettings.readTextType[12] = 1;
    }
}

// Bold covers 11 of the 12 characters and wins. Italic covers the 6 of legato, just half, and is
// not taken. The winning style is left on the first word alone, which is how StoreRecognisedTexts
// expects its switches.
TEST_F(OcrTextPassTest, StylesAreVotedByCharacters) {
    std::vector<OcrWordRecord> words;
    AddWord(&words, 100, 500, 540, u"dolce", kWordHoldsText | kWordBold);
    AddWord(&words, 150, 500, 540, u"e", kWordHoldsText);
    AddWord(&words, 200, 500, 540, u"legato", kWordHoldsText | kWordBold | kWordItalic);
    std::vector<OcrLineRecord> lines(1);
    lines[0].endIndex = 3;
    VoteLineStyles(words.data(), lines.data(), 1);
    EXPECT_EQ(words[0].flags & kWordStyleBits, kWordBold);
    EXPECT_EQ(words[2].flags & kWordStyleBits, 0);
    words[0].textType = 17;
    words[1].textType = 16;
    words[2].textType = 17;
    // Words are counted here, not characters: dolce and e tie over the first two words although
    // they have five letters and one.
    EXPECT_EQ(DominantStyleCode(words.data(), 0, 3), 17);
    EXPECT_EQ(DominantStyleCode(words.data(), 0, 2), 16);  // a tie: the lower code
    EXPECT_EQ(DominantStyleCode(words.data(), 0, 0), 0);
}

struct Stored {
    std::vector<TextItem> items = std::vector<TextItem>(kTextItemsAllocated);
    std::vector<TextLine> lines = std::vector<TextLine>(kTextLinesAllocated);
    int32_t itemCount = 0, lineCount = 0;
    // Lists the TextItems first and then the TextLines, so the order is that of the page only when
    // a test fills one of the two.
    std::vector<std::u16string> Texts() const {
        std::vector<std::u16string> t;
        for (int32_t i = 0; i < itemCount; ++i)
            t.emplace_back(items[size_t(i)].text);
        for (int32_t i = 0; i < lineCount; ++i)
            t.emplace_back(lines[size_t(i)].text);
        return t;
    }
};

// Words and lines are taken by value because both steps get them writable; the caller can pass the
// same records again. The counters in out are not reset, so a second call goes on where the first
// stopped.
void Store(std::vector<OcrWordRecord> words, std::vector<OcrLineRecord> lines, const StaveRecord* staves,
           int32_t staveCount, Stored* out) {
    GetLineData(words.data(), lines.data(), int32_t(lines.size()));
    ASSERT_TRUE(StoreRecognisedTexts(words.data(), lines.data(), int32_t(lines.size()), staves, &staveCount,
                                     out->items.data(), &out->itemCount, out->lines.data(), &out->lineCount));
}

// At 520 the line lies within 180 pixels of the stave's bottom at 480 and is split; at 2000 it is
// far below and stays whole. underStave is not set, since the split depends on StaveUnder alone.
TEST_F(OcrTextPassTest, LyricsUnderAStaveSplitIntoSyllables) {
    StaveRecord staves[1] = {StaveAt(100, 2000, 400)};
    for (int32_t top : {520, 2000}) {
        std::vector<OcrWordRecord> words;
        AddWord(&words, 200, top, top + 40, u"glo-ri-a");
        // The space flag is what parts the words: without it the last text would be ain.
        AddWord(&words, 260, top, top + 40, u"in", kWordHoldsText | kWordSpaceBefore);
        std::vector<OcrLineRecord> lines(1);
        lines[0].endIndex = 2;
        lines[0].height = 40;
        Stored out;
        Store(words, lines, staves, 1, &out);
        const auto texts = out.Texts();
        if (top == 520) {
            EXPECT_EQ(texts, (std::vector<std::u16string>{u"glo-", u"ri-", u"a", u"in"}));
        } else {
            EXPECT_EQ(texts, (std::vector<std::u16string>{u"glo-ri-a in"}));
            // 8 units, a space and 2 more make 11, within the limit of 12 for a TextItem.
            EXPECT_EQ(out.lineCount, 0);
        }
    }
}

TEST_F(OcrTextPassTest, LongTextsGoToTextLinesUntilTheyAreFull) {
    std::vector<OcrWordRecord> words;
    AddWord(&words, 200, 2000, 2040, u"Allegro molto");  // 13 units: a TextLine
    std::vector<OcrLineRecord> lines(1);
    lines[0].endIndex = 1;
    lines[0].height = 40;
    Stored out;
    Store(words, lines, nullptr, 0, &out);
    EXPECT_EQ(out.lineCount, 1);
    EXPECT_EQ(out.itemCount, 0);
    // With 256 TextLines stored, a long text is dropped and a short one still becomes a TextItem.
    out.lineCount = kMaxTextLines;
    std::vector<OcrWordRecord> two;
    AddWord(&two, 200, 2000, 2040, u"Allegro molto");
    AddWord(&two, 200, 2200, 2240, u"dolce");
    std::vector<OcrLineRecord> twoLines(2);
    twoLines[0].endIndex = 1;
    twoLines[0].height = 40;
    twoLines[1].endIndex = 2;
    twoLines[1].height = 40;
    Store(two, twoLines, nullptr, 0, &out);
    EXPECT_EQ(out.lineCount, kMaxTextLines);
    ASSERT_EQ(out.itemCount, 1);
    EXPECT_TRUE(std::u16string(out.items[0].text) == u"dolce");
    // A bold line starts with the code 13 in its first text only.
    std::vector<OcrWordRecord> bold;
    // Only the first word carries the bold bit, as a vote would leave it. With the bit on the
    // second word too, bold would be switched off again and the code 14 would end the first text.
    AddWord(&bold, 200, 520, 560, u"Ah", kWordHoldsText | kWordBold);
    AddWord(&bold, 260, 520, 560, u"oh", kWordHoldsText | kWordSpaceBefore);
    std::vector<OcrLineRecord> boldLine(1);
    boldLine[0].endIndex = 2;
    boldLine[0].height = 40;
    Stored styled;
    StaveRecord staves[1] = {StaveAt(100, 2000, 400)};
    Store(bold, boldLine, staves, 1, &styled);
    EXPECT_EQ(styled.Texts(), (std::vector<std::u16string>{u"\u000dAh", u"oh"}));
}

// The poll answers 0 to cancel and 1 to go on, as NeverCancel does.
int CancelNow(int) {
    return 0;
}

// The poll comes before a line is touched, so with a single line nothing is stored. The fixture's
// TearDown takes the cancelling hook out again.
TEST_F(OcrTextPassTest, CancelStopsStoringAtTheNextLine) {
    std::vector<OcrWordRecord> words;
    AddWord(&words, 200, 2000, 2040, u"dolce");
    std::vector<OcrLineRecord> lines(1);
    lines[0].endIndex = 1;
    lines[0].height = 40;
    GetLineData(words.data(), lines.data(), 1);
    Stored out;
    int32_t staveCount = 0;
    TextPassServices.pollUserCancel = CancelNow;
    EXPECT_FALSE(StoreRecognisedTexts(words.data(), lines.data(), 1, nullptr, &staveCount, out.items.data(),
                                      &out.itemCount, out.lines.data(), &out.lineCount));
    EXPECT_EQ(out.itemCount, 0);
}

TEST_F(OcrTextPassTest, ADamagedDataFileLeavesThePageWithoutText) {
    DataFolder folder({});
    std::ofstream(fs::path(folder.path()) / "eng.traineddata", std::ios::binary) << "truncated";
    // The scan only asks whether the file exists, so English counts as installed and the failure
    // comes later, when the engine loads the data. It must run after the folder is set up.
    ScanOcrLanguages();
    Page page(600, 200);
    SetPage(600, 200, 300);
    page.Fill(100, 80, 130, 120);
    const CharBoxRecord boxes[1] = {Box(100, 80, 130, 120)};
    std::vector<OcrLineRecord> found(1);
    found[0].endIndex = 1;
    Stored out;
    int32_t staveCount = 0;
    // The kit's report goes to standard output; capturing it proves that the pass got as far as
    // loading the language and did not stop earlier for another reason.
    testing::internal::CaptureStdout();
    OcrReadLines(page.bytes.data(), nullptr, page.WordsMinus1(), 0, nullptr, &staveCount, out.items.data(),
                 &out.itemCount, out.lines.data(), &out.lineCount, boxes, 1, found.data(), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Code 1002"), std::string::npos);
    EXPECT_EQ(out.itemCount + out.lineCount, 0);
}

TEST_F(OcrTextPassTest, SurvivesDamagedCutOuts) {
    // The table of installed languages outlives a test, and an earlier one may have filled it from
    // its own folder.
    ScanOcrLanguages();
    Page page(600, 200);
    SetPage(600, 200, 300);
    int32_t staveCount = 0;
    // Random boxes and lines over random ink: whatever the kit makes of it, the pass ends.
    std::mt19937 random(7);
    for (int round = 0; round < 2; ++round) {
        // Joining two random values with & leaves about a quarter of the pixels as ink.
        for (uint8_t& b : page.bytes)
            b = uint8_t(random() & random());
        std::vector<CharBoxRecord> junk;
        std::vector<OcrLineRecord> junkLines(5);
        for (int i = 0; i < 15; ++i) {
            // Boxes start at -20 to 619 across and -20 to 219 down on a page of 600 by 200, so
            // some reach over an edge or lie outside, and a width or height of 0 can occur.
            const int32_t x = int32_t(random() % 640) - 20, y = int32_t(random() % 240) - 20;
            junk.push_back(Box(x, y, x + int32_t(random() % 80), y + int32_t(random() % 40)));
        }
        // Each line takes three of the 15 boxes, with ends at 3, 6, 9, 12 and 15.
        for (int l = 0; l < 5; ++l)
            junkLines[size_t(l)].endIndex = int16_t(3 * (l + 1));
        Stored any;
        OcrReadLines(page.bytes.data(), nullptr, page.WordsMinus1(), 0, nullptr, &staveCount,
                     any.items.data(), &any.itemCount, any.lines.data(), &any.lineCount, junk.data(),
                     int32_t(junk.size()), junkLines.data(), int32_t(junkLines.size()));
        // What is read from such ink is left open; the test asks only that the pass returns and
        // keeps the item count within its limit.
        EXPECT_LE(any.itemCount, kMaxTextItems);
    }
}

}  // namespace
