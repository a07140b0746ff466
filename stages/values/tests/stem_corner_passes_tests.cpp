// The passes that prune stem candidates before the stem choice, each on a few hand-placed heads of a
// stave with gap 20 and unit 3 (a stem at the head's edge has offset 12).
#include <vector>

#include "stages/symbol_arrays.h"
#include "stages/values/stem_corner_passes.h"
#include "stages/values/tests/values_fixture.h"

namespace {

using note_values::StemLimit;

class StemCornerPassesTest : public NoteValuesFixture {
protected:
    static void Offset(NoteRecord& n, int k, int offset) {
        n.stemShape[k] = static_cast<int16_t>((n.stemShape[k] & 0xff00) | offset);
    }
};

TEST_F(StemCornerPassesTest, OpenHeadWithAStemIsAMinim) {
    struct Case {
        const char* name;
        int corner;
        int16_t length;
        int limit;
        int offset;
        int32_t want;
    };
    const Case cases[] = {
        {"right-up stem of two spaces at the edge", kStemUpRight, 2, 3, 12, 6},
        {"left-down stem", kStemDownLeft, 3, 4, 12, 6},
        {"vouched for one space only", kStemUpRight, 3, 2, 12, 7},
        {"stem standing well inside the head", kStemUpRight, 2, 3, 15, 7},
        {"left-up corner does not count", kStemUpLeft, 3, 4, 12, 7},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& n = Add(100, 16, 7);
        n.support = kCertain;
        Stem(n, c.corner, c.length, c.limit);
        Offset(n, c.corner, c.offset);
        OpenHeadsWithStems(staves_, 2, 0, notes_.get(), &count_);
        EXPECT_EQ(notes_[0].value, c.want) << c.name;
        EXPECT_EQ(notes_[0].support, c.want == 6 ? 99 : kCertain) << c.name;
    }
    // A doubtful semibreve overlapping a surer one is made sure.
    count_ = 0;
    Add(100, 16, 7).doubt = 5;
    Add(110, 14, 7).doubt = 2;
    Add(300, 16, 7).doubt = 5;
    OpenHeadsWithStems(staves_, 2, 0, notes_.get(), &count_);
    EXPECT_EQ(notes_[0].doubt, 0);
    EXPECT_EQ(notes_[1].doubt, 2);
    EXPECT_EQ(notes_[2].doubt, 5);
}

// Semibreves stacked in thirds: the outlines of the heads below the top one make a stroke down its left side
// as long as the stack, and those above the bottom one a stroke up its right side. A minim chord's stem runs
// on a space past the stack's last head.
TEST_F(StemCornerPassesTest, StackedSemibrevesOutlineNoStem) {
    struct Case {
        const char* name;
        int16_t topDown, bottomUp;  // stem lengths in spaces, each vouched for a space further
        int32_t top, middle, bottom;
    };
    const Case cases[] = {
        {"the stack's own outlines", 2, 2, 7, 7, 7},
        {"a stem down from the top head past the stack", 5, 0, 6, 7, 7},
        {"a stem up from the bottom head past the stack", 0, 4, 7, 7, 6},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& top = Add(100, 17, 7);
        Add(100, 15, 7);
        NoteRecord& bottom = Add(100, 13, 7);
        for (NoteRecord* n : {&notes_[0], &notes_[1], &notes_[2]}) {
            n->support = kCertain;
        }
        if (c.topDown > 0) {
            Stem(top, kStemDownLeft, c.topDown, c.topDown + 2);
            Offset(top, kStemDownLeft, 12);
        }
        if (c.bottomUp > 0) {
            Stem(bottom, kStemUpRight, c.bottomUp, c.bottomUp + 2);
            Offset(bottom, kStemUpRight, 12);
        }
        OpenHeadsWithStems(staves_, 2, 0, notes_.get(), &count_);
        EXPECT_EQ(notes_[0].value, c.top) << c.name;
        EXPECT_EQ(notes_[1].value, c.middle) << c.name;
        EXPECT_EQ(notes_[2].value, c.bottom) << c.name;
    }
}

// The two heads of a second in a semibreve chord stand side by side: the rim of the one set right of the
// other makes a stroke up that head's right side, and no stem.
TEST_F(StemCornerPassesTest, TheRimOfASecondsOtherHeadIsNoStem) {
    struct Case {
        const char* name;
        int16_t left, position;  // of the semibreve beside
        int32_t want;
    };
    const Case cases[] = {
        {"a second above, against its right side", 120, 17, 7},
        {"a second below, a unit off its side", 123, 15, 7},
        {"a third above, against its side", 120, 18, 6},
        {"a second above, a space away", 140, 17, 6},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& n = Add(100, 16, 7);
        n.support = kCertain;
        Stem(n, kStemUpRight, 2, 3);
        Offset(n, kStemUpRight, 12);
        Add(c.left, c.position, 7);
        OpenHeadsWithStems(staves_, 2, 0, notes_.get(), &count_);
        EXPECT_EQ(notes_[0].value, c.want) << c.name;
    }
}

// A semibreve set on another voice's minim a third off reads the minim's stem down (or up) its side, past
// the minim: a head half as wide again as the minim it stands on is no head of its chord.
TEST_F(StemCornerPassesTest, AMinimsStemUnderASemibreveOnItIsNoStemOfTheSemibreve) {
    struct Case {
        const char* name;
        bool down;              // the stem read down the semibreve's left side, the minim under it
        int16_t minimWidth;     // the semibreve's head is 29 wide
        bool minimStemmedAway;  // the minim's own stem runs on past it, away from the semibreve
        int32_t want;
    };
    const Case cases[] = {
        {"on a narrower minim under it, stemmed down", true, 20, true, 7},
        {"under a narrower minim over it, stemmed up", false, 20, true, 7},
        {"on a minim as wide, the other head of a minim chord", true, 27, true, 6},
        {"on a narrower minim stemmed towards it", true, 20, false, 6},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& n = Add(100, 16, 7);
        n.right = 129;
        n.support = kCertain;
        const int corner = c.down ? kStemDownLeft : kStemUpRight;
        Stem(n, corner, 3, 4);
        Offset(n, corner, 12);
        NoteRecord& minim = Add(100, c.down ? 14 : 18, 6);
        minim.right = static_cast<int16_t>(100 + c.minimWidth);
        minim.stemDown = c.down == c.minimStemmedAway ? 1 : 0;
        OpenHeadsWithStems(staves_, 2, 0, notes_.get(), &count_);
        EXPECT_EQ(notes_[0].value, c.want) << c.name;
    }
}

// An up stem right of one head that is the down stem left of the lower head beside it.
TEST_F(StemCornerPassesTest, SharedStemLine) {
    NoteRecord& d = Add(100, 16);
    for (int k = 0; k < 4; ++k) {
        Stem(d, k, 3);
    }
    NoteRecord& q = Add(121, 14);
    for (int k = 0; k < 4; ++k) {
        Stem(q, k, 3);
    }
    ResolveSharedStems(staves_, 2, 0, notes_.get(), &count_);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(notes_[0].stemLength[k] >= 1, k == kStemUpRight) << "d corner " << k;
        EXPECT_EQ(StemLimit(notes_[0], k) >= 1, k == kStemUpRight) << "d corner " << k;
        EXPECT_EQ(notes_[1].stemLength[k] >= 1, k == kStemDownLeft) << "q corner " << k;
    }

    // A higher head beside it leaves the up stem as it is; of the unusual corners the right-down one stays
    // (the head beside shares it) and the left-up one goes.
    count_ = 0;
    NoteRecord& e = Add(100, 16);
    Stem(e, kStemUpRight, 3);
    Stem(e, kStemUpLeft, 3);
    Stem(e, kStemDownRight, 3);
    NoteRecord& higher = Add(121, 18);
    Stem(higher, kStemDownLeft, 3);
    ResolveSharedStems(staves_, 2, 0, notes_.get(), &count_);
    EXPECT_EQ(notes_[0].stemLength[kStemUpRight], 3);
    EXPECT_EQ(notes_[0].stemLength[kStemUpLeft], 0);
    EXPECT_EQ(notes_[0].stemLength[kStemDownRight], 3);
    EXPECT_EQ(notes_[1].stemLength[kStemDownLeft], 3);
}

TEST_F(StemCornerPassesTest, UnusualCornerKeptOnASharedStem) {
    // f's left-up stem is the right-up stem of the head left of it.
    NoteRecord& left = Add(79, 14);
    Stem(left, kStemUpRight, 3);
    NoteRecord& f = Add(100, 16);
    Stem(f, kStemUpLeft, 3);
    ResolveSharedStems(staves_, 2, 0, notes_.get(), &count_);
    EXPECT_EQ(notes_[1].stemLength[kStemUpLeft], 3);
}

TEST_F(StemCornerPassesTest, WeakCornersCutBack) {
    struct Case {
        int16_t length[4];
        int limit[4];
        int offset0;
        int16_t want[4];
    };
    const Case cases[] = {
        // Corner 1 is supported: corners 2 and 3, vouched for by no step, lose their stems.
        {{0, 4, 3, 3}, {0, 5, 1, 1}, 12, {0, 4, 0, 0}},
        {{0, 4, 3, 3}, {0, 5, 3, 1}, 12, {0, 4, 3, 0}},
        // A left corner standing out beyond 2U is weak: cut back to what its measurement vouches for.
        {{7, 3, 0, 0}, {6, 4, 0, 0}, 5, {5, 3, 0, 0}},
        // Nothing supported: nothing is cut.
        {{2, 2, 0, 0}, {1, 1, 0, 0}, 12, {2, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& n = Add(100, 16);
        for (int k = 0; k < 4; ++k) {
            Stem(n, k, c.length[k], c.limit[k]);
        }
        Offset(n, kStemUpLeft, c.offset0);
        LimitWeakCorners(staves_, 2, 0, notes_.get(), &count_);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(notes_[0].stemLength[k], c.want[k]) << "corner " << k;
        }
    }
}

TEST_F(StemCornerPassesTest, StemsOnBarLinesAreDropped) {
    struct Case {
        const char* name;
        uint16_t kind;
        int16_t barLeft;
        int corner;
        bool dropped;
    };
    const Case cases[] = {
        {"bar line through the left-up stem", kSymbolBarSingle, 90, kStemUpLeft, true},
        {"final bar line on the left", kSymbolBarFinal, 90, kStemUpLeft, false},
        {"bar line through the right-down stem", kSymbolBarSingle, 128, kStemDownRight, true},
        {"final bar line on the right", kSymbolBarFinal, 128, kStemDownRight, true},
        {"bar line well clear of the stem", kSymbolBarSingle, 60, kStemUpLeft, false},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& n = Add(100, 16);
        for (int k = 0; k < 4; ++k) {
            Stem(n, k, 2);
            Offset(n, k, 3);  // stems standing 9 pixels out: where the bar line is
        }
        std::vector<SymbolRecord> symbols(2);
        symbols[0].kind = c.kind;
        symbols[0].left = c.barLeft;
        symbols[0].right = static_cast<int16_t>(c.barLeft + 2);
        symbols[1].kind = kSymbolBarSingle;  // a bar line of the other stave
        symbols[1].staveInGroup = 1;
        symbols[1].left = c.barLeft;
        symbols[1].right = static_cast<int16_t>(c.barLeft + 2);
        DropStemsOnBarlines(staves_, 2, 0, notes_.get(), &count_, symbols.data(), 2);
        EXPECT_EQ(notes_[0].stemLength[c.corner] == 0, c.dropped) << c.name;
    }
}

// Two heads of one chord on an up stem: the lower head's stem is counted from the upper head.
TEST_F(StemCornerPassesTest, ChordStemCountedFromItsOutermostHead) {
    Stem(Add(100, 12), kStemUpRight, 5);
    Stem(Add(100, 16), kStemUpRight, 3);
    ShortenStemsThroughChords(staves_, 2, 0, notes_.get(), &count_);
    EXPECT_EQ(notes_[0].stemLength[kStemUpRight], 3);
    EXPECT_EQ(notes_[1].stemLength[kStemUpRight], 3);
}

TEST_F(StemCornerPassesTest, OpposedStemsAndTheStrongestCorner) {
    NoteRecord& n = Add(100, 16);
    Stem(n, kStemUpLeft, 4, 3);
    Stem(n, kStemDownRight, 4, 6);
    Stem(n, kStemUpRight, 3, 1);
    ClampOpposedStems(staves_, 2, 0, notes_.get(), &count_);
    EXPECT_EQ(notes_[0].stemLength[kStemUpLeft], 2);
    EXPECT_EQ(notes_[0].stemLength[kStemDownRight], 4);
    EXPECT_EQ(notes_[0].stemLength[kStemUpRight], 3);  // no opposed down-left stem

    count_ = 0;
    NoteRecord& m = Add(100, 16);
    Stem(m, kStemUpLeft, 3, 5);
    Stem(m, kStemUpRight, 3, 2);
    Stem(m, kStemDownLeft, 3, 3);
    Stem(m, kStemDownRight, 3, 5);  // ties with corner 0: the lower corner wins
    KeepStrongestCorner(staves_, 2, 0, notes_.get(), &count_);
    const int16_t want[4] = {3, 0, 3, 3};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(notes_[0].stemLength[k], want[k]) << "corner " << k;
    }
}

TEST_F(StemCornerPassesTest, ChordMiddleStems) {
    for (int16_t position : {12, 16, 20}) {
        NoteRecord& n = Add(100, position);
        Stem(n, kStemUpRight, position == 16 ? 2 : 3);
        Stem(n, kStemDownLeft, 3);
    }
    SettleChordMiddleStems(staves_, 2, 0, notes_.get(), &count_);
    EXPECT_EQ(notes_[0].stemLength[kStemUpRight], 0);  // bottom head: down stem
    EXPECT_EQ(notes_[0].stemLength[kStemDownLeft], 3);
    EXPECT_EQ(notes_[1].stemLength[kStemUpRight], 2);  // middle head: the shorter one
    EXPECT_EQ(notes_[1].stemLength[kStemDownLeft], 0);
    EXPECT_EQ(notes_[2].stemLength[kStemUpRight], 3);  // top head: up stem
    EXPECT_EQ(notes_[2].stemLength[kStemDownLeft], 0);

    // A lone head's right stem on the line of the next head's left stem goes to the head whose column
    // lies nearer its edge.
    for (int neighbourOffset : {10, 14}) {
        count_ = 0;
        NoteRecord& i = Add(100, 16);
        Stem(i, kStemUpRight, 3);
        Stem(i, kStemDownLeft, 3);
        NoteRecord& j = Add(121, 12);
        Stem(j, kStemUpLeft, 3);
        Offset(j, kStemUpLeft, neighbourOffset);
        SettleChordMiddleStems(staves_, 2, 0, notes_.get(), &count_);
        EXPECT_EQ(notes_[0].stemLength[kStemUpRight] == 0, neighbourOffset < 12) << neighbourOffset;
        EXPECT_EQ(notes_[0].stemLength[kStemDownLeft], 3);
    }
}

}  // namespace

namespace {

// Staves at y 100 and 300: a stem of a head outside its stave's band that runs into the neighbouring
// stave is that stave's ink; a head left with no stem is dropped.
TEST_F(StemCornerPassesTest, StemsIntoTheNeighbouringStave) {
    struct Case {
        const char* name;
        int16_t stave;
        int16_t position;
        int corner;
        int16_t length;
        int8_t crossStave;
        bool cut;
    };
    const Case cases[] = {
        {"below the first stave, reaching the second", 0, 8, kStemDownLeft, 4, 0, true},
        {"below the first stave, short of the second", 0, 8, kStemDownLeft, 3, 0, false},
        {"below the last stave of the table", 1, 8, kStemDownLeft, 6, 0, false},
        {"above the second stave, reaching the first", 1, 24, kStemUpRight, 4, 0, true},
        {"above the second stave, short of the first", 1, 24, kStemUpRight, 3, 0, false},
        {"above the first stave of the table", 0, 24, kStemUpRight, 6, 0, false},
        {"drawn on the stave above", 1, 24, kStemUpRight, 4, -1, false},
        {"inside the band", 0, 12, kStemDownLeft, 9, 0, false},
    };
    for (const Case& c : cases) {
        count_ = 0;
        NoteRecord& n = Add(100, c.position, 5, c.stave);
        n.crossStave = c.crossStave;
        Stem(n, c.corner, c.length);
        CutStemsAtNeighbourStaves(staves_, 2, 0, notes_.get(), &count_);
        EXPECT_EQ(notes_[0].stemLength[c.corner] == 0, c.cut) << c.name;
        EXPECT_EQ(notes_[0].doubt, c.cut ? 100 : 0) << c.name;
    }
    // A head that keeps another stem stays live.
    count_ = 0;
    NoteRecord& n = Add(100, 8);
    Stem(n, kStemDownLeft, 4);
    Stem(n, kStemUpRight, 3);
    CutStemsAtNeighbourStaves(staves_, 2, 0, notes_.get(), &count_);
    EXPECT_EQ(notes_[0].stemLength[kStemDownLeft], 0);
    EXPECT_EQ(notes_[0].doubt, 0);
}

}  // namespace
