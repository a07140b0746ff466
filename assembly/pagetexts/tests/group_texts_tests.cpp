// The group's text pass: the order texts meet the readers, joining the words of one page text, subtitles,
// texts of implausible size, clashes between texts and the music, and one page number a page.
#include <cstdlib>
#include <random>

#include "assembly/pagetexts/group_texts.h"
#include "assembly/pagetexts/stave_name_slots.h"
#include "assembly/pagetexts/tests/page_texts_test_support.h"

namespace {

using pagetexts_test::PageTextsTest;
using pagetexts_test::Text;

class GroupTextsTest : public PageTextsTest {
protected:
    // Interprets the group of the first system (the page's last group unless `later` systems follow).
    void Interpret(int32_t first = 0) {
        int32_t itemCount = static_cast<int32_t>(items.size());
        int32_t lineCount = static_cast<int32_t>(lines.size());
        int32_t arcs = 0;
        int32_t lineRecords = 0;
        ASSERT_TRUE(InterpretGroupTexts(items.data(), &itemCount, lines.data(), &lineCount, staves.data(),
                                        StaveCount(), notes.get(), &noteCount, first, symbols.get(),
                                        &symbolCount, nullptr, &arcs, nullptr, &lineRecords));
        ASSERT_EQ(itemCount, static_cast<int32_t>(items.size()));
        ASSERT_EQ(lineCount, static_cast<int32_t>(lines.size()));
    }
    void OneSystem() { staves.resize(2); }
    std::u16string TextAt(size_t i) const { return items[i].text; }

    std::vector<TextItem> items;
    std::vector<TextLine> lines;
};

TEST_F(GroupTextsTest, FlowMarkerMeetsOnlyTheRepeatReader) {
    OneSystem();
    // Far above the music, where any other text would be a title.
    items = {Text<TextItem>(u"\xFFFF"
                            u"CODA",
                            100, 20, 400, 150, 0, kTextFromEngine),
             Text<TextItem>(u"Sonata", 1000, 20, 1400, 150)};
    Interpret();
    EXPECT_EQ(items[0].kind, 0);
    EXPECT_EQ(items[1].kind, kTextKindTitle);
}

TEST_F(GroupTextsTest, PageTextsOfTheLastGroup) {
    OneSystem();
    lines = {Text<TextLine>(u"(C) 2001 Someone", 300, 800, 1200, 840),
             Text<TextLine>(u"Printed in nowhere", 300, 900, 1200, 940)};
    // A short title such as "Sonata" would read as the page number 50 ("S0nata").
    items = {Text<TextItem>(u"Sonata in D", 800, 100, 1600, 200),
             Text<TextItem>(u"12", 2400, 3300, 2440, 3340),
             Text<TextItem>(u"J. Brahms", 1900, 300, 2400, 340)};
    Interpret();
    EXPECT_EQ(items[0].kind, kTextKindTitle);
    EXPECT_EQ(lines[0].kind, kTextKindCopyright);
    EXPECT_EQ(std::u16string(lines[0].text), u"\u00A9 2001 Someone");
    // Everything under the copyright belongs to it, the page number too.
    EXPECT_EQ(lines[1].kind, kTextKindCopyright);
    EXPECT_EQ(items[1].kind, kTextKindCopyright);
    EXPECT_EQ(items[2].kind, kTextKindComposer);
}

// Under the last stave, a word on a row of syllables that is no syllable itself, or a sign read as
// letters between the stave and the syllables, is no page foot text: the syllables keep their notes. A
// text under the syllables still is the page foot, and takes the foot line read as one long syllable.
TEST_F(GroupTextsTest, WordsAmongTheLastSyllablesAreNoPageFoot) {
    OneSystem();
    Note(505, 530, 1);
    Note(705, 730, 1);
    items = {Text<TextItem>(u"la", 500, 665, 540, 695), Text<TextItem>(u"lo", 700, 665, 740, 695),
             Text<TextItem>(u"Hmm", 1100, 665, 1160, 695), Text<TextItem>(u"YY", 900, 645, 950, 660),
             Text<TextItem>(u"Printed here", 800, 900, 1200, 940)};
    lines = {Text<TextLine>(u"Edition of the house", 300, 960, 1200, 1000)};
    Interpret();
    EXPECT_EQ(items[0].kind, kTextKindLyric);
    EXPECT_EQ(items[1].kind, kTextKindLyric);
    EXPECT_EQ(items[2].kind, kTextKindNote);
    EXPECT_NE(items[3].kind, kTextKindPageFoot);
    EXPECT_EQ(items[4].kind, kTextKindPageFoot);
    EXPECT_EQ(lines[0].kind, kTextKindPageFoot);
}

TEST_F(GroupTextsTest, PageTextsWaitForTheLastGroup) {
    items = {Text<TextItem>(u"Sonata in D", 800, 100, 1600, 200),
             Text<TextItem>(u"J. Brahms", 1900, 300, 2400, 340)};
    Interpret(0);
    EXPECT_EQ(items[0].kind, kTextKindHeldBack);
    EXPECT_EQ(items[1].kind, 0);
    Interpret(2);
    EXPECT_EQ(items[0].kind, kTextKindTitle);
    EXPECT_EQ(items[1].kind, kTextKindComposer);
}

TEST_F(GroupTextsTest, WordsOfOnePageTextAreJoined) {
    OneSystem();
    items = {
        Text<TextItem>(u"Words", 200, 300, 300, 340, kTextKindLyricist),
        Text<TextItem>(u"Goethe", 320, 302, 420, 338, kTextKindLyricist),  // gap 20 < height 40
        Text<TextItem>(u"\x0F"
                       u"Hans",
                       1500, 300, 1600, 340, kTextKindComposer),
        Text<TextItem>(u"Sachs", 1620, 300, 1720, 340, kTextKindComposer),  // slant differs: still joined
        Text<TextItem>(u"\x0F"
                       u"Op.",
                       1800, 400 - 100, 1850, 340, kTextKindComposer),
        Text<TextItem>(u"seven.", 2000, 300, 2100, 340, kTextKindLyricist),
        Text<TextItem>(u"nine..", 2120, 300, 2200, 340, kTextKindLyricist),  // 6 + 6 + 1 fits 14
        Text<TextItem>(u"seven77", 200, 200, 300, 240, kTextKindLyricist),
        Text<TextItem>(u"seven88", 320, 200, 420, 240, kTextKindLyricist),  // 7 + 7 + 1 does not
    };
    Interpret();
    EXPECT_EQ(TextAt(0), u"Words Goethe");
    EXPECT_EQ(items[0].right, 420);
    EXPECT_EQ(items[0].top, 300);
    EXPECT_EQ(items[1].kind, kTextKindConsumed);
    EXPECT_EQ(TextAt(2), u"\x0FHans Sachs");
    EXPECT_EQ(items[3].kind, kTextKindConsumed);
    EXPECT_EQ(TextAt(5), u"seven. nine..");
    EXPECT_EQ(items[7].kind, kTextKindLyricist);
    EXPECT_EQ(items[8].kind, kTextKindLyricist);
}

TEST_F(GroupTextsTest, NoteTextsJoinOnlyTextsOfTheSameSlant) {
    OneSystem();
    items = {
        Text<TextItem>(u"\x0D"
                       u"Hans",
                       1500, 300, 1600, 340, kTextKindComposer),
        Text<TextItem>(u"Sachs", 1620, 300, 1720, 340, kTextKindNote),  // bold alone is no slant
        Text<TextItem>(u"\x0F"
                       u"Jo",
                       200, 300, 260, 340, kTextKindComposer),
        Text<TextItem>(u"Po", 270, 300, 330, 340, kTextKindNote),
    };
    Interpret();
    EXPECT_EQ(TextAt(0), u"\x0DHans Sachs");
    EXPECT_EQ(items[2].kind, kTextKindComposer);
    EXPECT_EQ(TextAt(2), u"\x0FJo");
}

TEST_F(GroupTextsTest, SubtitlesAndSizes) {
    OneSystem();
    const struct {
        int otherHeight;
        uint8_t kind;
    } cases[] = {{79, kTextKindSubtitle}, {80, kTextKindTitle}};
    for (const auto& c : cases) {
        items = {Text<TextItem>(u"Sonata", 800, 0, 1600, 100, kTextKindTitle),
                 Text<TextItem>(u"in D", 800, 150, 1600, 150 + c.otherHeight, kTextKindTitle)};
        Interpret();
        EXPECT_EQ(items[0].kind, kTextKindTitle);
        EXPECT_EQ(items[1].kind, c.kind) << c.otherHeight;
    }
    items = {Text<TextItem>(u"Brahms", 1800, 0, 2300, 101, kTextKindComposer),
             Text<TextItem>(u"Brahms", 1800, 150, 2300, 250, kTextKindComposer),
             Text<TextItem>(u"ab", 1000, 300, 1007, 307, kTextKindNote),
             Text<TextItem>(u"ab", 1100, 300, 1108, 307, kTextKindNote),
             Text<TextItem>(u"ab", 1200, 300, 1200, 200, kTextKindNote)};
    Interpret();
    EXPECT_EQ(items[0].kind, kTextKindConsumed);
    EXPECT_EQ(items[1].kind, kTextKindComposer);
    EXPECT_EQ(items[2].kind, kTextKindConsumed);
    EXPECT_EQ(items[3].kind, kTextKindNote);
    EXPECT_EQ(items[4].kind, kTextKindConsumed);  // its top is not above its bottom
    // Before the last group the tall composer stays.
    staves.push_back(pagetexts_test::Stave(1, 1, 1000));
    items = {Text<TextItem>(u"Brahms", 1800, 0, 2300, 101, kTextKindComposer)};
    Interpret();
    EXPECT_EQ(items[0].kind, kTextKindComposer);
}

TEST_F(GroupTextsTest, WordsOverNotesDropTheTextOrTheNote) {
    OneSystem();
    const struct {
        std::u16string text;
        int value, confidence;
        uint8_t small;
        bool textDropped, noteRemoved;
    } cases[] = {
        {u"abc", 5, 100, 0, true, false},  // a certain crotchet
        {u"abc", 5, 50, 0, true, false},   // a normal-size crotchet
        {u"abc", 6, 50, 0, false, true},   // a minim was letters
        {u"st", 5, 50, 1, false, true},    // two consonants over a grace note
        {u"st", 5, 50, 0, true, false},
        // One sign is the note read as a letter: a semibreve as "o", a grace note as "i" or "x".
        {u"o", 7, 98, 0, true, false},
        {u"i", 3, 99, 1, true, false},
        {u"x", 3, 50, 1, true, false},
        // Below 300 dots per inch a semibreve with its ledger line reads as two or three signs; four are
        // letters, and two signs over a minim still unmake it.
        {u"oo", 7, 98, 0, true, false},
        {u"ca)", 7, 99, 0, true, false},
        {u"oooo", 7, 98, 0, false, true},
        {u"oo", 6, 98, 0, false, true},
        {u"oo", 7, 98, 1, false, true},  // a grace note's
    };
    for (const auto& c : cases) {
        noteCount = 0;
        NoteRecord& n = Note(505, 517, 0);
        n.top = 410;
        n.value = c.value;
        n.confidence = static_cast<int16_t>(c.confidence);
        n.small = c.small;
        items = {Text<TextItem>(c.text, 500, 405, 530, 425, kTextKindNote)};
        Interpret();
        EXPECT_EQ(items[0].kind == kTextKindConsumed, c.textDropped)
            << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(noteCount == 0, c.noteRemoved) << std::string(c.text.begin(), c.text.end()) << c.value;
    }
}

// A minim hanging below a stave with its stem down, as a lower voice writes it, is a traced shape of the
// gap between two staves that the text pass reads as a word ("id", "ba:"), and so are two minims side by
// side on the top line, stems up ("aa"). A head the engine found on a ledger line or on the stave's own
// lines is no letter: the word goes. In the spaces next to the stave, or found by the stages, the head may
// still be a letter of the word, unless its stem runs well into the stave.
TEST_F(GroupTextsTest, AnEngineHeadOnALedgerLineIsNoLetter) {
    OneSystem();
    constexpr int16_t kNone = 0;  // no stem
    const struct {
        int16_t position, support;
        uint8_t small;
        int16_t stem;  // its length in spaces, up (positive) or down
        bool noteKept;
    } cases[] = {
        {9, kCertain, 0, kNone, true},    // under the first ledger line below
        {6, kCertain, 0, kNone, true},    // further below
        {23, kCertain, 0, kNone, true},   // over the first ledger line above
        {20, kCertain, 0, kNone, true},   // on the top line
        {12, kCertain, 0, kNone, true},   // on the bottom line
        {20, 0, 0, kNone, false},         // the stages' own head on the top line
        {8, kCertain, 1, kNone, true},    // a grace note's
        {11, kCertain, 0, kNone, false},  // in the space below the stave
        {21, kCertain, 0, kNone, false},  // in the space above it
        {9, 0, 0, kNone, false},          // the stages' own head
        // A stem three spaces long toward the stave, or two away from it, is no letter's stroke: a minim
        // under the stave, its stem up into it, read with the word under it; a minim of the upper voice over
        // the stave, its stem shortened, read as "d".
        {11, kCertain, 0, 3, true},    // under the stave, its stem up into it
        {11, kCertain, 0, 2, false},   // a stroke no longer than a letter's
        {11, kCertain, 0, -2, true},   // its stem down, away from the stave
        {11, kCertain, 0, -1, false},  // a letter's descender
        {21, kCertain, 0, -3, true},   // over the stave, its stem down into it
        {21, kCertain, 0, 2, true},    // its stem up, away from it, as short as an upper voice's
        {21, kCertain, 0, 1, false},   // a letter's ascender
        {11, 0, 0, 3, false},          // the stages' own head
    };
    for (const auto& c : cases) {
        noteCount = 0;
        NoteRecord& n = Note(505, 517, 0);
        n.top = 410;
        n.value = 6;
        n.confidence = 99;
        n.position = c.position;
        n.support = c.support;
        n.small = c.small;
        n.stemDown = c.stem < 0 ? 1 : 0;
        n.stemRight = c.stem > 0 ? 1 : 0;
        n.stemLength[c.stem < 0 ? kStemDownLeft : kStemUpRight] = static_cast<int16_t>(std::abs(c.stem));
        items = {Text<TextItem>(u"id", 500, 405, 530, 425, kTextKindLyric)};
        Interpret();
        EXPECT_EQ(noteCount == 1, c.noteKept) << c.position << " " << c.support << " " << c.stem;
        EXPECT_EQ(items[0].kind == kTextKindConsumed, c.noteKept)
            << c.position << " " << c.support << " " << c.stem;
    }
}

TEST_F(GroupTextsTest, OneLetterOnAStemIsPartOfTheNote) {
    OneSystem();
    NoteRecord& n = Note(505, 517, 0);
    n.top = 430;
    n.stemRight = 1;
    n.stemShape[kStemUpRight] = 4 * ScaleUnit();  // the stem stands at the head's right edge
    n.stemLength[kStemUpRight] = 3;
    items = {Text<TextItem>(u"x", 512, 405, 522, 415, kTextKindNote)};
    Interpret();
    EXPECT_EQ(items[0].kind, kTextKindConsumed);
    items = {Text<TextItem>(u"xy", 512, 405, 530, 415, kTextKindNote)};
    Interpret();
    EXPECT_EQ(items[0].kind, kTextKindNote);
    EXPECT_EQ(noteCount, 1);
}

// A strong accent is read both as its mark and as the chord symbol "A": the one letter over a sure mark
// gives way, an unsure mark goes, and a chord symbol over no mark stays.
TEST_F(GroupTextsTest, OneLetterChordSymbolOverASureMarkGivesWay) {
    OneSystem();
    const struct {
        int16_t doubt;
        bool overMark, textDropped, markKept;
    } cases[] = {
        {-4, true, true, true},
        {3, true, false, false},
        {-4, false, false, true},
    };
    for (const auto& c : cases) {
        noteCount = 0;
        NoteRecord& n = Note(505, 517, 0);
        n.top = 430;
        n.markCount = 1;
        n.marks[0] = NoteMark();
        n.marks[0].code = 153;
        n.marks[0].doubt = c.doubt;
        n.marks[0].left = 502;
        n.marks[0].right = 522;
        n.marks[0].top = 380;
        n.marks[0].bottom = 402;
        const int x = c.overMark ? 500 : 700;
        items = {Text<TextItem>(u"A", x, 380, x + 22, 402, kTextKindChord)};
        Interpret();
        EXPECT_EQ(items[0].kind == kTextKindConsumed, c.textDropped) << c.doubt << " " << c.overMark;
        ASSERT_EQ(noteCount, 1);
        EXPECT_EQ(notes[0].markCount == 1, c.markKept) << c.doubt << " " << c.overMark;
    }
}

// A mark's word read from a speck in the stave (a pedal or ornament word, protected: its text already went
// to its note) unmakes the symbol it meets, a rest read from its ink; a bar line it meets stays, as a bar
// line lost would run two bars together.
TEST_F(GroupTextsTest, AMarksWordInTheStaveLeavesABarLineItMeets) {
    OneSystem();
    const struct {
        uint16_t kind;
        bool kept;
    } cases[] = {{48, true}, {54, true}, {66, false}};
    for (const auto& c : cases) {
        symbolCount = 0;
        Symbol(c.kind, 496, 502, 0);
        items = {Text<TextItem>(u"", 502, 418, 512, 424, kTextKindPedalFirst + 2)};
        Interpret();
        EXPECT_EQ(symbolCount == 1, c.kept) << c.kind;
        EXPECT_EQ(items[0].kind, kTextKindPedalFirst + 2) << c.kind;
    }
}

TEST_F(GroupTextsTest, OnePageNumberStaysAtTheLastGroup) {
    OneSystem();
    items = {Text<TextItem>(u"3", 40, 3300, 60, 3340, kTextKindPageNumber),
             Text<TextItem>(u"3", 2400, 3300, 2455, 3340, kTextKindPageNumber),
             Text<TextItem>(u"3", 25, 100, 45, 140, kTextKindPageNumber)};
    items[0].style = 40;
    items[1].style = 25;
    items[2].style = 25;
    Interpret();
    EXPECT_EQ(items[0].kind, kTextKindConsumed);
    EXPECT_EQ(items[1].kind, kTextKindPageNumber);
    EXPECT_EQ(items[2].kind, kTextKindConsumed);
}

// Damaged and random texts: control units, markers, texts that fill their records without a terminator,
// boxes anywhere. Nothing may be written past a record, and the counts stay.
TEST_F(GroupTextsTest, RandomTextsStayWithinTheirRecords) {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> unit(0, 9);
    const char16_t kUnits[] = {0x0F, 0x11, 0xFFFF, 0xFFFE, u'a', u'-', u'0', u' ', u'C', 0x85};
    std::uniform_int_distribution<int> coordinate(-200, 3600);
    for (int round = 0; round < 40; ++round) {
        items.assign(40, TextItem{});
        lines.assign(12, TextLine{});
        auto fill = [&](auto& r, int capacity) {
            const int length = std::uniform_int_distribution<int>(0, capacity)(random);
            for (int i = 0; i < length; ++i) {
                r.text[i] = kUnits[unit(random)];
            }
            r.left = static_cast<int16_t>(coordinate(random));
            r.right = static_cast<int16_t>(r.left + coordinate(random) / 8);
            r.top = static_cast<int16_t>(coordinate(random));
            r.bottom = static_cast<int16_t>(r.top + coordinate(random) / 20);
            r.baseline = r.bottom;
            r.kind = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 3)(random) == 0 ? 100 : 0);
            r.flags = static_cast<uint8_t>(unit(random) < 2 ? 1 : 0);
            r.classByte = static_cast<uint8_t>(unit(random) < 2 ? 13 : 0);
        };
        for (TextItem& t : items) {
            fill(t, kTextItemUnits);
        }
        for (TextLine& t : lines) {
            fill(t, kTextLineUnits);
        }
        noteCount = symbolCount = 0;
        for (int i = 0; i < 30; ++i) {
            NoteRecord& n = Note(coordinate(random) % 2400, 0, static_cast<int16_t>(unit(random) % 3));
            n.right = static_cast<int16_t>(n.left + 12);
            n.top = static_cast<int16_t>(coordinate(random));
            n.markCount = static_cast<int16_t>(unit(random));
            Symbol(static_cast<uint16_t>(48 + unit(random) * 3), n.left, n.right, n.staveInGroup);
        }
        int32_t itemCount = static_cast<int32_t>(items.size());
        int32_t lineCount = static_cast<int32_t>(lines.size());
        int32_t staveCount = StaveCount();
        InterpretPageTexts(items.data(), &itemCount, lines.data(), &lineCount, staves.data(), &staveCount);
        Interpret(round % 2 == 0 ? 0 : 2);
        for (const TextItem& t : items) {
            EXPECT_LT(std::char_traits<char16_t>::length(t.text), size_t{kTextItemUnits});
        }
        for (const TextLine& t : lines) {
            EXPECT_LT(std::char_traits<char16_t>::length(t.text), size_t{kTextLineUnits});
        }
        for (int32_t i = 0; i < noteCount; ++i) {
            EXPECT_LE(notes[i].markCount, kMaxMarks);
        }
    }
}

}  // namespace
