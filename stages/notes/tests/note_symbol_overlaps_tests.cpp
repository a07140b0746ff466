// Heads against rests, clefs and digits read at the same place: which of the two goes, and the
// linked-notes score that makes a chord's heads strong.
#include <gtest/gtest.h>

#include <vector>

#include "stages/notes/note_symbol_overlaps.h"
#include "stages/notes/tests/note_geometry_fixture.h"

namespace {

class OverlapTest : public ::testing::Test {
protected:
    void SetUp() override {
        staves_[0] = TestStave();
        SetStaffScale(staves_, 0);
    }
    // A symbol over x 95..125 and the rows of steps 5..7 (the top two spaces: y 110 to 130 on this stave).
    SymbolRecord Symbol(uint16_t kind, int16_t doubt, int16_t left = 95, int16_t right = 125) {
        SymbolRecord s;
        s.kind = kind;
        s.doubt = doubt;
        s.left = left;
        s.right = right;
        s.topCode = 5;
        s.bottomCode = 7;
        return s;
    }
    // A chord of `size` black heads with up stems at x 100, 25 rows apart; the first head at y 110 (only it
    // meets a symbol in the top spaces).
    std::vector<NoteRecord> Chord(int size, int16_t doubt) {
        std::vector<NoteRecord> notes;
        for (int k = 0; k < size; ++k) {
            NoteRecord n = StemmedHead(100, int16_t(110 - 25 * k), int16_t(16 + k), false, 3);
            n.doubt = doubt;
            n.support = 6;
            notes.push_back(n);
        }
        return notes;
    }
    void Resolve(std::vector<NoteRecord>& notes, std::vector<SymbolRecord>& symbols,
                 SymbolScoreFunction score = nullptr) {
        int32_t noteCount = int32_t(notes.size());
        int32_t symbolCount = int32_t(symbols.size());
        notes.resize(notes.size() + 1);
        symbols.resize(symbols.size() + 1);
        ResolveNoteSymbolOverlaps(notes.data(), &noteCount, symbols.data(), &symbolCount, staves_, 1, 0,
                                  score);
        notes.resize(noteCount);
        symbols.resize(symbolCount);
    }
    StaveRecord staves_[1];
};

TEST_F(OverlapTest, LinkedNotesScore) {
    int32_t count = 0;
    NoteRecord semibreve = StemmedHead(100, 110, 16, false, 0);
    semibreve.value = 7;
    semibreve.support = 6;
    count = 1;
    EXPECT_EQ(CountLinkedNotes(&semibreve, &count, 0, staves_, 1, 0), 0);

    std::vector<NoteRecord> single = Chord(1, 0);
    count = 1;
    EXPECT_EQ(CountLinkedNotes(single.data(), &count, 0, staves_, 1, 0), 6);

    std::vector<NoteRecord> three = Chord(3, 0);
    count = 3;
    EXPECT_EQ(CountLinkedNotes(three.data(), &count, 0, staves_, 1, 0), 9);
    three[2].value = 6;  // a minim head is not counted with black heads
    EXPECT_EQ(CountLinkedNotes(three.data(), &count, 0, staves_, 1, 0), 7);

    // Forty linked heads would need 2^39: the score stops at the unbeatable cost.
    std::vector<NoteRecord> many = Chord(40, 0);
    count = 40;
    EXPECT_EQ(CountLinkedNotes(many.data(), &count, 0, staves_, 1, 0), kUnbeatableCost);
}

TEST_F(OverlapTest, RestOnAChordHead) {
    // The lowest head of a three-note chord scores 9: it goes when its doubt - 9 reaches the rest's
    // cost, else the rest goes.
    struct Case {
        int16_t headDoubt;
        int16_t restDoubt;
        bool headGoes;
    };
    const Case cases[] = {{5, -4, true}, {5, -3, false}, {0, -9, true}, {0, -8, false}};
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes = Chord(3, 0);
        notes[0].doubt = c.headDoubt;
        std::vector<SymbolRecord> symbols = {Symbol(66, c.restDoubt)};
        Resolve(notes, symbols);
        EXPECT_EQ(notes.size(), c.headGoes ? 2u : 3u) << c.headDoubt << " " << c.restDoubt;
        EXPECT_EQ(symbols.size(), c.headGoes ? 1u : 0u);
    }
}

int32_t TenPoints(const SymbolRecord*, int32_t, int32_t) {
    return 10;
}

TEST_F(OverlapTest, ClefAgainstAWeakHead) {
    // Strength of the clef: cost 2 - context 10 = -8. A lone head scores 6.
    struct Case {
        int16_t headDoubt;
        bool headGoes;
    };
    for (const Case& c : {Case{-2, true}, Case{-3, false}}) {
        std::vector<NoteRecord> notes = Chord(1, c.headDoubt);
        std::vector<SymbolRecord> symbols = {Symbol(2, 2)};
        Resolve(notes, symbols, TenPoints);
        EXPECT_EQ(notes.size(), c.headGoes ? 0u : 1u) << c.headDoubt;
        EXPECT_EQ(symbols.size(), 1u) << "clefs are never removed here";
    }
}

TEST_F(OverlapTest, NotesAndSymbolsLeftAlone) {
    struct Case {
        const char* what;
        uint16_t kind;
        int16_t symbolDoubt;
        int16_t contextScore;
        int16_t support;
        size_t notesLeft, symbolsLeft;
    };
    const Case cases[] = {
        {"description note", 66, -100, 0, 100, 1, 1},
        {"certain symbol", 2, -100, 100, 6, 1, 1},
        {"bar rest never beats a head", 70, -100, 0, 6, 1, 1},
        {"cost 6 never beats a head", 2, 6, 0, 6, 1, 1},
        {"stacked digit passes black heads", 35, -70, 0, 6, 1, 1},
        {"ordinary digit", 35, -20, 0, 6, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes = Chord(1, 5);
        notes[0].support = c.support;
        std::vector<SymbolRecord> symbols = {Symbol(c.kind, c.symbolDoubt)};
        symbols[0].contextScore = c.contextScore;
        Resolve(notes, symbols);
        EXPECT_EQ(notes.size(), c.notesLeft) << c.what;
        EXPECT_EQ(symbols.size(), c.symbolsLeft) << c.what;
    }
}

TEST_F(OverlapTest, UpStemThroughACrotchetRestRemovesIt) {
    // Head at y 200, stem up 3 spaces at x 120: the rest at rows 110..130 lies on the stem only.
    std::vector<NoteRecord> notes = {StemmedHead(100, 200, 8, false, 3)};
    notes[0].doubt = 5;
    std::vector<SymbolRecord> symbols = {Symbol(69, -100, 112, 128)};
    Resolve(notes, symbols);
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_EQ(symbols.size(), 0u);

    // A small head's stem leaves the rest.
    notes = {StemmedHead(100, 200, 8, false, 3)};
    notes[0].small = 1;
    symbols = {Symbol(69, -100, 112, 128)};
    Resolve(notes, symbols);
    EXPECT_EQ(symbols.size(), 1u);
}

TEST_F(OverlapTest, CrowdedColumn) {
    std::vector<NoteRecord> notes = Chord(4, 0);
    for (int k = 0; k < 4; ++k) {
        notes[k].position = int16_t(12 + 2 * k);
    }
    EXPECT_TRUE(Notes_CrowdedColumn(notes.data(), 4, 0));
    EXPECT_FALSE(Notes_CrowdedColumn(notes.data(), 3, 0));
    notes[0].value = 7;
    EXPECT_FALSE(Notes_CrowdedColumn(notes.data(), 4, 0));
}

}  // namespace
