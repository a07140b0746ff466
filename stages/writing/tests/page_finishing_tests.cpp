// Page finishing: the time signature the staves agree on fills the placeholders, bars beyond the tables
// keep theirs, span lengths come from the chords after them and slurs from a chord to the voice's next one
// on its heads become ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "stages/symbol_arrays.h"
#include "stages/writing/page_finishing.h"
#include "stages/writing/stave_group_finishing.h"
#include "stages/writing/tests/writing_fixture.h"

namespace {

ByteList PlaceholderAfterChords(const ByteList& s, int32_t chordsBefore, int32_t* chords);

class PageFinishingTest : public WritingTest {
protected:
    // Finishes the one stave's group and the page, and gives back the stave's stream, checked whole.
    void FinishedStream(ByteList* s) {
        ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false));
        ASSERT_TRUE(FinishPage());
        *s = Stream(1);
        ASSERT_EQ(ScoreStream_Check(s->data(), static_cast<int32_t>(s->size()), nullptr), nullptr);
    }
    // Two staves, two bars each of `perBar` notes of one value, a bar line after each bar.
    void TwoStavesTwoBars(int perBar, int32_t value) { TwoStavesBars({perBar, perBar}, value); }
    // Two staves with bars of the given numbers of notes of one value, a bar line after each bar.
    void TwoStavesBars(const std::vector<int>& bars, int32_t value) {
        staves_.push_back(Stave(300, 900, 0, 2));
        MainPageBuffer.streamCount = 3;
        for (int16_t stave = 0; stave < 2; ++stave) {
            int16_t x = 420;
            for (const int perBar : bars) {
                for (int i = 0; i < perBar; ++i, x += 60) {
                    AddNote(x, 16, value, stave);
                }
                AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12, stave);
                x += 40;
            }
        }
        ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 2, false));
    }
    // A fresh stave under a printed 4/4, after a full bar of four crotchets and its bar line when asked:
    // answers where the next note goes.
    int16_t FourFourStave(bool fullBarFirst) {
        ClearStreams();
        arrays_.noteCount = arrays_.symbolCount = 0;
        AddSymbol(32 + 4, 380, 394, 4, 8);
        AddSymbol(32 + 4, 380, 394, 8, 12);
        int16_t x = 420;
        if (fullBarFirst) {
            for (int i = 0; i < 4; ++i, x += 60) {
                AddNote(x, 16, 5);
            }
            AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
            x += 40;
        }
        return x;
    }
    // Finishes the one stave and its page, checks the stream, and answers the first placeholder after the
    // full bar that FourFourStave put first, if it did; `chords` takes the stream's chords.
    ByteList FinishedPlaceholderAfterFullBar(bool fullBarFirst, int32_t* chords) {
        EXPECT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false));
        EXPECT_TRUE(FinishPage());
        const ByteList s = Stream(1);
        EXPECT_EQ(ScoreStream_Check(s.data(), static_cast<int32_t>(s.size()), nullptr), nullptr);
        return PlaceholderAfterChords(s, fullBarFirst ? 4 : 0, chords);
    }
    // The page as SetUp left it, for a table of pages in one test.
    void ResetPage() {
        ClearStreams();
        PageFinishing_Reset();
        RecogPageBuffer.itemCount = 0;
        arrays_.noteCount = arrays_.symbolCount = 0;
        staves_.resize(1);
    }
    static ByteList Span(ByteList stream) {
        int32_t end = static_cast<int32_t>(stream.size());
        ResolveSpanLengths(stream.data(), 0, &end);
        ConvertTieSlurs(stream.data(), 0, end, 1);
        return stream;
    }
};

// The first placeholder of the page's first bar, right after the stave-group start item.
ByteList FirstPlaceholder(const ByteList& stream) {
    return stream.size() >= 9 ? ByteList(stream.begin() + 7, stream.begin() + 9) : ByteList{};
}

// The first placeholder (a time-signature item that is not the printed one) after `chordsBefore` chords
// of the stream; `chords` takes the number of chords in the whole stream.
ByteList PlaceholderAfterChords(const ByteList& s, int32_t chordsBefore, int32_t* chords) {
    ByteList found;
    *chords = 0;
    for (int32_t pos = 0; pos < static_cast<int32_t>(s.size());) {
        const int32_t length = ScoreStream_ItemLength(s.data(), static_cast<int32_t>(s.size()), pos);
        if (length <= 0) {
            ADD_FAILURE() << "no whole item at " << pos;
            break;
        }
        const uint8_t* item = s.data() + pos;
        if ((item[0] & 7) == kItemTimeSig && (item[1] & 0x88) != 0 && *chords == chordsBefore &&
            found.empty()) {
            found = ByteList(item, item + 2);
        }
        *chords += (item[0] & 7) == kItemChord ? 1 : 0;
        pos += length;
    }
    return found;
}

TEST_F(PageFinishingTest, SixEighthsWhenQuaversOutnumberCrotchets) {
    TwoStavesTwoBars(6, 4);
    ASSERT_TRUE(FinishPage());
    EXPECT_EQ(FirstPlaceholder(Stream(1)), (ByteList{0x33, 0x44}));
    EXPECT_EQ(FirstPlaceholder(Stream(2)), (ByteList{0x33, 0x44}));
    for (int slot : {1, 2}) {
        const ByteList s = Stream(slot);
        EXPECT_EQ(ScoreStream_Check(s.data(), static_cast<int32_t>(s.size()), nullptr), nullptr);
    }
}

TEST_F(PageFinishingTest, ThreeFourWhenCrotchetsOutnumberQuavers) {
    TwoStavesTwoBars(3, 5);
    ASSERT_TRUE(FinishPage());
    EXPECT_EQ(FirstPlaceholder(Stream(1)), (ByteList{0x1B, 0x45}));
    EXPECT_EQ(FirstPlaceholder(Stream(2)), (ByteList{0x1B, 0x45}));
}

// No signature printed and none in force: a bar longer than the 4/4 that the score's readers then assume
// keeps its notes through a hidden signature of its own length; a standard length gets its visible one as
// above, and a shorter bar, which loses nothing, keeps its placeholder.
TEST_F(PageFinishingTest, AnUnmetredPageKeepsLongBarsWholeWithAHiddenSignature) {
    struct Case {
        int perBar;
        int32_t value;
        ByteList placeholder;
    } const cases[] = {
        {15, 4, {0x7B, 0x0C}},  // 15 quavers: 15/8, hidden
        {5, 5, {0x2B, 0x0D}},   // 5 crotchets: 5/4, hidden
        {9, 5, {0x4B, 0x0D}},   // 9 crotchets: 9/4, hidden
        {7, 4, {0x03, 0x80}},   // 7 quavers fit in 4/4: left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perBar);
        ResetPage();
        TwoStavesTwoBars(c.perBar, c.value);
        ASSERT_TRUE(FinishPage());
        for (int slot : {1, 2}) {
            const ByteList s = Stream(slot);
            EXPECT_EQ(FirstPlaceholder(s), c.placeholder);
            EXPECT_EQ(ScoreStream_Check(s.data(), static_cast<int32_t>(s.size()), nullptr), nullptr);
        }
    }
}

// Once the staves' agreement has given an unprinted page its metre, a longer bar is a misreading for the
// rhythm correction to mend against that metre, not a bar of its own length.
TEST_F(PageFinishingTest, AFilledInMetreEndsTheUnmetredReading) {
    TwoStavesBars({4, 4, 4, 5}, 5);
    ASSERT_TRUE(FinishPage());
    const ByteList s = Stream(1);
    std::vector<ByteList> signatures;
    for (int32_t pos = 0; pos < static_cast<int32_t>(s.size());) {
        const int32_t length = ScoreStream_ItemLength(s.data(), static_cast<int32_t>(s.size()), pos);
        ASSERT_GT(length, 0);
        if ((s[static_cast<size_t>(pos)] & 7) == kItemTimeSig) {
            signatures.emplace_back(s.begin() + pos, s.begin() + pos + 2);
        }
        pos += length;
    }
    ASSERT_FALSE(signatures.empty());
    EXPECT_EQ(signatures.front(), (ByteList{0x23, 0x65}));  // 4/4 as the common-time sign
    for (const ByteList& sig : signatures) {
        EXPECT_NE(sig[1] & 0x8F, 0x0D) << "a hidden signature of crotchets";
    }
}

// The time signature items of a stream in order, placeholders left unfilled included.
std::vector<ByteList> Signatures(const ByteList& s) {
    std::vector<ByteList> signatures;
    for (int32_t pos = 0; pos < static_cast<int32_t>(s.size());) {
        const int32_t length = ScoreStream_ItemLength(s.data(), static_cast<int32_t>(s.size()), pos);
        if (length <= 0) {
            break;
        }
        if ((s[static_cast<size_t>(pos)] & 7) == kItemTimeSig) {
            signatures.emplace_back(s.begin() + pos, s.begin() + pos + 2);
        }
        pos += length;
    }
    return signatures;
}

// A short first bar on a page that prints no signature (a pickup, a free bar) is no metre for the bars
// after it: a longer bar keeps all its notes through a hidden signature of its own length instead of being
// cut to the first bar's. A first bar of 4/4 or more still gives the page its metre (test above). A first
// bar shorter than the next is a pickup: it keeps its own length, hidden, and is not filled out to 4/4.
TEST_F(PageFinishingTest, AShortFirstBarIsNoMetreForAnUnprintedPage) {
    const ByteList kOpen{0x03, 0x80};  // a placeholder left as it was
    struct Case {
        std::vector<int> bars;
        int32_t value;
        std::vector<ByteList> signatures;
    } const cases[] = {
        // 3/8 hidden, then 6/8 (held as 3/4) and 15/8 of quavers, each hidden at its own length
        {{3, 6, 15}, 4, {{0x1B, 0x0C}, kOpen, {0x1B, 0x0D}, {0x7B, 0x0C}, kOpen}},
        // 3/8 printed, then 5/8 and 7/8 hidden: each shorter than 4/4 yet longer than 3/8
        {{3, 5, 7}, 4, {{0x1B, 0x44}, kOpen, {0x2B, 0x0C}, {0x3B, 0x0C}, kOpen}},
        // a crotchet's pickup, hidden, then 4/4 twice
        {{1, 4, 4}, 5, {{0x0B, 0x0D}, kOpen, {0x23, 0x65}, kOpen, kOpen}},
        // most bars in 3/8: the page's metre, the long bar left to the rhythm correction
        {{3, 3, 3, 5}, 4, {{0x1B, 0x44}, kOpen, kOpen, kOpen, kOpen, kOpen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bars[1]);
        ResetPage();
        TwoStavesBars(c.bars, c.value);
        ASSERT_TRUE(FinishPage());
        for (int slot : {1, 2}) {
            const ByteList s = Stream(slot);
            EXPECT_EQ(Signatures(s), c.signatures);
            EXPECT_EQ(ScoreStream_Check(s.data(), static_cast<int32_t>(s.size()), nullptr), nullptr);
        }
    }
}

// Free bars on a page that prints no signature each keep their own length: a shorter bar after a long
// free one is not filled out with rests to the long one's length. A length that no signature of at most
// 31 beats gives exactly is held by the shortest signature of crotchets that is no shorter. A first bar of
// 4/4 makes the page metred only when no bar is half as long again.
TEST_F(PageFinishingTest, FreeBarsEachKeepTheirOwnLength) {
    const ByteList kOpen{0x03, 0x80};
    const ByteList kHidden5{0x2B, 0x0D}, kHidden3{0x1B, 0x0D}, kHidden9{0x4B, 0x0D};
    struct Case {
        std::vector<int> bars;
        int32_t value;
        std::vector<ByteList> signatures;
    } const cases[] = {
        // 5/4, then 3/4 (shorter than the 4/4 assumed, yet not the 5/4 in force), then 9/4
        {{5, 3, 9}, 5, {kHidden5, kOpen, kHidden3, kHidden9, kOpen}},
        // 33 semiquavers: no numerator of five bits; 9/4 holds them, and the equal bar after keeps it
        {{33, 33}, 3, {kHidden9, kOpen, kOpen, kOpen}},
        // a first bar of 4/4 is no metre for a bar twice as long after it, which keeps its eight crotchets:
        // the page's last bar, it takes the standard 4/2 of that length, hidden
        {{4, 8}, 5, {kOpen, kOpen, {0x23, 0x0E}, kOpen}},
        // but it is one for a bar a crotchet longer, a misreading for the rhythm correction
        {{4, 5}, 5, {{0x23, 0x65}, kOpen, kOpen, kOpen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bars[0]);
        ResetPage();
        TwoStavesBars(c.bars, c.value);
        ASSERT_TRUE(FinishPage());
        for (int slot : {1, 2}) {
            const ByteList s = Stream(slot);
            EXPECT_EQ(Signatures(s), c.signatures);
            EXPECT_EQ(ScoreStream_Check(s.data(), static_cast<int32_t>(s.size()), nullptr), nullptr);
        }
    }
}

// A long free first bar (a clef or a signature misread as notes ahead of the bar's own) is no metre for
// the bars after it: they are not mended toward its length, which stretched every crotchet of the page
// into tuplets that no reader could place. The bars of 4/4 keep their notes as read.
TEST_F(PageFinishingTest, ALongFreeFirstBarLeavesTheBarsAfterItAlone) {
    TwoStavesBars({6, 4, 4, 4}, 5);
    ASSERT_TRUE(FinishPage());
    const ByteList kOpen{0x03, 0x80};
    for (int slot : {1, 2}) {
        const ByteList s = Stream(slot);
        EXPECT_EQ(Signatures(s),
                  (std::vector<ByteList>{{0x33, 0x0D}, kOpen, {0x23, 0x65}, kOpen, kOpen, kOpen}));
        int32_t chords = 0, spans = 0;
        std::vector<uint8_t> values;
        for (int32_t pos = 0; pos < static_cast<int32_t>(s.size());) {
            const int32_t length = ScoreStream_ItemLength(s.data(), static_cast<int32_t>(s.size()), pos);
            ASSERT_GT(length, 0);
            const int kind = s[static_cast<size_t>(pos)] & 7;
            chords += kind == kItemChord ? 1 : 0;
            spans += kind == kItemSpan ? 1 : 0;
            if (kind == kItemChord) {
                values.push_back(s[static_cast<size_t>(pos) + 1]);
            }
            pos += length;
        }
        EXPECT_EQ(chords, 18);
        EXPECT_EQ(spans, 0);
        EXPECT_EQ(std::count(values.begin(), values.end(), values.front()), 18) << "a value changed";
    }
}

TEST_F(PageFinishingTest, ASignatureInForceIsNotRepeatedInTheNextSystem) {
    staves_.push_back(Stave(300, 1000, 1, 1));
    for (int32_t group = 0; group < 2; ++group) {
        arrays_.noteCount = arrays_.symbolCount = 0;
        int16_t x = 420;
        for (int bar = 0; bar < 2; ++bar) {
            for (int i = 0; i < 3; ++i, x += 60) {
                AddNote(x, 16, 5);
            }
            AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
            x += 40;
        }
        ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), group, 2, false));
    }
    ASSERT_TRUE(FinishPage());
    const ByteList s = Stream(1);
    EXPECT_EQ(FirstPlaceholder(s), (ByteList{0x1B, 0x45}));
    // The second system's part begins after the first end-of-bar byte with its start item.
    int32_t pos = 0;
    while (pos < static_cast<int32_t>(s.size()) && s[static_cast<size_t>(pos)] != 0x80) {
        const int32_t length = ScoreStream_ItemLength(s.data(), static_cast<int32_t>(s.size()), pos);
        ASSERT_GT(length, 0);
        pos += length;
    }
    const auto second = s.begin() + pos + 1;
    ASSERT_LT(second + 9, s.end());
    EXPECT_EQ(*second, 0x87);
    EXPECT_EQ(ByteList(second + 7, second + 9), (ByteList{0x03, 0x80}));
}

TEST_F(PageFinishingTest, ABeamedPairOfQuaversCountsAsACrotchet) {
    // Six quavers a bar in beamed pairs: three crotchet-long runs a bar, so 3/4 rather than 6/8.
    staves_.push_back(Stave(300, 900, 0, 2));
    MainPageBuffer.streamCount = 3;
    for (int16_t stave = 0; stave < 2; ++stave) {
        int16_t x = 420;
        for (int bar = 0; bar < 2; ++bar) {
            for (int i = 0; i < 6; ++i, x += 60) {
                NoteRecord& n = AddNote(x, 16, 4, stave);
                n.beamFlags[0] = 1;
                n.beamFlags[1] = i % 2 == 0 ? 1 : 0;
            }
            AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12, stave);
            x += 40;
        }
    }
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 2, false));
    ASSERT_TRUE(FinishPage());
    EXPECT_EQ(FirstPlaceholder(Stream(1)), (ByteList{0x1B, 0x45}));
}

TEST_F(PageFinishingTest, AFirstBarIsAPickupOnlyWhenNoStaveFillsIt) {
    // 4/4 on two staves. A beam of eight quavers crossing between them: five heads drawn on the upper
    // stave with hidden rests standing in for the three drawn on the lower one. Neither stave's notes fill
    // the bar, but the upper one's do with its hidden rests: the bar is whole and keeps its five notes.
    // Three quavers on each stave and no hidden rest make a true 3/8 pickup.
    struct Case {
        const char* name;
        bool crossing;
        ByteList placeholder;
        int upperChords;
    };
    const Case cases[] = {
        {"crossing beam", true, {0x03, 0x80}, 5},
        {"true pickup", false, {0x1B, 0x0C}, 3},
    };
    const bool lowerHead[8] = {true, false, true, false, false, false, true, false};
    staves_.push_back(Stave(300, 900, 0, 2));
    MainPageBuffer.streamCount = 3;
    for (const Case& c : cases) {
        ClearStreams();
        arrays_.noteCount = arrays_.symbolCount = 0;
        for (int16_t stave = 0; stave < 2; ++stave) {
            AddSymbol(32 + 4, 380, 394, 4, 8, stave);
            AddSymbol(32 + 4, 380, 394, 8, 12, stave);
            for (int i = 0; i < 8; ++i) {
                const int16_t left = static_cast<int16_t>(420 + 60 * i);
                if (!c.crossing && i >= 3) {
                    break;
                }
                if (c.crossing && stave == 0 && lowerHead[i]) {
                    AddSymbol(kSymbolRestBase + 4, left, static_cast<int16_t>(left + 20), 6, 10, stave)
                        .originFlag = 1;
                } else if (!c.crossing || stave == 0 || lowerHead[i]) {
                    AddNote(left, stave == 0 ? 14 : 20, 4, stave);
                }
            }
            AddSymbol(48, 900, 904, 4, 12, stave);
        }
        ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 2, false)) << c.name;
        ASSERT_TRUE(FinishPage()) << c.name;
        for (int slot : {1, 2}) {
            // The visible 4/4 stands right after the start item; the bar's placeholder follows it.
            const ByteList s = Stream(slot);
            ASSERT_GE(s.size(), 11u) << c.name;
            EXPECT_EQ(ByteList(s.begin() + 9, s.begin() + 11), c.placeholder) << c.name << " stream " << slot;
        }
        const ByteList upper = Stream(1);
        int chords = 0;
        for (int32_t pos = 0; pos < static_cast<int32_t>(upper.size());) {
            const int32_t length =
                ScoreStream_ItemLength(upper.data(), static_cast<int32_t>(upper.size()), pos);
            ASSERT_GT(length, 0) << c.name;
            chords += (upper[static_cast<size_t>(pos)] & 7) == kItemChord ? 1 : 0;
            pos += length;
        }
        EXPECT_EQ(chords, c.upperChords) << c.name;
    }
}

// A last bar of three crotchets under a printed 4/4, alone or after a full bar. When no bar line follows
// it (an engraver ends a piece that has no final bar line so), the bar keeps its own length, a hidden 3/4,
// as it does with a bar line after it, rather than a 4/4 that the export pads with rests the page does not
// show. A last bar of five quavers, a length no standard signature gives, keeps its own too: a hidden 5/8,
// with a plain bar line after it as without one.
TEST_F(PageFinishingTest, AShortLastBarWithoutABarLineKeepsItsLength) {
    struct Case {
        bool fullBarFirst;
        bool barLine;
        int notes;
        int32_t value;
        ByteList last;  // the short bar's first placeholder
    };
    const Case cases[] = {
        {false, true, 3, 5, {0x1B, 0x0D}},  {false, false, 3, 5, {0x1B, 0x0D}},
        {true, false, 3, 5, {0x1B, 0x0D}},  {true, true, 3, 5, {0x1B, 0x0D}},
        {false, false, 5, 4, {0x2B, 0x0C}}, {true, false, 5, 4, {0x2B, 0x0C}},
        {false, true, 5, 4, {0x2B, 0x0C}},  {true, true, 5, 4, {0x2B, 0x0C}},
    };
    for (const Case& c : cases) {
        int16_t x = FourFourStave(c.fullBarFirst);
        for (int i = 0; i < c.notes; ++i, x += 60) {
            AddNote(x, 16, c.value);
        }
        if (c.barLine) {
            AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
        }
        // The short bar's first placeholder before its first chord.
        int32_t chords = 0;
        EXPECT_EQ(FinishedPlaceholderAfterFullBar(c.fullBarFirst, &chords), c.last)
            << "full bar first " << c.fullBarFirst << ", bar line " << c.barLine << ", " << c.notes
            << " notes";
    }
}

// A last bar of minims that runs past the printed 4/4 (no tuplet or drop fits it) keeps every note: a
// hidden signature of its own length (3/2 for three, a standard length; 10/4 for five, which none gives),
// where the printed one would have the score's readers drop the notes past its fourth beat. After a full
// bar as alone.
TEST_F(PageFinishingTest, ALastBarPastItsSignatureKeepsAllItsNotes) {
    struct Case {
        bool fullBarFirst;
        int notes;
        ByteList last;  // the long bar's first placeholder
    };
    const Case cases[] = {
        {false, 3, {0x1B, 0x0E}}, {true, 3, {0x1B, 0x0E}}, {false, 5, {0x53, 0x0D}}, {true, 5, {0x53, 0x0D}}};
    for (const Case& c : cases) {
        int16_t x = FourFourStave(c.fullBarFirst);
        for (int i = 0; i < c.notes; ++i, x += 90) {
            AddNote(x, 16, 6);
        }
        AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
        int32_t chords = 0;
        EXPECT_EQ(FinishedPlaceholderAfterFullBar(c.fullBarFirst, &chords), c.last)
            << "full bar first " << c.fullBarFirst << ", " << c.notes << " minims";
        EXPECT_EQ(chords, c.notes + (c.fullBarFirst ? 4 : 0)) << c.notes << " minims";
    }
}

// A last bar that prints a signature of its own after the page's 4/4 is measured against that one. When its
// notes run past it (three minims under 2/4; a minim and a crotchet, or a breve, a minim and a quaver, under
// 1/8, a misread or a sum of signatures printed as its last term) they all stay, under a hidden signature
// of their length that comes after the printed one: the bar's placeholder stands ahead of the printed
// signature, which would otherwise rule the bar and have the score's readers drop every note past it. The
// printed signature keeps its rectangle, the hidden one takes the placeholder's. A bar that fits its
// printed signature is left alone.
TEST_F(PageFinishingTest, ALastBarPastItsOwnPrintedSignatureKeepsAllItsNotes) {
    const ByteList kOpen{0x03, 0x80};
    struct Case {
        int32_t numerator, denominator;
        std::vector<int32_t> values;
        std::vector<ByteList> signatures;  // the last bar's, in order
    } const cases[] = {
        {2, 4, {6, 6, 6}, {{0x13, 0x05}, {0x1B, 0x0E}}},
        {1, 8, {6, 5}, {{0x0B, 0x04}, {0x1B, 0x0D}}},
        {1, 8, {8, 6, 4}, {{0x0B, 0x04}, {0xAB, 0x0C}}},
        {2, 4, {5, 5}, {kOpen, {0x13, 0x05}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.numerator << "/" << c.denominator << ", " << c.values.size() << " notes");
        ResetPage();
        int16_t x = FourFourStave(true);
        const int16_t signatureLeft = x;
        AddSymbol(static_cast<uint16_t>(32 + c.numerator), x, static_cast<int16_t>(x + 14), 4, 8);
        AddSymbol(static_cast<uint16_t>(32 + c.denominator), x, static_cast<int16_t>(x + 14), 8, 12);
        x += 40;
        for (const int32_t value : c.values) {
            AddNote(x, 16, value);
            x += 90;
        }
        AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
        ByteList s;
        ASSERT_NO_FATAL_FAILURE(FinishedStream(&s));
        // The last bar's signatures with their item indexes, and its chords.
        std::vector<ByteList> signatures;
        std::vector<int32_t> indexes;
        int32_t barLines = 0, chords = 0, index = 0;
        for (int32_t pos = 0; pos < static_cast<int32_t>(s.size());) {
            const int32_t length = ScoreStream_ItemLength(s.data(), static_cast<int32_t>(s.size()), pos);
            ASSERT_GT(length, 0);
            const uint8_t* item = s.data() + pos;
            const int kind = item[0] & 7;
            barLines += kind == kItemBar && item[0] < 0x80 ? 1 : 0;
            if (barLines == 1 && kind == kItemTimeSig) {
                signatures.emplace_back(item, item + 2);
                indexes.push_back(index);
            }
            chords += barLines == 1 && kind == kItemChord ? 1 : 0;
            index += kind == kItemBar && item[0] >= 0x80 ? 0 : 1;
            pos += length;
        }
        EXPECT_EQ(signatures, c.signatures);
        EXPECT_EQ(chords, static_cast<int32_t>(c.values.size()));
        ASSERT_EQ(indexes.size(), 2u);
        const size_t printed = c.signatures[0] == kOpen ? 1 : 0;
        EXPECT_EQ(Rect(indexes[printed]).left, signatureLeft);
        EXPECT_EQ(Rect(indexes[printed]).right, signatureLeft + 14);
        EXPECT_EQ(Rect(indexes[1 - printed]).left, Rect(indexes[1 - printed]).right);
    }
}

// A first bar that prints its signature and whose notes run past it (a minim and a crotchet under 2/4:
// tuplets whose numbers the page does not show) keeps them all under a hidden signature of their length
// after the printed one, whether the next bar reads as long or not: the score's readers would otherwise
// drop the notes past the printed length. A bar that reads twice its signature or more holds misread
// values, and the printed signature rules it.
TEST_F(PageFinishingTest, AFirstBarPastItsPrintedSignatureKeepsItsNotes) {
    struct Case {
        std::vector<std::vector<int32_t>> bars;  // value codes of each bar's notes
        std::vector<ByteList> signatures;        // the first bar's, open placeholders aside
    } const cases[] = {
        {{{6, 5}, {6, 5}}, {{0x13, 0x05}, {0x1B, 0x0D}}},
        {{{6, 5}, {6, 5}, {6, 5}}, {{0x13, 0x05}, {0x1B, 0x0D}}},
        {{{6, 4, 4}, {6, 4, 4}}, {{0x13, 0x05}, {0x33, 0x0C}}},  // quavers: 6/8
        {{{6, 5}, {6}}, {{0x13, 0x05}, {0x1B, 0x0D}}},
        {{{7}, {7}}, {{0x13, 0x05}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bars[0].size() << " notes then " << c.bars[1].size());
        ResetPage();
        AddSymbol(32 + 2, 380, 394, 4, 8);
        AddSymbol(32 + 4, 380, 394, 8, 12);
        int16_t x = 420;
        for (const std::vector<int32_t>& bar : c.bars) {
            for (const int32_t value : bar) {
                AddNote(x, 16, value);
                x += 70;
            }
            AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
            x += 40;
        }
        ByteList s;
        ASSERT_NO_FATAL_FAILURE(FinishedStream(&s));
        std::vector<ByteList> signatures;
        int32_t barLines = 0;
        for (int32_t pos = 0; pos < static_cast<int32_t>(s.size());) {
            const int32_t length = ScoreStream_ItemLength(s.data(), static_cast<int32_t>(s.size()), pos);
            ASSERT_GT(length, 0);
            const uint8_t* item = s.data() + pos;
            barLines += (item[0] & 7) == kItemBar && item[0] < 0x80 ? 1 : 0;
            if (barLines == 0 && (item[0] & 7) == kItemTimeSig && item[1] != 0x80) {
                signatures.emplace_back(item, item + 2);
            }
            pos += length;
        }
        EXPECT_EQ(signatures, c.signatures);
    }
}

TEST_F(PageFinishingTest, ABarOfNoStandardLengthAfterAPickupReturnsToTheSignature) {
    // 4/4 printed; a pickup of three quavers, then a bar of five minims, whose length is no standard
    // one, then a full bar. The pickup's hidden 3/8 rules its own bar only: the second bar's placeholder
    // brings 4/4 back, hidden, so the readers do not cut that bar after three quavers' time.
    AddSymbol(32 + 4, 380, 394, 4, 8);
    AddSymbol(32 + 4, 380, 394, 8, 12);
    int16_t x = 420;
    const int kBars[3][2] = {{3, 4}, {5, 6}, {4, 5}};  // notes and value code of each bar
    for (const auto& bar : kBars) {
        for (int i = 0; i < bar[0]; ++i, x += 60) {
            AddNote(x, 16, bar[1]);
        }
        AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
        x += 40;
    }
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false));
    ASSERT_TRUE(FinishPage());
    const ByteList s = Stream(1);
    // The signatures written, placeholders left unfilled (3, 0x80) aside.
    std::vector<ByteList> signatures;
    for (int32_t pos = 0; pos < static_cast<int32_t>(s.size());) {
        const int32_t length = ScoreStream_ItemLength(s.data(), static_cast<int32_t>(s.size()), pos);
        ASSERT_GT(length, 0);
        if ((s[static_cast<size_t>(pos)] & 7) == kItemTimeSig && s[static_cast<size_t>(pos) + 1] != 0x80) {
            signatures.emplace_back(s.begin() + pos, s.begin() + pos + 2);
        }
        pos += length;
    }
    // The printed 4/4, the pickup's own length (3/8, hidden), then 4/4 again, hidden.
    EXPECT_EQ(signatures, (std::vector<ByteList>{{0x23, 0x05}, {0x1B, 0x0C}, {0x23, 0x0D}}));
}

TEST_F(PageFinishingTest, APickupsLengthHoldsForTheFirstBarAlone) {
    // 4/4 printed, a one-crotchet pickup, then bars of a semibreve. The bar after the pickup brings the
    // printed signature back through its own placeholder. When that bar gives no length (a second voice
    // enters late with no rest before it, which no stave can solve) and the bar after it is the page's
    // last, the printed signature still comes back, hidden, and the last semibreve is not cut to the
    // pickup's crotchet.
    struct Case {
        const char* name;
        bool lateVoice;
        int fullBars;
    };
    const Case cases[] = {
        {"the last bar after the pickup", false, 1},
        {"two bars after the pickup", false, 2},
        {"a bar with no length, then the last", true, 2},
    };
    for (const Case& c : cases) {
        ClearStreams();
        arrays_.noteCount = arrays_.symbolCount = 0;
        AddSymbol(32 + 4, 380, 394, 4, 8);
        AddSymbol(32 + 4, 380, 394, 8, 12);
        AddNote(420, 17, 5);
        AddSymbol(48, 480, 484, 4, 12);
        int16_t x = 520;
        for (int bar = 0; bar < c.fullBars; ++bar, x += 300) {
            AddNote(x, 17, 7);
            if (c.lateVoice && bar == 0) {
                NoteRecord& late = AddNote(static_cast<int16_t>(x + 120), 10, 5);
                late.stemDown = 1;
                late.stemRight = 0;
                late.stemLength[kStemUpRight] = 0;
                late.stemShape[kStemUpRight] = 0;
                late.stemLength[kStemDownLeft] = 3;
                late.stemShape[kStemDownLeft] = 12;
            }
            AddSymbol(48, static_cast<int16_t>(x + 260), static_cast<int16_t>(x + 264), 4, 12);
        }
        ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false)) << c.name;
        ASSERT_TRUE(FinishPage()) << c.name;
        const ByteList s = Stream(1);
        std::vector<ByteList> signatures;
        int lastBarChords = 0, chordsInBar = 0;
        for (int32_t pos = 0; pos < static_cast<int32_t>(s.size());) {
            const int32_t length = ScoreStream_ItemLength(s.data(), static_cast<int32_t>(s.size()), pos);
            ASSERT_GT(length, 0) << c.name;
            const uint8_t* item = s.data() + pos;
            if ((item[0] & 7) == kItemTimeSig && (item[1] & 0x80) == 0) {
                signatures.push_back(ByteList(item, item + 2));
            }
            if ((item[0] & 7) == kItemBar && item[0] < 0x80) {
                lastBarChords = chordsInBar;
                chordsInBar = 0;
            }
            chordsInBar += (item[0] & 7) == kItemChord ? 1 : 0;
            pos += length;
        }
        // The printed 4/4, the pickup's hidden 1/4, the printed 4/4 again hidden.
        ASSERT_GE(signatures.size(), 3u) << c.name;
        EXPECT_EQ(signatures[0], (ByteList{0x23, 0x05})) << c.name;
        EXPECT_EQ(signatures[1], (ByteList{0x0B, 0x0D})) << c.name;
        EXPECT_EQ(signatures[2], (ByteList{0x23, 0x0D})) << c.name;
        EXPECT_EQ(lastBarChords, 1) << c.name << ": the last bar's semibreve";
    }
}

// The signatures a finished stream holds, printed or hidden, in order: placeholders left open aside.
std::vector<ByteList> WrittenSignatures(const ByteList& s) {
    std::vector<ByteList> signatures;
    for (int32_t pos = 0; pos < static_cast<int32_t>(s.size());) {
        const int32_t length = ScoreStream_ItemLength(s.data(), static_cast<int32_t>(s.size()), pos);
        if (length <= 0) {
            ADD_FAILURE() << "no whole item at " << pos;
            break;
        }
        if ((s[static_cast<size_t>(pos)] & 7) == kItemTimeSig && s[static_cast<size_t>(pos) + 1] != 0x80) {
            signatures.emplace_back(s.begin() + pos, s.begin() + pos + 2);
        }
        pos += length;
    }
    return signatures;
}

// A pickup of a semiquaver, of a dotted quaver, or of a quaver and a semiquaver has a length no standard
// signature gives. It keeps that length, hidden, and the bar after it brings the printed signature back:
// the first bar is not filled out to a full bar with rests the page does not show, nor its semiquaver
// made a quaver toward the signature. A quaver's pickup, a standard length, keeps its own as before.
TEST_F(PageFinishingTest, APickupOfSemiquaversKeepsItsOwnLength) {
    struct Case {
        const char* name;
        int32_t numerator, denominator;
        std::vector<std::pair<int32_t, int16_t>> pickup;  // value codes and dots
        ByteList printed, pickupLength, full;             // the signatures written, in order
    } const cases[] = {
        {"a semiquaver in 6/8", 6, 8, {{3, 0}}, {0x33, 0x04}, {0x0B, 0x0B}, {0x33, 0x0C}},
        {"a dotted quaver in 6/8", 6, 8, {{4, 1}}, {0x33, 0x04}, {0x1B, 0x0B}, {0x33, 0x0C}},
        {"a dotted quaver in 2/4", 2, 4, {{4, 1}}, {0x13, 0x05}, {0x1B, 0x0B}, {0x13, 0x0D}},
        {"a quaver and a semiquaver in 2/4",
         2,
         4,
         {{4, 0}, {3, 0}},
         {0x13, 0x05},
         {0x1B, 0x0B},
         {0x13, 0x0D}},
        {"a quaver in 6/8", 6, 8, {{4, 0}}, {0x33, 0x04}, {0x0B, 0x0C}, {0x33, 0x0C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPage();
        AddSymbol(static_cast<uint16_t>(32 + c.numerator), 380, 394, 4, 8);
        AddSymbol(static_cast<uint16_t>(32 + c.denominator), 380, 394, 8, 12);
        int16_t x = 420;
        for (const auto& [value, dots] : c.pickup) {
            AddNote(x, 16, value).dots = dots;
            x += 60;
        }
        AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
        x += 40;
        // Two full bars of the signature's own value.
        const int32_t value = c.denominator == 8 ? 4 : 5;
        for (int bar = 0; bar < 2; ++bar) {
            for (int i = 0; i < c.numerator; ++i, x += 60) {
                AddNote(x, 16, value);
            }
            AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
            x += 40;
        }
        ByteList s;
        ASSERT_NO_FATAL_FAILURE(FinishedStream(&s));
        EXPECT_EQ(WrittenSignatures(s), (std::vector<ByteList>{c.printed, c.pickupLength, c.full}));
    }
}

// A first bar of seven quavers under 4/4 is no pickup: longer than half the bar and of no standard length,
// it has more likely lost a note or rest (a quaver rest blurred away), and it is read in the printed
// signature, which alone is written, with no hidden length of its own.
TEST_F(PageFinishingTest, AFirstBarLongerThanHalfItsSignatureIsNoPickup) {
    ResetPage();
    AddSymbol(32 + 4, 380, 394, 4, 8);
    AddSymbol(32 + 4, 380, 394, 8, 12);
    int16_t x = 420;
    for (int i = 0; i < 7; ++i, x += 60) {
        AddNote(x, 16, 4);
    }
    for (int bar = 0; bar < 3; ++bar) {
        AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
        x += 40;
        for (int i = 0; i < (bar < 2 ? 4 : 0); ++i, x += 60) {
            AddNote(x, 16, 5);
        }
    }
    ByteList s;
    ASSERT_NO_FATAL_FAILURE(FinishedStream(&s));
    EXPECT_EQ(WrittenSignatures(s), (std::vector<ByteList>{{0x23, 0x05}}));
}

// A first bar as long as the signature it prints keeps it even when no standard signature gives that
// length (five crotchets in 5/4, five quavers in 5/8) and a longer metre follows (3/2, 6/8): it is not
// given the later metre's length, which the export would fill out with rests, nor are the bars after it.
TEST_F(PageFinishingTest, AnOpeningMetreOfNoStandardLengthIsKeptBeforeALongerOne) {
    struct Case {
        int32_t numerator, denominator, value;  // the opening metre and its notes' value code
        int32_t laterNumerator, laterDenominator, laterValue;
        ByteList opening, later;  // the printed signatures
    } const cases[] = {
        {5, 4, 5, 3, 2, 6, {0x2B, 0x05}, {0x1B, 0x06}},
        {5, 8, 4, 6, 8, 4, {0x2B, 0x04}, {0x33, 0x04}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " then " << c.laterNumerator
                                        << "/" << c.laterDenominator);
        ResetPage();
        AddSymbol(static_cast<uint16_t>(32 + c.numerator), 380, 394, 4, 8);
        AddSymbol(static_cast<uint16_t>(32 + c.denominator), 380, 394, 8, 12);
        int16_t x = 420;
        for (int bar = 0; bar < 2; ++bar) {
            for (int i = 0; i < c.numerator; ++i, x += 60) {
                AddNote(x, 16, c.value);
            }
            AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
            x += 40;
        }
        AddSymbol(static_cast<uint16_t>(32 + c.laterNumerator), x, static_cast<int16_t>(x + 14), 4, 8);
        AddSymbol(static_cast<uint16_t>(32 + c.laterDenominator), x, static_cast<int16_t>(x + 14), 8, 12);
        x += 40;
        for (int bar = 0; bar < 2; ++bar) {
            for (int i = 0; i < c.laterNumerator; ++i, x += 90) {
                AddNote(x, 16, c.laterValue);
            }
            AddSymbol(48, x, static_cast<int16_t>(x + 4), 4, 12);
            x += 40;
        }
        ByteList s;
        ASSERT_NO_FATAL_FAILURE(FinishedStream(&s));
        EXPECT_EQ(WrittenSignatures(s), (std::vector<ByteList>{c.opening, c.later}));
    }
}

TEST_F(PageFinishingTest, WithoutAdvancedCorrectionPlaceholdersStay) {
    TwoStavesTwoBars(3, 5);
    ReadingSettings.advancedCorrection = 0;
    const ByteList before = Stream(1);
    ASSERT_TRUE(FinishPage());
    EXPECT_EQ(Stream(1), before);
    EXPECT_EQ(FirstPlaceholder(Stream(1)), (ByteList{0x03, 0x80}));
}

TEST_F(PageFinishingTest, BarsBeyondTheTablesKeepTheirPlaceholders) {
    // 70 bars in one system: the consensus covers bars 0 to 63; the rest keep 3, 0x80.
    int16_t x = 400;
    for (int bar = 0; bar < 70; ++bar) {
        AddNote(x, 16, 5);
        AddSymbol(48, static_cast<int16_t>(x + 24), static_cast<int16_t>(x + 26), 4, 12);
        x = static_cast<int16_t>(x + 28);
    }
    ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 1, false));
    ASSERT_TRUE(FinishPage());
    const ByteList s = Stream(1);
    EXPECT_EQ(ScoreStream_Check(s.data(), static_cast<int32_t>(s.size()), nullptr), nullptr);
    // The placeholder after the 70th bar line is still a placeholder.
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(ByteList(s.end() - 3, s.end()), (ByteList{0x03, 0x80, 0x80}));
    // The first bar got 1/4 (one crotchet a bar).
    EXPECT_EQ(FirstPlaceholder(s), (ByteList{0x0B, 0x45}));
}

TEST_F(PageFinishingTest, SpanLengthsAndTies) {
    const ByteList chord = {0x0C, 0x14, 0x00, 0x00, 0x00, 16};
    const ByteList other = {0x0C, 0x14, 0x00, 0x00, 0x00, 18};
    const ByteList three = {0x1C, 0x14, 0x00, 0x00, 0x00, 12, 14, 16};
    const ByteList five = {0x2C, 0x14, 0x00, 0x00, 0x00, 12, 14, 16, 18, 20};
    struct Case {
        const char* name;
        ByteList in, out;
    };
    const Case cases[] = {
        {"never closed", Concat({{0x8E, 0xFF, 0xFF, 9, 9}, chord}), Concat({{0xFE, 0, 0, 9, 9}, chord})},
        {"equal chords", Concat({{0x8E, 0, 0, 9, 9}, chord, chord}),
         Concat({{0x96, 0x01, 0, 9, 9}, chord, chord})},
        {"other heads", Concat({{0x8E, 0, 0, 9, 9}, chord, other}),
         Concat({{0x8E, 32, 0, 9, 9}, chord, other})},
        {"three and five", Concat({{0x8E, 0, 0, 9, 9}, three, five}),
         Concat({{0x8E, 32, 0, 9, 9}, three, five})},
        {"no chord after", Concat({chord, {0x8E, 0, 0, 9, 9}}), Concat({chord, {0x96, 0x01, 0, 9, 9}})},
        {"far slur", Concat({{0xF6, 0, 0, 9, 9}, chord, chord}), Concat({{0x8E, 32, 0, 9, 9}, chord, chord})},
        {"tie before", Concat({chord, {0x96, 1, 0, 0, 0}, {0x8E, 0, 0, 9, 9}, chord}),
         Concat({chord, {0x96, 1, 0, 0, 0}, {0xFE, 0, 0, 9, 9}, chord})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Span(c.in), c.out) << c.name;
    }
}

TEST_F(PageFinishingTest, SlursBetweenNotesOnOneLineAreTiesOnlyForTheVoicesNextNote) {
    // Heads on place 16: a slur to one on the same line is a tie only when nothing of the voice lies
    // between them and the second's printed accidental does not change the pitch.
    auto head = [](int accidental, int voice = 0) {
        return ByteList{0x0C,
                        0x14,
                        0x00,
                        0x00,
                        static_cast<uint8_t>(voice << 3),
                        static_cast<uint8_t>(16 | (accidental << 5))};
    };
    constexpr int kNatural = 1, kSharp = 2, kFlat = 3;
    const ByteList neighbour = {0x0C, 0x14, 0x00, 0x00, 0x00, 17};
    const ByteList rest = {0x55, 0x00};
    const ByteList slur = {0x8E, 0, 0, 9, 9}, slurOverOne = {0x8E, 1, 0, 9, 9};
    const ByteList endOfSystem = {kEndOfSystem};
    struct Case {
        const char* name;
        ByteList in;
        uint8_t kind;  // of the span after the finishing
    };
    const Case cases[] = {
        {"next note", Concat({slur, head(0), head(0)}), 0x96},
        {"over a neighbour", Concat({slurOverOne, head(kSharp), neighbour, head(0)}), 0x8E},
        {"over a rest", Concat({slur, head(0), rest, head(0)}), 0x8E},
        {"over the other voice", Concat({slur, head(0), head(0, 1), head(0)}), 0x96},
        {"natural after a sharp", Concat({slur, head(kSharp), head(kNatural)}), 0x8E},
        {"flat after a natural", Concat({slur, head(kNatural), head(kFlat)}), 0x8E},
        {"sharp repeated", Concat({slur, head(kSharp), head(kSharp)}), 0x96},
        {"natural in the system", Concat({slur, head(0), head(kNatural)}), 0x8E},
        {"sharp reprinted on the next system", Concat({slur, head(0), endOfSystem, head(kSharp)}), 0x96},
        {"natural after a sharp on the next system",
         Concat({slur, head(kSharp), endOfSystem, head(kNatural)}), 0x8E},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Span(c.in)[0], c.kind) << c.name;
    }
}

TEST_F(PageFinishingTest, SpanLengthsFollowTheSpansVoice) {
    // Voice 1 chords only count for a span of voice 1; rests of the voice add their duration.
    const ByteList v0 = {0x0C, 0x14, 0x00, 0x00, 0x00, 16};
    const ByteList v1 = {0x0C, 0x14, 0x00, 0x00, 0x08, 16};
    const ByteList rest1 = {0x55, 0x40};
    ByteList in = Concat({{0x8E, 1, 0x40, 9, 9}, v1, v0, rest1, v1, v1});
    int32_t end = static_cast<int32_t>(in.size());
    ResolveSpanLengths(in.data(), 0, &end);
    // After the first chord of voice 1: its rest (32) and two more of its chords (32 each); the span
    // passes one chord, so the length is written at the second.
    EXPECT_EQ(ByteList(in.begin(), in.begin() + 3), (ByteList{0x8E, 96, 0x40}));
}

TEST_F(PageFinishingTest, SlursDeletedOnRequest) {
    ByteList s = {0x8E, 0, 0, 9, 9, 0x96, 1, 0, 0, 0};
    Slurs_DeleteAll(s.data(), 0, static_cast<int32_t>(s.size()));
    EXPECT_EQ(s[0], 0xFE);
    EXPECT_EQ(s[5], 0x96);
}

void* FailAlways(void*, size_t) {
    return nullptr;
}

TEST_F(PageFinishingTest, StreamsThatCannotGrowStayWhole) {
    // Whatever the bar correction would write, a stream that cannot grow keeps whole items.
    TwoStavesTwoBars(5, 4);
    StreamBlockRealloc = FailAlways;
    EXPECT_TRUE(FinishPage());
    StreamBlockRealloc = std::realloc;
    for (int slot : {1, 2}) {
        const ByteList s = Stream(slot);
        EXPECT_EQ(ScoreStream_Check(s.data(), static_cast<int32_t>(s.size()), nullptr), nullptr) << slot;
    }
}

TEST_F(PageFinishingTest, DamagedStreamsEndTheWalks) {
    // A chord claiming more heads than the stream holds: the walks stop before it.
    ByteList s = {0x8E, 0xFF, 0xFF, 9, 9, 0xFC, 0x14};
    int32_t end = static_cast<int32_t>(s.size());
    ResolveSpanLengths(s.data(), 0, &end);
    ConvertTieSlurs(s.data(), 0, end, 1);
    EXPECT_EQ(s[0], 0xFE);
    ASSERT_TRUE(RecogStream_Reserve(1, 8));
    std::memcpy(RecogStreamTable.base[1], s.data(), s.size());
    RecogStreamTable.used[1] = static_cast<int32_t>(s.size());
    EXPECT_TRUE(FinishPage());
}

}  // namespace

namespace {

class DamagedRecordsTest : public WritingTest {};

// Records as a damaged or careless stage might leave them: fields anywhere in their range, marks naming
// records that do not exist. The group and the page are written all the same, into whole items.
TEST_F(DamagedRecordsTest, RandomRecordsBecomeWholeItems) {
    staves_.push_back(Stave(300, 900, 0, 2));
    staves_.push_back(Stave(300, 1200, 0, 3, kStaveTablature));
    MainPageBuffer.streamCount = 4;
    uint32_t seed = 12345;
    auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int round = 0; round < 3; ++round) {
        ClearStreams();
        arrays_.noteCount = arrays_.symbolCount = 0;
        arrays_.textCount = arrays_.textLineCount = 0;
        arrays_.arcCount = next(0, 4);
        arrays_.lineCount = next(0, 4);
        arrays_.frameCount = next(0, 3);
        for (int i = 0; i < 8; ++i) {
            arcs_[i] = ArcRecord{static_cast<int16_t>(next(0, 3000)), static_cast<int16_t>(next(0, 1500)),
                                 static_cast<int16_t>(next(0, 3000)), static_cast<int16_t>(next(0, 1500)),
                                 static_cast<uint8_t>(next(0, 255)),  static_cast<uint8_t>(next(0, 255))};
            lines_[i] = LineRecord{static_cast<int16_t>(next(-100, 3000)),
                                   static_cast<int16_t>(next(0, 1500)),
                                   static_cast<int16_t>(next(-100, 3000)),
                                   static_cast<int16_t>(next(0, 1500)),
                                   next(0, 1500),
                                   static_cast<int8_t>(next(-128, 127)),
                                   static_cast<uint8_t>(next(0, 1))};
            frames_[i].baseFret = static_cast<uint8_t>(next(0, 255));
        }
        for (int i = 0; i < 12; ++i) {
            AddText(std::u16string(static_cast<size_t>(next(0, 15)), u'a'), static_cast<uint8_t>(next(0, 30)),
                    static_cast<int16_t>(next(0, 2000)), 500, 600, static_cast<int16_t>(next(0, 1500)));
            AddTextLine(std::u16string(static_cast<size_t>(next(0, 255)), u'b'),
                        static_cast<uint8_t>(next(0, 30)), static_cast<int16_t>(next(0, 2000)),
                        static_cast<int16_t>(next(0, 1500)));
        }
        for (int i = 0; i < 150; ++i) {
            NoteRecord& n = AddNote(static_cast<int16_t>(next(300, 2200)), static_cast<int16_t>(next(-5, 40)),
                                    next(0, 16), static_cast<int16_t>(next(0, 3)));
            n.dots = static_cast<int16_t>(next(-1, 3));
            n.voice = static_cast<int16_t>(next(0, 5));
            n.stemDown = static_cast<uint8_t>(next(0, 1));
            n.stemRight = static_cast<uint8_t>(next(0, 1));
            n.beamFlags[0] = static_cast<uint8_t>(next(0, 1));
            n.beamFlags[1] = static_cast<uint8_t>(next(0, 1));
            n.chordGroup = static_cast<int16_t>(next(0, 3));
            n.crossStave = static_cast<int8_t>(next(-1, 1));
            n.fret = static_cast<uint8_t>(next(0, 40));
            for (int m = next(0, 4); m > 0; --m) {
                Attach(n, static_cast<int16_t>(next(0, 220)), next(-2, 5000));
            }
        }
        for (int i = 0; i < 40; ++i) {
            SymbolRecord& s =
                AddSymbol(static_cast<uint16_t>(next(0, 80)), static_cast<int16_t>(next(300, 2200)),
                          static_cast<int16_t>(next(300, 2300)), static_cast<int16_t>(next(0, 15)),
                          static_cast<int16_t>(next(0, 15)), static_cast<int16_t>(next(0, 3)));
            s.value = next(-5, 300);
            s.voice = static_cast<int16_t>(next(0, 3));
            for (int m = next(0, 3); m > 0; --m) {
                Attach(s, static_cast<int16_t>(next(0, 220)), next(-2, 5000));
            }
        }
        ASSERT_TRUE(FinishStaveGroup(&arrays_, staves_.data(), 0, 3, false)) << round;
        ASSERT_TRUE(FinishPage());
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            const ByteList s = Stream(slot);
            EXPECT_EQ(ScoreStream_Check(s.data(), static_cast<int32_t>(s.size()), nullptr), nullptr)
                << round << " slot " << slot;
        }
    }
}

}  // namespace
