// Rests moved off notes and earlier rests, multi-bar rest counts read from number texts, symbol boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assembly/rest_checks.h"
#include "assembly/stave_group_lookups.h"

namespace {

// Five lines over 40 pixels give four spaces of 10, in agreement with the measured spacing. The
// right end is as high as the left, so the stave is level.
StaveRecord Stave(int16_t index, int16_t top) {
    StaveRecord s{};
    s.leftX = 100;
    s.rightX = 2000;
    s.topY = top;
    s.bottomY = static_cast<int16_t>(top + 40);
    s.rightY = top;
    s.lines = 5;
    s.indexInSystem = index;
    s.measuredSpacing = 10;
    s.linkA = s.linkB = -1;
    return s;
}

class RestChecksTest : public ::testing::Test {
protected:
    // The scale settings are global, and some tests switch on a pass that would change how later
    // ones behave.
    void TearDown() override { RecogScale = RecognitionScaleSettings{}; }

    std::vector<StaveRecord> staves{Stave(1, 300), Stave(2, 500)};
    // Allocated at full capacity and never moved, so references returned by Rest and Note stay
    // valid while more records are added.
    std::unique_ptr<SymbolRecord[]> symbols = std::make_unique<SymbolRecord[]>(kMaxSymbols);
    int32_t symbolCount = 0;
    std::unique_ptr<NoteRecord[]> notes = std::make_unique<NoteRecord[]>(kMaxNotes);
    int32_t noteCount = 0;

    // Starts in voice 2, so a test can tell a voice that was reset to 0 from one left alone. The
    // record is cleared first, because tests set the count back and use the same entries again.
    SymbolRecord& Rest(int16_t left, int16_t right, int16_t stave = 0) {
        SymbolRecord& s = symbols[symbolCount++];
        s = SymbolRecord{};
        s.kind = 69;
        s.left = left;
        s.right = right;
        s.staveInGroup = stave;
        s.voice = 2;
        s.topCode = 6;
        s.bottomCode = 10;
        s.staveSpace = 10;
        return s;
    }
    // The head is neither small nor doubtful unless a test says so, which makes it one that rests
    // have to avoid.
    NoteRecord& Note(int16_t left, int16_t right, int16_t stave = 0) {
        NoteRecord& n = notes[noteCount++];
        n = NoteRecord{};
        n.left = left;
        n.right = right;
        n.staveInGroup = stave;
        n.value = 5;
        n.top = 315;
        return n;
    }
    void Check() {
        // Passes both staves as one group that starts at stave 0, so staves 0 and 1 are in the
        // group.
        CheckRestsAgainstNotes(staves.data(), static_cast<int32_t>(staves.size()), 0, symbols.get(),
                               &symbolCount, notes.get(), &noteCount);
    }
};

TEST_F(RestChecksTest, RestOnAHeadMovesBehindIt) {
    SymbolRecord& onHead = Rest(500, 512);
    SymbolRecord& clear = Rest(800, 812);
    clear.restFlag = 1;  // an earlier flag is cleared
    Note(495, 507);
    Check();
    // One pixel behind the head's left edge: 495 + 1 = 496. The right edge moves along, keeping
    // the width of 12.
    EXPECT_EQ(onHead.left, 496);
    EXPECT_EQ(onHead.right, 508);
    EXPECT_EQ(onHead.restFlag, 1);
    // A moved rest also loses its voice, while the untouched one below keeps voice 2.
    EXPECT_EQ(onHead.voice, 0);
    EXPECT_EQ(clear.left, 800);
    EXPECT_EQ(clear.restFlag, 0);
    EXPECT_EQ(clear.voice, 2);
}

TEST_F(RestChecksTest, WhatNeverMovesARest) {
    SymbolRecord& rest = Rest(500, 512);
    // All three heads lie where the head of the previous test pushed the rest away. Here a doubt
    // of 6, the other stave and a stave outside the group each make them irrelevant.
    Note(495, 507).doubt = 6;
    Note(495, 507, 1);
    Note(495, 507, 5).doubt = 0;  // stave not in the group: passed by
    Check();
    EXPECT_EQ(rest.left, 500);
    EXPECT_EQ(rest.restFlag, 0);
}

TEST_F(RestChecksTest, RestsAtOnePlace) {
    SymbolRecord& first = Rest(500, 512);
    SymbolRecord& second = Rest(500, 512);
    Check();
    EXPECT_EQ(first.left, 500);
    // The earlier rest keeps its place, and the later one goes one pixel behind its left edge.
    EXPECT_EQ(second.left, 501);
    EXPECT_EQ(second.restFlag, 1);

    // Starting again at 0 reuses the records, so a and b are the same entries as first and second,
    // newly filled.
    symbolCount = 0;
    SymbolRecord& a = Rest(500, 512);
    SymbolRecord& b = Rest(500, 512);
    // With this flag on both rests, sharing one place is accepted and neither is moved.
    a.originFlag = b.originFlag = 1;
    Check();
    EXPECT_EQ(b.left, 500);
}

// A whole rest in a bar that holds heads of its stave fills the bar in a voice of its own: it sounds with
// the bar's first event, wherever the engraver centred it. Without heads in its bar (rests only, grace
// heads, heads of the bar before or of another stave) rests are moved as before: behind what they
// collide with, or not at all.
TEST_F(RestChecksTest, WholeRestInABarWithHeadsSoundsWithTheBarsFirstEvent) {
    struct Case {
        const char* what;
        int16_t kind;
        std::vector<std::pair<int16_t, int16_t>> notes;  // left, stave
        int16_t otherRest;                               // left of another rest of the stave, 0 for none
        bool graceHeads;
        int16_t left;
        uint8_t restFlag;
    };
    // The moved rest goes one pixel behind the left edge of the bar's first event: 600 gives 601.
    // An event may be another rest, as with 500 giving 501, but only if the bar also has a
    // full-size head. For 905 the rest moves to the right, so the rule is not just a shift to the
    // left.
    const Case cases[] = {
        {"a head first in the bar", 71, {{600, 0}, {1000, 0}}, 0, false, 601, 1},
        {"a rest first in the bar", 71, {{1000, 0}}, 500, false, 501, 1},
        {"on the bar's first head", 71, {{905, 0}}, 0, false, 906, 1},
        {"heads only in the bar before", 71, {{300, 0}}, 0, false, 900, 0},
        {"heads only on the other stave", 71, {{600, 1}}, 0, false, 900, 0},
        {"rests only", 71, {}, 500, false, 900, 0},
        {"grace heads only", 71, {{600, 0}}, 0, true, 900, 0},
        {"a half rest", 70, {{600, 0}}, 0, false, 900, 0},
    };
    for (const Case& c : cases) {
        symbolCount = noteCount = 0;
        // Two bar lines, so the bar under test runs from 400 to 1500. A head at 300 belongs to the
        // bar before.
        for (const int16_t x : {400, 1500}) {
            SymbolRecord& bar = symbols[symbolCount++];
            bar = SymbolRecord{};
            bar.kind = 48;
            bar.left = x;
            bar.right = static_cast<int16_t>(x + 4);
        }
        if (c.otherRest != 0) {
            Rest(c.otherRest, static_cast<int16_t>(c.otherRest + 12));
        }
        // Remembered because the other rest, when there is one, takes the entry in front.
        const int32_t at = symbolCount;
        Rest(900, 930).kind = static_cast<uint16_t>(c.kind);
        for (const auto& [left, stave] : c.notes) {
            Note(left, static_cast<int16_t>(left + 12), stave).small = c.graceHeads ? 1 : 0;
        }
        Check();
        EXPECT_EQ(symbols[at].left, c.left) << c.what;
        EXPECT_EQ(symbols[at].restFlag, c.restFlag) << c.what;
    }
}

// Same positions as for the rest on a head, so the rest is still moved and flagged. Only the reset
// of the voice is left out in this pass.
TEST_F(RestChecksTest, ScoreBuilderKeepsTheVoice) {
    RecogScale.ScoreBuilderPass = true;
    SymbolRecord& rest = Rest(500, 512);
    Note(495, 507);
    Check();
    EXPECT_EQ(rest.restFlag, 1);
    EXPECT_EQ(rest.voice, 2);
}

TEST_F(RestChecksTest, MultiRestCountFromTheNumberAbove) {
    RecogScale.HandwritingPass = true;  // fixes the page resolution at 300 dpi
    RecogScale.handwriting = {2480, 3508, 300};
    struct Case {
        std::vector<std::u16string> texts;
        std::vector<int16_t> lefts;
        int16_t top;
        int32_t bars;
        int taken;
    };
    // The stave's top line is at 300; a quarter inch is 75 pixels. The rest spans 500..600.
    const Case cases[] = {{{}, {}, 270, 10, -1},        {{u"4", u"12"}, {505, 540}, 270, 12, 1},
                          {{u"1"}, {540}, 270, 10, -1}, {{u"1O"}, {540}, 270, 10, 0},
                          {{u"x4"}, {540}, 270, 4, 0},  {{u"7"}, {540}, 200, 10, -1},
                          {{u"7"}, {540}, 310, 10, -1}};
    for (const Case& c : cases) {
        symbolCount = 0;
        SymbolRecord& rest = Rest(500, 600);
        rest.kind = 74;
        rest.value = 1000;
        std::vector<TextItem> texts(c.texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t k = 0; k < c.texts[i].size(); ++k) {
                texts[i].text[k] = c.texts[i][k];
            }
            texts[i].left = c.lefts[i];
            texts[i].right = static_cast<int16_t>(c.lefts[i] + 20);
            texts[i].top = c.top;
            texts[i].bottom = static_cast<int16_t>(c.top + 20);
        }
        const int32_t textCount = static_cast<int32_t>(texts.size());
        const int32_t lineCount = 0;
        ClassifyGroupTexts(staves.data(), 2, 0, symbols.get(), &symbolCount, texts.data(), &textCount,
                           nullptr, &lineCount);
        EXPECT_EQ(rest.value, c.bars) << c.bars;
        for (int32_t i = 0; i < textCount; ++i) {
            // Tells a count that was read from the fallback: "1O" also gives 10, but there the
            // text is marked as used.
            EXPECT_EQ(texts[i].kind == kTextMultiRestNumber, i == c.taken);
        }
    }
    // A count already read is left alone.
    symbolCount = 0;
    SymbolRecord& read = Rest(500, 600);
    read.kind = 74;
    read.value = 3;
    // Serves as the count of both texts and lines, whose arrays are null here.
    const int32_t none = 0;
    ClassifyGroupTexts(staves.data(), 2, 0, symbols.get(), &symbolCount, nullptr, &none, nullptr, &none);
    EXPECT_EQ(read.value, 3);
}

TEST_F(RestChecksTest, SymbolExtentBoxes) {
    NoteRecord& n = Note(400, 420);
    n.dots = 1;
    int32_t x0, x1, y0, y1;
    // The note has no stem yet, so the box is reported as missing.
    SymbolExtent(notes.get(), noteCount, symbols.get(), staves.data(), 2, 0, kExtentStem, 0, &x0, &x1, &y0,
                 &y1);
    EXPECT_EQ(x0, kNoExtent);
    EXPECT_EQ(y1, kNoExtent);
    // A value no box here has, so it shows whether the call wrote to the output. The empty kind
    // writes kNoExtent, while the unknown kind 9 leaves the output as it was.
    x0 = 7;
    SymbolExtent(notes.get(), noteCount, symbols.get(), staves.data(), 2, 0, kExtentNone, 0, &x0, &x1, &y0,
                 &y1);
    EXPECT_EQ(x0, kNoExtent);
    x0 = 7;
    SymbolExtent(notes.get(), noteCount, symbols.get(), staves.data(), 2, 0, 9, 0, &x0, &x1, &y0, &y1);
    EXPECT_EQ(x0, 7);
    SymbolExtent(notes.get(), noteCount, symbols.get(), staves.data(), 2, 0, kExtentDots, 0, &x0, &x1, &y0,
                 &y1);
    // The box of the dots starts at the head's right edge. One dot takes 10 pixels, as much as the
    // stave's spacing.
    EXPECT_EQ(x0, 420);
    EXPECT_EQ(x1, 430);
    // Stem up on the right: above the head by the stem's length.
    n.stemLength[kStemUpRight] = 3;
    n.stemRight = 1;
    SymbolExtent(notes.get(), noteCount, symbols.get(), staves.data(), 2, 0, kExtentStem, 0, &x0, &x1, &y0,
                 &y1);
    EXPECT_EQ(y1, 315);
    // Heights grow downwards, so the stem's upper end has the smaller value. A length of 3 reaches
    // 35 pixels above the head's top at 315, to 280.
    EXPECT_EQ(y0, 315 - 35);
    EXPECT_EQ(x1 - x0, 2 * ScaleUnit());
    // Marks counted over all notes; an index beyond them has no box.
    n.markCount = 1;
    n.marks[0].left = 11;
    NoteRecord& m = Note(600, 620);
    m.markCount = 2;
    m.marks[1].left = 33;
    SymbolExtent(notes.get(), noteCount, symbols.get(), staves.data(), 2, 0, kExtentNoteMark, 2, &x0, &x1,
                 &y0, &y1);
    // Index 0 is the first note's only mark, and 1 and 2 are the marks of the second note. Index 2
    // is therefore its marks[1], with left edge 33, and index 3 is past the total of three.
    EXPECT_EQ(x0, 33);
    SymbolExtent(notes.get(), noteCount, symbols.get(), staves.data(), 2, 0, kExtentNoteMark, 3, &x0, &x1,
                 &y0, &y1);
    EXPECT_EQ(x0, kNoExtent);
}

}  // namespace
