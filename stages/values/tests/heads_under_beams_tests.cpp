// Heads and symbols on another note's beam: marked, unmarked, removed with their evidence; the head that
// carries a thicker beam of its own wins; the engine's notes, bar lines and keys, cancelled ones too, stay;
// a beam stops at a bar line.
#include <vector>

#include "stages/symbol_arrays.h"
#include "stages/values/heads_under_beams.h"
#include "stages/values/tests/values_fixture.h"

namespace {

class HeadsUnderBeamsTest : public NoteValuesFixture {
protected:
    // A crotchet low in the stave whose up-right stem carries one beam to the right, rows 120..126 (the
    // second line of the stave, position code 6) for 100 pixels; level.
    void AddBeamedNote() {
        NoteRecord& e = Add(100, 12);
        Stem(e, kStemUpRight, 5);
        e.stemRight = 1;
        StemEvidence& ev = arrays_.corner[kStemUpRight][count_ - 1];
        ev.flags = kCornerBeams1;
        ev.side[1].count = 1;
        ev.side[1].firstRow[0] = 120;
        ev.side[1].lastRow[0] = 126;
        ev.side[1].beamLength[0] = 100;
    }
    SymbolRecord Symbol(uint16_t kind, int16_t left, int16_t topCode, int16_t bottomCode) {
        SymbolRecord s;
        s.kind = kind;
        s.left = left;
        s.right = static_cast<int16_t>(left + 10);
        s.topCode = topCode;
        s.bottomCode = bottomCode;
        return s;
    }
    void Run(BeamCoverMode mode) {
        for (int k = 0; k < 4; ++k) {
            RemoveHeadsUnderBeams(staves_, 2, 0, notes_.get(), &count_, symbols_.data(), &symbolCount_,
                                  arrays_, k, mode);
        }
    }
    std::vector<SymbolRecord> symbols_ = std::vector<SymbolRecord>(kSymbolsAllocated);
    int32_t symbolCount_ = 0;
};

TEST_F(HeadsUnderBeamsTest, HeadsAndRestsOnTheBeamAreMarkedThenRemoved) {
    AddBeamedNote();
    Add(150, 18);                     // a head read on the beam (rows 120..140 meet 120..126)
    Add(190, 18).support = kCertain;  // an engine head there is never touched
    Add(250, 18);                     // beyond the beam's reach
    NoteRecord& last = Add(400, 12);  // a note after them keeps its evidence
    arrays_.corner[kStemDownLeft][count_ - 1].side[0].count = 2;
    last.doubt = 1;
    symbols_[0] = Symbol(70, 170, 6, 7);                 // a rest under the beam
    symbols_[1] = Symbol(kSymbolBarSingle, 205, 4, 12);  // a bar line at the beam's end
    symbols_[2] = Symbol(1, 180, 4, 12);                 // a clef
    symbols_[3] = Symbol(66, 160, 10, 12);               // a rest well below the beam
    symbols_[4] = Symbol(kSymbolKeyNone, 185, 4, 12);    // naturals cancelling a key
    symbolCount_ = 5;

    Run(BeamCoverMode::kMark);
    ASSERT_EQ(count_, 5);
    EXPECT_EQ(notes_[1].doubt, 256);
    EXPECT_EQ(notes_[2].doubt, 0);
    EXPECT_EQ(notes_[3].doubt, 0);
    EXPECT_EQ(symbols_[0].doubt, 256);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(symbols_[i].doubt, 0) << i;
    }

    UnmarkBeamCovered(notes_.get(), count_, symbols_.data(), symbolCount_);
    EXPECT_EQ(notes_[1].doubt, 0);
    EXPECT_EQ(symbols_[0].doubt, 0);

    Run(BeamCoverMode::kRemove);
    ASSERT_EQ(count_, 4);
    EXPECT_EQ(notes_[1].left, 190);
    EXPECT_EQ(notes_[3].left, 400);
    EXPECT_EQ(arrays_.corner[kStemDownLeft][3].side[0].count, 2);
    ASSERT_EQ(symbolCount_, 4);
    EXPECT_EQ(symbols_[0].kind, kSymbolBarSingle);
    EXPECT_EQ(symbols_[3].kind, kSymbolKeyNone);
}

// Ink measured along a beam can run on into a stave line to the stave's end: the beam stops at the first bar
// line beyond its stem, and a multi-bar rest and a head on its line past the bar line stay.
TEST_F(HeadsUnderBeamsTest, ABeamStopsAtTheBarLine) {
    AddBeamedNote();
    arrays_.corner[kStemUpRight][0].side[1].beamLength[0] = 1000;
    Add(150, 18);  // on the beam, before the bar line
    Add(400, 18);  // on its line beyond the bar line
    symbols_[0] = Symbol(kSymbolBarSingle, 200, 4, 12);
    symbols_[1] = Symbol(kSymbolMultiRest, 300, 6, 10);
    symbolCount_ = 2;
    Run(BeamCoverMode::kRemove);
    ASSERT_EQ(count_, 2);
    EXPECT_EQ(notes_[1].left, 400);
    ASSERT_EQ(symbolCount_, 2);
    EXPECT_EQ(symbols_[1].kind, kSymbolMultiRest);
}

// The head on the beam carries a thicker beam of its own reaching back over the first note: the first
// note is the misread one.
TEST_F(HeadsUnderBeamsTest, ThickerBeamOfTheHeadWins) {
    AddBeamedNote();
    NoteRecord& j = Add(150, 18);
    Stem(j, kStemDownRight, 2);
    StemEvidence& ev = arrays_.corner[kStemDownRight][1];
    ev.flags = kCornerBeams0;
    ev.side[0].count = 1;
    ev.side[0].firstRow[0] = 165;
    ev.side[0].lastRow[0] = 180;
    ev.side[0].beamLength[0] = 80;
    for (BeamCoverMode mode : {BeamCoverMode::kMark, BeamCoverMode::kRemove}) {
        Run(mode);
        if (mode == BeamCoverMode::kMark) {
            ASSERT_EQ(count_, 2);
            EXPECT_EQ(notes_[0].doubt, 256);
            EXPECT_EQ(notes_[1].doubt, 0);
            UnmarkBeamCovered(notes_.get(), count_, symbols_.data(), symbolCount_);
        }
    }
    ASSERT_EQ(count_, 1);
    EXPECT_EQ(notes_[0].left, 150);
    EXPECT_EQ(arrays_.corner[kStemDownRight][0].side[0].count, 1);
}

}  // namespace

namespace {

// A slash whose box a steep beam crosses (the beam of a pair of slashes far apart in pitch) is no piece of
// the beam and stays; a head there goes.
TEST_F(HeadsUnderBeamsTest, ASlashOnTheBeamsLineStays) {
    AddBeamedNote();
    NoteRecord& slash = Add(150, 18);
    slash.right = static_cast<int16_t>(slash.left + 34);
    slash.headStyle = kHeadSlash;
    Add(200, 18);  // a head on the beam
    Run(BeamCoverMode::kRemove);
    ASSERT_EQ(count_, 2);
    EXPECT_EQ(notes_[1].left, 150);
    EXPECT_EQ(notes_[1].headStyle, kHeadSlash);
}

}  // namespace
