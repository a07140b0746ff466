// The clean-up passes over a stave's new heads: the confidence filter, the duplicate compaction, the
// post-pass cases, and the unit's routines that no pass calls.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "stages/heads/notehead_cleanup.h"

namespace {

NoteRecord Head(int position, int value, int left, int confidence, int width = 24, int small = 0) {
    NoteRecord n{};
    n.position = static_cast<int16_t>(position);
    n.value = value;
    n.left = static_cast<int16_t>(left);
    n.right = static_cast<int16_t>(left + width);
    // Half a gap (10) per position, the bottom line (12) at y 380.
    n.top = static_cast<int16_t>(380 - (position - 12) * 10 - 10);
    n.bottom = static_cast<int16_t>(n.top + 20);
    n.confidence = static_cast<int16_t>(confidence);
    n.small = static_cast<uint8_t>(small);
    return n;
}

// Runs the clean-up on one stave of notes whose records from `first` on are the search's, the engine
// having measured every stem already (the measuring step does nothing).
void CleanUpWithStems(std::vector<NoteRecord>& notes, int32_t* count, int32_t first) {
    const int32_t staves = 1;
    CleanUpNewNoteheads(nullptr, 0, notes.data(), count, nullptr, &staves, 0, 0, 10.0f, 0, first,
                        [](const uint8_t*, int32_t, NoteRecord*, int32_t*, int32_t, const StaveRecord*,
                           int32_t, int32_t, int32_t, float) {});
}

TEST(NoteheadFilter, ConfidenceBecomesDoubt) {
    struct Case {
        int value, confidence, doubt;  // doubt -100: removed
    };
    const Case cases[] = {
        {5, 100, -5},  {5, 96, 0},    {5, 92, 5},  {5, 91, -100},
        {5, 90, -100}, {6, 100, -5},  {7, 100, 5}, {7, 91, -100},  // a semibreve is always doubtful
        {8, 88, 2},    {8, 100, -12}, {8, 86, 5},  {8, 85, -100},  // the caller's 86 and 90
    };
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes = {Head(14, c.value, 100, c.confidence)};
        int32_t count = 1;
        FilterNoteheadConfidence(notes.data(), 0, &count, 86, 90);
        const std::string label = "value " + std::to_string(c.value) + " at " + std::to_string(c.confidence);
        if (c.doubt == -100) {
            EXPECT_EQ(count, 0) << label;
        } else {
            ASSERT_EQ(count, 1) << label;
            EXPECT_EQ(notes[0].doubt, c.doubt) << label;
        }
    }
}

TEST(NoteheadFilter, StartsAtFirstAndRemovesInPlace) {
    std::vector<NoteRecord> notes = {Head(14, 5, 100, 50), Head(14, 5, 200, 80), Head(16, 5, 300, 100),
                                     Head(18, 5, 400, 91)};
    int32_t count = 4;
    FilterNoteheadConfidence(notes.data(), 1, &count, 86, 90);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(notes[0].confidence, 50);  // before first: untouched
    EXPECT_EQ(notes[1].left, 300);
    notes[1].voice = 2;
    ClearNoteVoices(notes.data(), 0, &count);
    EXPECT_EQ(notes[1].voice, 0);
}

TEST(NoteheadCompaction, KeepsTheBetterOfEachDuplicate) {
    struct Case {
        const char* name;
        std::vector<NoteRecord> notes;
        std::vector<int> kept;  // lefts of the survivors, in order
    };
    const Case cases[] = {
        {"the more confident", {Head(14, 5, 100, 95), Head(14, 5, 104, 99)}, {104}},
        {"equal: the wider", {Head(14, 5, 100, 99, 24), Head(14, 5, 102, 99, 20)}, {100}},
        {"equal and as wide: the later", {Head(14, 5, 100, 99), Head(14, 5, 100, 99)}, {100}},
        {"little overlap: both", {Head(14, 5, 100, 99), Head(14, 5, 119, 99)}, {100, 119}},
        {"other position: both", {Head(14, 5, 100, 99), Head(15, 5, 100, 99)}, {100, 100}},
        {"semibreve before a black head", {Head(14, 7, 100, 100), Head(14, 5, 100, 95)}, {100}},
        {"black head before a breve", {Head(14, 5, 100, 92), Head(14, 8, 101, 100)}, {100}},
    };
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes = c.notes;
        int32_t count = static_cast<int32_t>(notes.size());
        EXPECT_TRUE(NotesCompactDuplicates(nullptr, notes.data(), &count, 0)) << c.name;
        std::vector<int> kept;
        for (int32_t i = 0; i < count; ++i) {
            kept.push_back(notes[i].left);
        }
        EXPECT_EQ(kept, c.kept) << c.name;
        if (std::string(c.name) == "semibreve before a black head") {
            EXPECT_EQ(notes[0].value, 5);
        }
    }
}

// The post-pass cases: what each record list leaves, as (position, value, left) of the survivors.
TEST(NoteheadCleanUp, Cases) {
    struct Survivor {
        int position, value, left;
        bool operator==(const Survivor&) const = default;
    };
    auto stemmed = [](NoteRecord n, int spaces) {
        n.stemLength[kStemUpRight] = static_cast<int16_t>(spaces);
        return n;
    };
    // Stems on both sides of the head, up and down, on a stave whose space is 20.
    auto framed = [](NoteRecord n, int up, int down) {
        n.stemLength[kStemUpLeft] = n.stemLength[kStemUpRight] = static_cast<int16_t>(up);
        n.stemLength[kStemDownLeft] = n.stemLength[kStemDownRight] = static_cast<int16_t>(down);
        n.space = 20;
        return n;
    };
    struct Case {
        const char* name;
        std::vector<NoteRecord> notes;
        std::vector<Survivor> kept;
    };
    const Case cases[] = {
        {"one black head twice at one position: the more confident",
         {Head(14, 5, 100, 95), Head(14, 5, 104, 99)},
         {{14, 5, 104}}},
        {"a semibreve and a black head at one place both stay",
         {Head(14, 7, 100, 100), Head(14, 5, 100, 95)},
         {{14, 7, 100}, {14, 5, 100}}},
        {"a stack at 14, 15, 16 with the best at 16 keeps the even positions",
         {Head(14, 5, 100, 96), Head(15, 5, 100, 97), Head(16, 5, 100, 100)},
         {{14, 5, 100}, {16, 5, 100}}},
        {"a small head over a black head goes",
         {Head(14, 5, 100, 100), Head(14, 5, 104, 100, 14, 1)},
         {{14, 5, 100}}},
        {"a small head over a lone minim stays",
         {Head(14, 6, 100, 100), Head(14, 5, 104, 100, 14, 1)},
         {{14, 6, 100}, {14, 5, 104}}},
        {"a stemless head left of a stemmed one goes",
         {Head(14, 5, 100, 100), stemmed(Head(14, 5, 140, 100), 3)},
         {{14, 5, 140}}},
        {"with a stem of two spaces of its own it stays",
         {stemmed(Head(14, 5, 100, 100), 2), stemmed(Head(14, 5, 140, 100), 3)},
         {{14, 5, 100}, {14, 5, 140}}},
        {"a head between two real ones goes",
         {Head(14, 5, 100, 100), Head(14, 5, 112, 100), Head(14, 5, 124, 100)},
         {{14, 5, 100}, {14, 5, 124}}},
        {"a head with open heads a step above and below goes",
         {Head(15, 5, 100, 100), Head(16, 6, 110, 100), Head(14, 6, 90, 100)},
         {{16, 6, 110}, {14, 6, 90}}},
        {"the white between a double flat's stems, narrower than a space, goes",
         {framed(Head(19, 6, 100, 94, 14), 2, 1), framed(Head(15, 6, 200, 94, 14), 0, 1)},
         {}},
        {"a minim as wide as a head with stems on both sides stays",
         {framed(Head(14, 6, 100, 100), 0, 1)},
         {{14, 6, 100}}},
        {"a narrow minim with stems on both sides running apart stays",
         {[&] {
             NoteRecord n = framed(Head(14, 6, 100, 100, 14), 0, 0);
             n.stemLength[kStemUpLeft] = n.stemLength[kStemDownRight] = 2;
             return n;
         }()},
         {{14, 6, 100}}},
    };
    for (const Case& c : cases) {
        std::vector<NoteRecord> notes = c.notes;
        int32_t count = static_cast<int32_t>(notes.size());
        const int32_t staves = 1;
        CleanUpNewNoteheads(nullptr, 0, notes.data(), &count, nullptr, &staves, 0, 0, 10.0f, 0, 0, nullptr);
        std::vector<Survivor> kept;
        for (int32_t i = 0; i < count; ++i) {
            kept.push_back({notes[i].position, notes[i].value, notes[i].left});
        }
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

// The white inside an accidental, read as a stemless open head just left of a head the engine has already
// read with its stem: the engine's head (before first) removes it like a new one, and stays as it was.
TEST(NoteheadCleanUp, StemlessHeadLeftOfTheEnginesStemmedHeadGoes) {
    NoteRecord engine = Head(14, 5, 130, 100);
    engine.stemLength[kStemUpRight] = 3;
    NoteRecord other = Head(20, 5, 60, 100);  // an earlier stave's head: never a neighbour
    other.stemLength[kStemUpRight] = 3;
    std::vector<NoteRecord> notes = {other, engine, Head(14, 6, 104, 100, 20), Head(14, 6, 104, 100, 20)};
    notes[3].position = 20;
    notes[3].left = 36;
    notes[3].right = 56;
    int32_t count = 4;
    const int32_t staves = 1;
    CleanUpNewNoteheads(nullptr, 0, notes.data(), &count, nullptr, &staves, 0, 0, 10.0f, 1, 2, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(notes[1].left, 130);
    EXPECT_EQ(notes[1].stemLength[kStemUpRight], 3);
    EXPECT_EQ(notes[2].left, 36);  // left of the earlier stave's head, which is no neighbour
    // Counted from first alone, as before, the engine's head is not seen and the open head stays.
    notes = {other, engine, Head(14, 6, 104, 100, 20)};
    count = 3;
    CleanUpNewNoteheads(nullptr, 0, notes.data(), &count, nullptr, &staves, 0, 0, 10.0f, 2, 2, nullptr);
    EXPECT_EQ(count, 3);
}

// A ledger line through a semibreve's hollow, or a neighbour's rim, reads as a minim's: a minim with no
// stem stacked on a semibreve, over its columns and a second to a fourth away (the rims of the heads about
// it may read as a stroke as long as their stack, a space at least), or beside it a second away with no
// stroke at all, is that chord's semibreve.
TEST(NoteheadCleanUp, AStemlessMinimOnASemibreveIsASemibreve) {
    struct Case {
        const char* name;
        int position, left, stem;
        int value;
    };
    const Case cases[] = {
        {"a third below, over its columns", 10, 102, 0, 7},
        {"a second above", 13, 100, 0, 7},
        {"a fifth below", 8, 100, 0, 6},
        {"with a stem of its own", 10, 102, 3, 6},
        {"with a stem of two spaces", 10, 102, 2, 6},
        {"with the rims above it read as a stroke of a space", 10, 102, 1, 7},
        {"a second below, set beside it as a second's other head", 11, 128, 0, 7},
        {"a third below, beside it", 10, 130, 0, 6},
        {"a second below, apart from it", 11, 140, 0, 6},
        {"a second below beside it, with a stroke of a space", 11, 128, 1, 6},
    };
    for (const Case& c : cases) {
        // The engine's semibreve on the bottom line (before first), the search's minim.
        std::vector<NoteRecord> notes = {Head(12, 7, 100, 100, 28), Head(c.position, 6, c.left, 98, 26)};
        notes[1].stemLength[kStemUpRight] = static_cast<int16_t>(c.stem);
        int32_t count = 2;
        CleanUpWithStems(notes, &count, 1);
        ASSERT_EQ(count, 2) << c.name;
        EXPECT_EQ(notes[1].value, c.value) << c.name;
        EXPECT_EQ(notes[0].value, 7) << c.name;
    }
    // Under two semibreves stacked in thirds, their rims make a stroke of two spaces up its side; a stem
    // runs on past them.
    for (const auto& [stroke, value] : {std::pair{2, 7}, std::pair{3, 6}}) {
        std::vector<NoteRecord> notes = {Head(14, 7, 100, 100, 28), Head(12, 7, 100, 100, 28),
                                         Head(10, 6, 102, 98, 26)};
        notes[2].stemLength[kStemUpLeft] = static_cast<int16_t>(stroke);
        int32_t count = 3;
        CleanUpWithStems(notes, &count, 2);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(notes[2].value, value) << "a stroke of " << stroke << " spaces";
    }
}

// A slur leaving a head over the tie that leaves it too closes a sliver of white between the two curves,
// which the search reads as a minim above and right of the head, with a stub of a space where the curves
// meet the head's rim. Such a minim over the right part of a stemmed black head two to four steps below it
// goes; a minim with a stem, a chord's head over the same columns or beside them, and one over a stemless
// or an open head stay.
TEST(NoteheadCleanUp, AnOpenHeadOverTheStartOfTwoCurvesGoes) {
    struct Case {
        const char* name;
        int position, left, stem;
        int lowerValue, lowerStem;
        bool kept;
    };
    const Case cases[] = {
        {"three steps up, half over the head's right, a stub down its left", 18, 119, 1, 5, 3, false},
        {"two steps up, with no stroke at all", 17, 115, 0, 5, 3, false},
        {"four steps up", 19, 119, 1, 5, 3, false},
        {"with a stem of its own", 18, 119, 3, 5, 3, true},
        {"with a stroke of two spaces", 18, 119, 2, 5, 3, true},
        {"a step up, a second's other head", 16, 119, 1, 5, 3, true},
        {"five steps up", 20, 119, 1, 5, 3, true},
        {"over the head's own columns, as a chord's", 18, 102, 1, 5, 3, true},
        {"clear of the head's right", 18, 126, 1, 5, 3, true},
        {"over a stemless head", 18, 119, 1, 5, 0, true},
        {"over an open head", 18, 119, 1, 6, 3, true},
    };
    for (const Case& c : cases) {
        // The engine's head (before first), the search's minim.
        std::vector<NoteRecord> notes = {Head(15, c.lowerValue, 100, 100, 22),
                                         Head(c.position, 6, c.left, 100, 22)};
        notes[0].stemLength[kStemDownLeft] = static_cast<int16_t>(c.lowerStem);
        notes[1].stemLength[kStemDownLeft] = static_cast<int16_t>(c.stem);
        int32_t count = 2;
        CleanUpWithStems(notes, &count, 1);
        EXPECT_EQ(count, c.kept ? 2 : 1) << c.name;
        EXPECT_EQ(notes[0].left, 100) << c.name;
    }
}

// A flat's bowl or a natural's middle, found as a minim narrower than a head just left of a head a step or
// two away that the engine gave an accidental, is the sign's and goes; a minim as wide as a head there, one
// beside a head with no accidental, or three steps away, stays.
TEST(NoteheadCleanUp, AMinimInTheSignOfTheHeadBesideItGoes) {
    struct Case {
        const char* name;
        int position, left, width;
        bool sign;
        bool kept;
    };
    const Case cases[] = {
        {"a narrow minim just left of a flattened head", 18, 82, 14, true, false},
        {"the same two steps under it", 16, 82, 14, true, false},
        {"touching the head", 18, 88, 14, true, false},
        {"as wide as a head", 18, 76, 22, true, true},
        {"beside a head with no accidental", 18, 82, 14, false, true},
        {"three steps away", 21, 82, 14, true, true},
        {"a head's width and more to the left", 18, 60, 14, true, true},
    };
    for (const Case& c : cases) {
        // The engine's head (before first) and the search's minim.
        std::vector<NoteRecord> notes = {Head(18, 5, 100, 100, 22),
                                         Head(c.position, 6, c.left, 100, c.width)};
        if (c.sign) {
            notes[0].marks[0].code = 130;
            notes[0].marks[0].left = 100;
            notes[0].marks[0].right = 122;
            notes[0].markCount = 1;
        }
        notes[1].stemLength[kStemDownLeft] = 3;
        int32_t count = 2;
        CleanUpWithStems(notes, &count, 1);
        EXPECT_EQ(count, c.kept ? 2 : 1) << c.name;
    }
}

TEST(NoteheadCleanUp, MeasuresTheStemsOfTheStavesRecords) {
    static int32_t measuredFrom = -1;
    std::vector<NoteRecord> notes = {Head(14, 5, 100, 100), Head(18, 5, 200, 100)};
    int32_t count = 2;
    const int32_t staves = 1;
    CleanUpNewNoteheads(nullptr, 0, notes.data(), &count, nullptr, &staves, 0, 0, 10.0f, 1, 1,
                        [](const uint8_t*, int32_t, NoteRecord* n, int32_t*, int32_t, const StaveRecord*,
                           int32_t, int32_t, int32_t first, float halfSpace) {
                            measuredFrom = first;
                            EXPECT_FLOAT_EQ(halfSpace, 10.0f);
                            n[first].stemLength[kStemDownLeft] = 3;
                        });
    EXPECT_EQ(measuredFrom, 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(notes[1].stemLength[kStemDownLeft], 3);
}

TEST(NoteheadCleanUp, UncalledRoutines) {
    // The limit predicate.
    EXPECT_TRUE(Notehead_ReachesLimit(10, 0, 0, 0, 0, 10, 5));
    EXPECT_FALSE(Notehead_ReachesLimit(5, 1, 1, 1, 1, 10, 5));
    EXPECT_TRUE(Notehead_ReachesLimit(5, 0, 0, 5, 0, 10, 5));
    EXPECT_FALSE(Notehead_ReachesLimit(5, 4, 0, 0, 4, 10, 5));  // a1 and b2 count only below 3
    EXPECT_TRUE(Notehead_ReachesLimit(5, 4, 0, 1, 4, 10, 2));

    // The x after a sure symbol of the stave.
    SymbolRecord symbols[3] = {};
    symbols[0] = {}, symbols[0].left = 100, symbols[0].right = 140, symbols[0].staveInGroup = 1;
    symbols[1] = {}, symbols[1].left = 100, symbols[1].right = 140, symbols[1].doubt = 3;
    symbols[2] = {}, symbols[2].left = 100, symbols[2].right = 140;
    EXPECT_EQ(Notehead_XAfterSymbol(symbols, 3, 0, 120, 160), 130);  // overlap 20 > 10: 140 - 10
    EXPECT_EQ(Notehead_XAfterSymbol(symbols, 3, 0, 138, 178), 138);  // overlap 2: none
    EXPECT_EQ(Notehead_XAfterSymbol(symbols, 0, 0, 120, 160), 120);

    // The largest jump removes the listed notes from there on.
    std::vector<NoteRecord> notes = {Head(10, 5, 0, 100), Head(11, 5, 30, 100), Head(12, 5, 60, 100),
                                     Head(13, 5, 90, 100)};
    int32_t count = 4;
    const int32_t values[] = {10, 12, 40, 41};
    int32_t indices[] = {0, 1, 2, 3};
    EXPECT_EQ(Notehead_RemoveAfterLargestJump(notes.data(), &count, values, indices, 4), 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(notes[1].left, 30);

    // Ink in the top eighth of a box; the box may reach past the image.
    const int32_t rowBytes = 4;
    std::vector<uint8_t> image(rowBytes * 16, 0);
    image[0] = 0x0F;  // four pixels of row 0
    EXPECT_TRUE(Notehead_InkInTopEighth(image.data(), rowBytes, 32, 16, 0, 0, 15, 15));
    EXPECT_FALSE(Notehead_InkInTopEighth(image.data(), rowBytes, 32, 16, 0, 0, 31, 15));
    EXPECT_FALSE(Notehead_InkInTopEighth(image.data(), rowBytes, 32, 16, -40, -40, 60, 60));

    // Rating levels.
    EXPECT_EQ(Notehead_RateStroke(10, 45), 0);
    EXPECT_EQ(Notehead_RateStroke(30, 45), 1);
    EXPECT_EQ(Notehead_RateStroke(70, 45), 3);
    EXPECT_EQ(Notehead_RateStroke(70, 5), 2);
    EXPECT_EQ(Notehead_RateAngle(5, 30, 30), 0);
    EXPECT_EQ(Notehead_RateAngle(45, 30, 10), 2);
}

}  // namespace
