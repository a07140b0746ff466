// Stave names read left of the staves and the stream slots that the staves of a page feed: the first
// page names the streams, later pages find them by name or fit their staves by line count, size and kind.
#include <cstring>

#include "assembly/pagetexts/stave_name_slots.h"
#include "assembly/pagetexts/tests/page_texts_test_support.h"
#include "score/staves/instrument_name_lists.h"
#include "score/streams/page_start_table.h"

namespace {

using pagetexts_test::Stave;
using pagetexts_test::Text;

// Each entry: name, short form, the fields' end byte 1 and one more byte; a 0 byte ends the list.
const char kNames[] =
    "Violin\0Vln.\0\x01X"
    "Piano\0Pno.\0\x01X"
    "Flute\0Fl.\0\x01X"
    "Guitar\0Gtr.\0\x01X";

class StaveNamesTest : public pagetexts_test::PageTextsTest {
protected:
    void SetUp() override {
        PageTextsTest::SetUp();
        std::memset(MainPageBuffer.staveNames, 0, sizeof MainPageBuffer.staveNames);
        MainPageBuffer.streamCount = 0;
        PageStartTable.pageCount = 0;
        PageStartTable.currentPage = 0;
        InstrumentNameList_Set(0, reinterpret_cast<const uint8_t*>(kNames), sizeof kNames);
        RecogScale.StaveHeightFloor[5] = 35;
        RecogScale.StaveHeightFloor[6] = 45;
    }
    void TearDown() override {
        InstrumentNameLists_Free();
        PageTextsTest::TearDown();
    }

    // Later pages of a score that already has pages.
    void LaterPage() {
        PageStartTable.pageCount = 1;
        PageStartTable.currentPage = 1;
    }
    void Interpret() {
        int32_t count = StaveCount();
        int32_t itemCount = static_cast<int32_t>(items.size());
        int32_t lineCount = static_cast<int32_t>(lines.size());
        ASSERT_TRUE(
            InterpretPageTexts(items.data(), &itemCount, lines.data(), &lineCount, staves.data(), &count));
    }
    std::vector<int> Streams() const {
        std::vector<int> out;
        for (const StaveRecord& s : staves) {
            out.push_back(s.indexInSystem);
        }
        return out;
    }
    std::u16string Name(int slot) const { return MainPageBuffer.staveNames[slot]; }
    // A name standing left of the stave whose top line is at top.
    TextItem NameAt(const std::u16string& text, int top) {
        return Text<TextItem>(text, 10, top, 90, top + 30);
    }

    std::vector<TextItem> items;
    std::vector<TextLine> lines;
};

TEST_F(StaveNamesTest, FirstPageNamesTheStreamsOfItsFullestSystem) {
    staves = {Stave(0, 1, 400), Stave(0, 2, 600), Stave(0, 3, 800)};
    items = {NameAt(u"Vio1in", 405), NameAt(u"\x0F"
                                            u"fIute",
                                            805)};
    Interpret();
    EXPECT_EQ(MainPageBuffer.streamCount, 4);
    EXPECT_EQ(Streams(), (std::vector<int>{1, 2, 3}));
    // One letter off the list name: the list's name in the letter case the page used.
    EXPECT_EQ(Name(1), u"Violin");
    EXPECT_EQ(Name(2), u"");
    EXPECT_EQ(Name(3), u"Flute");
    EXPECT_EQ(items[0].kind, kTextKindConsumed);
    EXPECT_EQ(MainPageBuffer.staveLineCounts[1], 5);
    // A later page with two staves leaves the count at 4.
    LaterPage();
    staves = {Stave(0, 1, 400), Stave(0, 2, 600)};
    items.clear();
    Interpret();
    EXPECT_EQ(MainPageBuffer.streamCount, 4);
    EXPECT_EQ(Streams(), (std::vector<int>{1, 2}));
}

TEST_F(StaveNamesTest, NameBetweenTwoStavesNamesBoth) {
    staves = {Stave(0, 1, 400), Stave(0, 2, 600)};
    items = {Text<TextItem>(u"PIANO", 10, 480, 90, 520)};
    Interpret();
    EXPECT_EQ(Name(1), u"PIANO");
    EXPECT_EQ(Name(2), u"PIANO");
}

// Words sung under a stave stand between it and the next stave of the system, over the music, not left of
// the staves: they name neither and stay words, in the first system and in the later ones, whose staves
// keep their places.
TEST_F(StaveNamesTest, WordsBetweenTwoStavesNameNeither) {
    staves = {Stave(0, 1, 400), Stave(0, 2, 600), Stave(1, 1, 1000), Stave(1, 2, 1200)};
    items = {Text<TextItem>(u"let us now rejoice", 300, 480, 900, 520),
             Text<TextItem>(u"with heart and voice", 300, 1080, 900, 1120)};
    Interpret();
    EXPECT_EQ(Name(1), u"");
    EXPECT_EQ(Name(2), u"");
    EXPECT_EQ(items[0].kind, kTextKindNone);
    EXPECT_EQ(items[1].kind, kTextKindNone);
    EXPECT_EQ(MainPageBuffer.streamCount, 3);
    EXPECT_EQ(Streams(), (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(StaveNamesTest, LaterPageFindsAStreamByNameAndGoesOnAfterIt) {
    staves = {Stave(0, 1, 400), Stave(0, 2, 600), Stave(0, 3, 800), Stave(0, 4, 1000)};
    items = {NameAt(u"Flute", 805)};
    Interpret();
    ASSERT_EQ(Name(3), u"Flute");
    ASSERT_EQ(MainPageBuffer.streamCount, 5);
    LaterPage();
    staves = {Stave(0, 1, 400), Stave(0, 2, 600)};
    items = {NameAt(u"Flute", 405)};
    Interpret();
    EXPECT_EQ(Streams(), (std::vector<int>{3, 4}));
}

TEST_F(StaveNamesTest, StreamsRunningOutMoveEarlierStavesDown) {
    staves = {Stave(0, 1, 400), Stave(0, 2, 600)};
    items = {NameAt(u"Flute", 605)};
    Interpret();
    ASSERT_EQ(MainPageBuffer.streamCount, 3);
    LaterPage();
    // The first stave names the last stream: the second must still get one of its own, below the count.
    items = {NameAt(u"Flute", 405)};
    Interpret();
    EXPECT_EQ(Streams(), (std::vector<int>{1, 2}));
}

TEST_F(StaveNamesTest, UnnamedStavesFitByTablatureLineCountAndSize) {
    StaveRecord tab = Stave(0, 3, 800);
    tab.kind = kStaveTablature;
    tab.lines = 6;
    tab.bottomY = 850;
    staves = {Stave(0, 1, 400), Stave(0, 2, 600), tab};
    Interpret();
    EXPECT_EQ(MainPageBuffer.tablatureFlags[3], 1);
    EXPECT_EQ(MainPageBuffer.staveLineCounts[3], 6);
    LaterPage();
    staves = {Stave(0, 1, 400), tab};
    Interpret();
    EXPECT_EQ(Streams(), (std::vector<int>{1, 3}));
    // A small stave does not fit a normal-size stream.
    StaveRecord small = Stave(0, 1, 400);
    small.bottomY = 430;
    staves = {small, Stave(0, 2, 600), Stave(0, 3, 800)};
    PageStartTable.pageCount = 0;
    PageStartTable.currentPage = 0;
    MainPageBuffer.streamCount = 0;
    Interpret();
    EXPECT_EQ(ScoreStaveSmallFlags[1], 1);
    LaterPage();
    staves = {Stave(0, 1, 400)};
    Interpret();
    EXPECT_EQ(Streams(), (std::vector<int>{2}));
}

TEST_F(StaveNamesTest, SlotAddedPastTheFullestSystemTakesThePropertiesOfItsStave) {
    staves = {Stave(0, 1, 400), Stave(0, 2, 600)};
    items = {NameAt(u"Guitar", 605)};
    Interpret();
    ASSERT_EQ(MainPageBuffer.streamCount, 3);
    LaterPage();
    // "Guitar" between the two staves: stream 2 and a new stream 3, fed by the tablature stave.
    StaveRecord tab = Stave(0, 2, 600);
    tab.kind = kStaveTablature;
    tab.lines = 6;
    tab.bottomY = 650;
    staves = {Stave(0, 1, 400), tab};
    items = {Text<TextItem>(u"Guitar", 10, 445, 90, 595)};
    Interpret();
    EXPECT_EQ(MainPageBuffer.streamCount, 4);
    EXPECT_EQ(Name(3), u"Guitar");
    EXPECT_EQ(Streams(), (std::vector<int>{2, 3}));
    EXPECT_EQ(MainPageBuffer.staveLineCounts[3], 6);
    EXPECT_EQ(MainPageBuffer.tablatureFlags[3], 1);
}

TEST_F(StaveNamesTest, LongNamesAreCutAndMarkersAreNeverOffered) {
    staves = {Stave(0, 1, 400), Stave(0, 2, 600)};
    std::u16string longName(200, u'x');
    lines = {Text<TextLine>(longName, 10, 405, 90, 435)};
    items = {
        NameAt(u"\xFFFF"
               u"CODA",
               605)};
    Interpret();
    EXPECT_EQ(Name(1), std::u16string(kStaveNameMaxUnits, u'x'));
    EXPECT_EQ(Name(2), u"");
    EXPECT_EQ(items[0].kind, 0);
    ReadingSettings.readTextType[kSwitchStaveNames] = 0;
    std::memset(MainPageBuffer.staveNames, 0, sizeof MainPageBuffer.staveNames);
    lines[0].kind = 0;
    Interpret();
    EXPECT_EQ(Name(1), u"");
    EXPECT_EQ(lines[0].kind, 0);
}

TEST_F(StaveNamesTest, ANewScoreTakesNothingFromTheLastOne) {
    StaveRecord tab = Stave(0, 2, 600);
    tab.kind = kStaveTablature;
    tab.lines = 6;
    tab.bottomY = 650;
    staves = {Stave(0, 1, 400), tab, Stave(0, 3, 800)};
    items = {NameAt(u"Violoncello", 405)};
    Interpret();
    ASSERT_EQ(Name(1), u"Violoncello");
    ASSERT_EQ(MainPageBuffer.tablatureFlags[2], 1);
    // The next score's first page: two plain staves, the first named "Flute".
    staves = {Stave(0, 1, 400), Stave(0, 2, 600)};
    items = {NameAt(u"Flute", 405)};
    Interpret();
    EXPECT_EQ(MainPageBuffer.streamCount, 3);
    EXPECT_EQ(Name(0), u"Page texts");
    EXPECT_EQ(Name(1), u"Flute");
    EXPECT_EQ(MainPageBuffer.tablatureFlags[2], 0);
    EXPECT_EQ(MainPageBuffer.staveLineCounts[2], 5);
}

TEST(StaveNameLetters, NextLettersCompareAcrossCaseAndSkipOtherUnits) {
    const char16_t read[] = u"a-B c";
    int32_t position = 1;
    EXPECT_EQ(NextLetter(read, 5, &position), u'B');
    EXPECT_EQ(position, 2);
    position = 4;
    EXPECT_EQ(NextLetter(read, 4, &position), 10);
    int32_t a = 0;
    int32_t b = 0;
    EXPECT_EQ(CompareNextLetters(u"..x", 3, &a, u"X", 1, &b), 0);
    EXPECT_EQ(a, 2);
    a = b = 0;
    EXPECT_EQ(CompareNextLetters(u"y", 1, &a, u"X", 1, &b), 2);
}

}  // namespace
