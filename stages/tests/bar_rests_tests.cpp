// Bar rests: church rests merged, lone rests filling a bar, misplaced multi-bar rests, agreement across
// a group, and readings inside rest symbols removed.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "stages/bar_rests.h"
#include "stages/symbol_arrays.h"

namespace {

StaveRecord Stave(int16_t index, int16_t top) {
    StaveRecord s{};
    s.leftX = 100;
    s.rightX = 2000;
    s.topY = top;
    s.bottomY = static_cast<int16_t>(top + 40);
    s.rightY = top;
    s.lines = 5;
    s.system = 0;
    s.indexInSystem = index;
    s.measuredSpacing = 10;
    s.linkA = s.linkB = -1;
    return s;
}

struct Group {
    std::vector<StaveRecord> staves;
    std::unique_ptr<SymbolRecord[]> symbols = std::make_unique<SymbolRecord[]>(kMaxSymbols);
    int32_t symbolCount = 0;
    std::unique_ptr<NoteRecord[]> notes = std::make_unique<NoteRecord[]>(kMaxNotes);
    int32_t noteCount = 0;

    explicit Group(int staveCount) {
        for (int i = 0; i < staveCount; ++i) {
            staves.push_back(Stave(static_cast<int16_t>(i + 1), static_cast<int16_t>(100 + 200 * i)));
        }
    }
    SymbolRecord& Sym(uint16_t kind, int16_t left, int16_t right, int16_t stave = 0, int32_t value = 0) {
        SymbolRecord& s = symbols[symbolCount++];
        s = SymbolRecord{};
        s.kind = kind;
        s.left = left;
        s.right = right;
        s.staveInGroup = stave;
        s.value = value;
        return s;
    }
    NoteRecord& Note(int16_t left, int16_t right, int32_t value, int16_t stave = 0) {
        NoteRecord& n = notes[noteCount++];
        n = NoteRecord{};
        n.left = left;
        n.right = right;
        n.value = value;
        n.staveInGroup = stave;
        n.position = 16;
        return n;
    }
    void Combine() {
        CombineBarRests(staves.data(), 0, static_cast<int32_t>(staves.size()), symbols.get(), &symbolCount,
                        notes.get(), &noteCount);
    }
    std::vector<int32_t> MultiRests(int16_t stave) const {
        std::vector<int32_t> bars;
        for (int32_t i = 0; i < symbolCount; ++i) {
            if (symbols[i].kind == kSymbolMultiRest && symbols[i].staveInGroup == stave) {
                bars.push_back(symbols[i].value);
            }
        }
        return bars;
    }
};

TEST(BarRests, ChurchRestsMergeUntilANoteStandsBetween) {
    struct Case {
        std::vector<uint16_t> kinds;
        bool noteAfterSecond;
        std::vector<int32_t> bars;
    };
    const Case cases[] = {
        {{73, 72, 71}, false, {7}},  {{73, 73, 71}, false, {9}},
        {{73, 73, 72}, false, {10}},  // as ten bars are set: two longas and a breve
        {{73, 73, 73}, false, {12}}, {{73, 71, 72}, false, {2}},  // nothing follows a whole rest
        {{72, 71}, false, {3}},      {{72, 72}, false, {2}},  // the first is dropped: no bar line follows it
        {{73, 72, 71}, true, {6}}};
    for (const Case& c : cases) {
        Group g(1);
        g.Sym(48, 200, 202);
        int16_t x = 300;
        for (uint16_t k : c.kinds) {
            g.Sym(k, x, static_cast<int16_t>(x + 30));
            x = static_cast<int16_t>(x + 40);
        }
        g.Sym(48, 900, 902);
        if (c.noteAfterSecond) {
            g.Note(372, 378, 5);  // between the second and the third rest
        }
        g.Combine();
        // The note stops the merge: the whole rest stays apart (the merged rest, not followed by a bar
        // line, is then dropped).
        if (c.noteAfterSecond) {
            bool wholeRestLeft = false;
            for (int32_t i = 0; i < g.symbolCount; ++i) {
                wholeRestLeft = wholeRestLeft || g.symbols[i].kind == 71;
            }
            EXPECT_TRUE(wholeRestLeft);
            continue;
        }
        EXPECT_EQ(g.MultiRests(0), c.bars);
    }
}

// The count over church rests stands over the stave, where a six's bowl reads as a hollow head between the
// blocks: a head beyond the first ledger line's place in the rest's bar neither stops the merge nor drops the
// rest, and goes; one on the stave or on the first ledger line's place does both, and one in the next bar is
// left alone.
TEST(BarRests, AHeadReadOnTheCountOverChurchRestsGoes) {
    struct Case {
        const char* what;
        int16_t left, position;
        std::vector<int32_t> bars;
        int32_t notesLeft;
    };
    const Case cases[] = {
        {"a head over the stave between the blocks", 335, 23, {6}, 0},
        {"a head on the stave between the blocks", 335, 16, {}, 1},
        {"a head on the first ledger line's place", 335, 22, {}, 1},
        {"a head over the stave after the blocks", 500, 23, {6}, 0},
        {"a head over the stave in the next bar", 650, 23, {6}, 1},
    };
    for (const Case& c : cases) {
        Group g(1);
        g.Sym(48, 200, 202);
        g.Sym(73, 300, 330);
        g.Sym(72, 350, 380);
        g.Sym(48, 600, 602);
        g.Note(c.left, static_cast<int16_t>(c.left + 12), 6).position = c.position;
        g.Combine();
        EXPECT_EQ(g.MultiRests(0), c.bars) << c.what;
        EXPECT_EQ(g.noteCount, c.notesLeft) << c.what;
    }
}

TEST(BarRests, WholeRestAloneInItsBarIsOneBar) {
    Group g(1);
    g.Sym(48, 200, 202);
    g.Sym(71, 300, 330);
    g.Sym(48, 500, 502);
    g.Sym(71, 600, 630);
    g.Sym(70, 700, 730);  // two rests in one bar: both stay
    g.Sym(48, 900, 902);
    g.Combine();
    EXPECT_EQ(g.MultiRests(0), std::vector<int32_t>{1});
    EXPECT_EQ(g.symbols[3].kind, 71);
    EXPECT_EQ(g.symbols[4].kind, 70);
}

// A rest under a note held by the other voice of its stave rests for that voice alone: it stays a rest.
TEST(BarRests, AWholeRestUnderANoteOfTheOtherVoiceIsNoBarRest) {
    Group g(1);
    g.Sym(48, 200, 202);
    g.Sym(71, 300, 330);
    g.Note(290, 318, 6).position = 10;  // the other voice's dotted minim over the rest
    g.Sym(48, 500, 502);
    g.Sym(71, 600, 630);
    g.Note(560, 588, 6).position = 10;  // a note wholly before the rest, as before
    g.Sym(48, 900, 902);
    g.Combine();
    EXPECT_TRUE(g.MultiRests(0).empty());
    EXPECT_EQ(g.symbols[1].kind, 71);
    EXPECT_EQ(g.symbols[3].kind, 71);
}

TEST(BarRests, MultiRestAfterANoteOrBeforeANonBarIsDropped) {
    Group g(1);
    g.Sym(48, 200, 202);
    g.Sym(74, 300, 330, 0, 5);
    g.Sym(48, 400, 402);
    g.Sym(64 + 5, 450, 460);
    g.Sym(74, 500, 530, 0, 3);  // after a rest
    g.Sym(48, 600, 602);
    g.Combine();
    EXPECT_EQ(g.MultiRests(0), std::vector<int32_t>{5});
}

// A change of clef is set before the bar line that ends the bar it follows, a rest's bar too; one followed by
// anything but a bar line is inside a bar. The thick bar of a C clef, matched as a block of four bars, is
// the clef's.
TEST(BarRests, AMultiRestBeforeAClefChangeAndItsBarLineStays) {
    Group g(1);
    g.Sym(48, 200, 202);
    g.Sym(74, 300, 330, 0, 5);
    g.Sym(6, 350, 370);
    g.Sym(48, 400, 402);
    g.Sym(73, 420, 432);
    g.Sym(6, 450, 480);
    g.Sym(73, 450, 459);
    g.Sym(48, 490, 492);
    g.Sym(74, 500, 530, 0, 3);
    g.Sym(6, 550, 570);
    g.Sym(64 + 5, 580, 590);
    g.Sym(48, 600, 602);
    g.Combine();
    EXPECT_EQ(g.MultiRests(0), (std::vector<int32_t>{5, 4}));
}

TEST(BarRests, GroupAgreesOnTheBarCount) {
    Group g(3);
    for (int16_t st = 0; st < 3; ++st) {
        g.Sym(48, 200, 202, st);
        g.Sym(48, 900, 902, st);
    }
    g.Sym(74, 500, 560, 0, 8);
    g.Sym(74, 503, 563, 1, 8);
    g.Combine();
    for (int16_t st = 0; st < 3; ++st) {
        EXPECT_EQ(g.MultiRests(st), std::vector<int32_t>{8}) << st;
    }
    // The third stave takes the place of the stave above it.
    for (int32_t i = 0; i < g.symbolCount; ++i) {
        if (g.symbols[i].kind == kSymbolMultiRest && g.symbols[i].staveInGroup == 2) {
            EXPECT_EQ(g.symbols[i].left, 503);
        }
    }
}

TEST(BarRests, OutsizedBarCountsAreClampedNotOverrun) {
    Group g(1);
    g.Sym(48, 200, 202);
    g.Sym(74, 500, 560, 0, 5000);
    g.Sym(48, 900, 902);
    g.Combine();
    EXPECT_EQ(g.MultiRests(0), std::vector<int32_t>{1023});
}

TEST(BarRests, ReadingsInsideARestSymbol) {
    {
        Group g(1);
        g.Sym(69, 310, 320);
        g.Sym(74, 300, 360, 0, 1000);
        RemoveClashesWithRests(g.notes.get(), &g.noteCount, g.symbols.get(), &g.symbolCount);
        ASSERT_EQ(g.symbolCount, 1);
        EXPECT_EQ(g.symbols[0].kind, kSymbolMultiRest);
    }
    {
        Group g(1);
        g.Sym(69, 310, 320);
        g.Sym(74, 300, 360, 0, 1000);
        g.Note(330, 340, 5);
        RemoveClashesWithRests(g.notes.get(), &g.noteCount, g.symbols.get(), &g.symbolCount);
        EXPECT_EQ(g.symbolCount, 2);
        EXPECT_EQ(g.noteCount, 1);
    }
    {
        // The end of a thick bar read as two black heads on the middle line: they are the bar's own. Two
        // heads in the bar's middle are left to the count of hits, which keeps both.
        Group g(1);
        g.Sym(74, 300, 700, 0, 1000);
        for (const int16_t left : {480, 500, 656, 674}) {
            g.Note(left, left + 16, 5).space = 14;
        }
        RemoveClashesWithRests(g.notes.get(), &g.noteCount, g.symbols.get(), &g.symbolCount);
        ASSERT_EQ(g.noteCount, 2);
        EXPECT_EQ(g.notes[0].left, 480);
        EXPECT_EQ(g.notes[1].left, 500);
        EXPECT_EQ(g.symbolCount, 1);
    }
    {
        // A head read on an end takes in the bar's upright stroke, outside the bar as measured; one clear of
        // the bar stays.
        Group g(1);
        g.Sym(74, 300, 700, 0, 1000);
        g.Note(294, 310, 5).space = 14;
        g.Note(690, 706, 5).space = 14;
        g.Note(270, 286, 5).space = 14;
        RemoveClashesWithRests(g.notes.get(), &g.noteCount, g.symbols.get(), &g.symbolCount);
        ASSERT_EQ(g.noteCount, 1);
        EXPECT_EQ(g.notes[0].left, 270);
        EXPECT_EQ(g.symbolCount, 1);
    }
}

// Heads read across the join of two church rests side by side: the gap between the blocks, outlined by their
// sides, is taken for a hollow head; a head around both blocks is a head whose sides were taken for them.
// Each case gives the rests (kind, left, right), the heads (left, right, value, position, stave), and the
// heads (by left and stave) and rest kinds that stay.
TEST(BarRests, HollowHeadsAcrossTheJoinOfChurchRestsGo) {
    struct Head {
        int16_t left, right;
        int32_t value;
        int16_t position, stave;
    };
    struct Case {
        const char* what;
        std::vector<std::array<int16_t, 3>> rests;
        std::vector<Head> heads;
        std::vector<std::pair<int16_t, int16_t>> headsLeft;
        std::vector<uint16_t> restsLeft;
    } const cases[] = {
        {"a whole-note head across a four-bar and a two-bar rest; the same head on another stave stays",
         {{73, 300, 330}, {72, 332, 360}},
         {{320, 340, 7, 14, 0}, {320, 340, 7, 14, 1}},
         {{320, 1}},
         {73, 72}},
        {"a minim over the middle line between the blocks of an eight-bar rest; one beside them stays",
         {{73, 300, 312}, {73, 326, 337}},
         {{303, 335, 6, 17, 0}, {340, 372, 6, 17, 0}},
         {{340, 0}},
         {73, 73}},
        {"each block matched as a two-bar rest too, on a blurred page: those readings are the blocks",
         {{73, 300, 312}, {72, 300, 311}, {72, 325, 337}, {73, 326, 337}},
         {{303, 335, 6, 15, 0}},
         {},
         {73, 73}},
        {"two semibreves a third apart whose thick sides were matched as blocks: they reach past both "
         "blocks' outer sides, so the heads stay and the blocks go",
         {{73, 224, 230}, {73, 243, 248}},
         {{221, 253, 7, 17, 0}, {221, 253, 7, 15, 0}},
         {{221, 0}, {221, 0}},
         {}},
        {"a head reaching past only one block's outer side is still the gap between them",
         {{73, 224, 230}, {73, 243, 248}},
         {{221, 248, 7, 17, 0}},
         {},
         {73, 73}},
    };
    for (const Case& c : cases) {
        Group g(2);
        for (const auto& [kind, left, right] : c.rests) {
            g.Sym(static_cast<uint16_t>(kind), left, right);
        }
        for (const Head& h : c.heads) {
            g.Note(h.left, h.right, h.value, h.stave).position = h.position;
        }
        RemoveClashesWithRests(g.notes.get(), &g.noteCount, g.symbols.get(), &g.symbolCount);
        std::vector<std::pair<int16_t, int16_t>> heads;
        for (int32_t i = 0; i < g.noteCount; ++i) {
            heads.emplace_back(g.notes[i].left, g.notes[i].staveInGroup);
        }
        std::vector<uint16_t> rests;
        for (int32_t i = 0; i < g.symbolCount; ++i) {
            rests.push_back(g.symbols[i].kind);
        }
        EXPECT_EQ(heads, c.headsLeft) << c.what;
        EXPECT_EQ(rests, c.restsLeft) << c.what;
    }
}

}  // namespace
