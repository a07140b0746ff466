// Tuplet candidates: the sounding ratio, beamed runs, runs named by a text, and refusals.
#include <gtest/gtest.h>

#include <memory>

#include "assembly/rhythm/tuplet_candidates.h"

namespace {

struct Bar {
    std::unique_ptr<CandidateTable> table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows] = {};
    int rows = 0;

    CandidateRecord& Add(int row, int valueCode, uint16_t flags, int dots = 0) {
        CandidateRecord& r = table->rows[row][counts[row]++];
        r.valueCode = static_cast<uint16_t>(valueCode);
        r.dots = static_cast<uint16_t>(dots);
        r.ticks = NoteTicks(valueCode, dots);
        r.flags = flags;
        rows = row + 1 > rows ? row + 1 : rows;
        return r;
    }
};

// A tuplet number's digits read at the record, still to be written back on their own.
void Number(CandidateRecord& r, uint8_t digits) {
    r.textFlags = kCandTextAttached | kCandTextPending;
    r.text[0] = digits;
}

constexpr uint16_t kStart = kCandChord | kCandBeamed | kCandStemSide;
constexpr uint16_t kJoin = kCandChord | kCandBeamed | kCandJoined | kCandStemSide;
const BarMetre kFourFour{4, 5};

TEST(TupletCandidates, TupletRatio) {
    struct Case {
        int32_t count, length, ratio;
    };
    const Case cases[] = {{3, 256, 170}, {2, 256, 384}, {5, 320, 256}, {4, 100, 150},  {6, 60, 40},
                          {9, 90, 80},   {0, 77, 77},   {1, 77, 77},   {300, 300, 128}};
    for (const Case& c : cases) {
        EXPECT_EQ(TupletRatio(c.count, c.length), c.ratio) << c.count << " " << c.length;
    }
}

TEST(TupletCandidates, ThreeBeamedEighthsAreATripletFourAreNot) {
    Bar bar;
    bar.Add(0, 4, kStart);
    bar.Add(1, 4, kJoin);
    bar.Add(2, 4, kJoin);
    bar.Add(3, 5, kCandChord | kCandStemSide);
    TupletFound f;
    ASSERT_TRUE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true));
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.unitLength, 16);
    EXPECT_EQ(f.span, 32);
    EXPECT_EQ(f.lastRow, 2);
    EXPECT_EQ(f.cost, 1);

    Bar four;
    for (int r = 0; r < 4; ++r) {
        four.Add(r, 4, r == 0 ? kStart : kJoin);
    }
    four.Add(4, 5, kCandChord | kCandStemSide);
    EXPECT_FALSE(TupletCandidate(*four.table, four.counts, four.rows, 0, 0, kFourFour, f, true));
}

// Three beamed eighths, then an eighth rest after the beam's end: the rest is no part of the triplet, under
// a 3 (which confirms it: cost 0) or with no number at all, three under one beam in simple time being the
// triplet such a run is taken for (cost 1). Taken, the rest made a run of four, which is no tuplet.
TEST(TupletCandidates, ARestAfterABeamedTripletIsNoPartOfIt) {
    for (const bool numbered : {true, false}) {
        Bar bar;
        bar.Add(0, 4, kStart);
        CandidateRecord& middle = bar.Add(1, 4, kJoin);
        bar.Add(2, 4, kJoin);
        bar.Add(3, 4, 0);  // the rest
        bar.Add(4, 3, kStart);
        bar.Add(5, 3, kJoin);
        if (numbered) {
            Number(middle, 0x03);
        }
        TupletFound f;
        ASSERT_TRUE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true)) << numbered;
        EXPECT_EQ(f.count, 3);
        EXPECT_EQ(f.lastRow, 2);
        EXPECT_EQ(f.cost, numbered ? 0 : 1);
    }
}

// A crotchet rest, then three quavers under one beam and a 3 over the middle one: the rest and the first
// quavers are no tuplet of a longer event and shorter ones; the beamed three are the triplet. A crotchet rest
// and a flagged quaver under a 3 stay one.
TEST(TupletCandidates, ARestBeforeABeamedTripletIsNoneOfItsNotes) {
    Bar bar;
    bar.Add(0, 5, 0);  // the rest
    bar.Add(1, 4, kStart);
    CandidateRecord& middle = bar.Add(2, 4, kJoin);
    bar.Add(3, 4, kJoin);
    Number(middle, 0x03);
    TupletFound f;
    EXPECT_FALSE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true));
    ASSERT_TRUE(TupletCandidate(*bar.table, bar.counts, bar.rows, 1, 0, kFourFour, f, true));
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.lastRow, 3);

    Bar flagged;
    flagged.Add(0, 5, 0);
    CandidateRecord& quaver = flagged.Add(1, 4, kCandChord | kCandStemSide);
    flagged.Add(2, 5, kCandChord | kCandStemSide);
    Number(quaver, 0x03);
    ASSERT_TRUE(TupletCandidate(*flagged.table, flagged.counts, flagged.rows, 0, 0, kFourFour, f, true));
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.unitLength, 16);
    EXPECT_EQ(f.lastRow, 1);
}

// A crotchet and a flagged quaver are a triplet without their number (the small bracketed 3 over them is the
// text the reading loses most often), but a doubtful one, dearer than the same pair under a 3; the number
// confirms it and is used up. Before, the pair without a number was no candidate, and the correction
// stripped a dot or shortened a note of the bar instead.
TEST(TupletCandidates, ACrotchetAndAFlaggedQuaverAreATripletThatTheirNumberConfirms) {
    for (const bool numbered : {false, true}) {
        Bar bar;
        CandidateRecord& quarter = bar.Add(0, 5, kCandChord);
        bar.Add(1, 4, kCandChord);
        bar.Add(2, 5, kCandChord);
        if (numbered) {
            Number(quarter, 0x03);
        }
        TupletFound f;
        ASSERT_TRUE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true)) << numbered;
        EXPECT_EQ(f.count, 3);
        EXPECT_EQ(f.unitLength, 16);
        EXPECT_EQ(f.span, 32);
        EXPECT_EQ(f.lastRow, 1);
        EXPECT_EQ(f.cost, numbered ? 0 : (3 | kTupletDoubtMark)) << numbered;
        // A number that confirms the tuplet is read as its number, not written back on its own.
        EXPECT_EQ(quarter.textFlags, numbered ? kCandTextAttached : 0) << numbered;
    }
}

// Other runs of mixed values stay tuplets only under a number that names them.
TEST(TupletCandidates, OtherMixedRunsNeedATextThatNamesThree) {
    struct Case {
        const char* name;
        int first;
        uint16_t firstFlags;
        int second;
        uint16_t secondFlags;
    };
    const Case cases[] = {
        {"a flagged quaver and semiquaver", 4, kCandChord, 3, kCandChord},
        {"a minim and a crotchet", 6, kCandChord, 5, kCandChord},
        {"a quaver and a crotchet", 4, kCandChord, 5, kCandChord},
        {"a crotchet rest and a quaver", 5, 0, 4, kCandChord},
    };
    for (const Case& c : cases) {
        for (const bool numbered : {false, true}) {
            Bar bar;
            CandidateRecord& first = bar.Add(0, c.first, c.firstFlags);
            bar.Add(1, c.second, c.secondFlags);
            bar.Add(2, 5, kCandChord);
            if (numbered) {
                Number(first, 0x03);
            }
            TupletFound f;
            EXPECT_EQ(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true), numbered)
                << c.name << (numbered ? " under a 3" : "");
        }
    }
}

// A grace quaver before the next crotchet that a scan gave back without its slash and small size reads as a
// quaver after the crotchet before it; only its head, some seven tenths as wide, tells it apart. Heads of one
// size (a pixel or two apart, or a quaver wider than the crotchet) and marks of no width still make the
// triplet; a 3 read over the pair confirms it whatever its heads.
TEST(TupletCandidates, AQuaverWithASmallerHeadIsATripletOnlyUnderItsNumber) {
    struct Case {
        const char* name;
        uint16_t crotchetWidth;
        uint16_t quaverWidth;
        bool plain;
    };
    const Case cases[] = {
        {"heads of one width", 22, 22, true},
        {"a head a pixel narrower", 23, 21, true},
        {"a quaver wider than the crotchet", 22, 26, true},
        {"a bar without marks", 0, 0, true},
        {"a grace head read as a quaver", 22, 14, false},
        {"a grace head thickened by the scan", 22, 16, false},
    };
    for (const Case& c : cases) {
        for (const bool numbered : {false, true}) {
            Bar bar;
            CandidateRecord& quarter = bar.Add(0, 5, kCandChord);
            quarter.width = c.crotchetWidth;
            bar.Add(1, 4, kCandChord).width = c.quaverWidth;
            bar.Add(2, 5, kCandChord).width = c.crotchetWidth;
            if (numbered) {
                Number(quarter, 0x03);
            }
            TupletFound f;
            const bool found = TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true);
            EXPECT_EQ(found, numbered || c.plain) << c.name << (numbered ? " under a 3" : "");
            if (found) {
                EXPECT_EQ(f.lastRow, 1) << c.name;
            }
        }
    }
}

TEST(TupletCandidates, EventsThatNeverStartATuplet) {
    struct Case {
        const char* what;
        int valueCode;
        uint16_t flags;
        int dots;
    };
    const Case cases[] = {{"dotted", 4, kStart, 1},
                          {"rest longer than a quarter", 6, 0, 0},
                          {"chord longer than a half", 7, kCandChord, 0},
                          {"joined without a beam", 4, kCandChord | kCandJoined, 0}};
    for (const Case& c : cases) {
        Bar bar;
        bar.Add(0, c.valueCode, c.flags, c.dots);
        bar.Add(1, 4, kJoin);
        bar.Add(2, 4, kJoin);
        bar.Add(3, 5, kCandChord);
        TupletFound f;
        EXPECT_FALSE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true)) << c.what;
        EXPECT_EQ(f.cost, 0) << c.what;
    }
    // Rests only: no chord follows the first event.
    Bar rests;
    for (int r = 0; r < 3; ++r) {
        rests.Add(r, 4, 0);
    }
    TupletFound f;
    EXPECT_FALSE(TupletCandidate(*rests.table, rests.counts, rests.rows, 0, 0, kFourFour, f, false));
}

// A dotted note carrying its own tuplet number (a tremolo) is a whole tuplet by itself when its written
// length is that many notes of a plain value; other dotted events, such a note without its number, and one
// amid like dotted notes without numbers start nothing.
TEST(TupletCandidates, ADottedNoteUnderItsOwnNumberIsATupletByItself) {
    struct Case {
        const char* what;
        int valueCode, dots;
        uint16_t flags;
        uint8_t text;  // 0: no text
        bool found;
        int32_t count, unit, span;
    };
    const Case cases[] = {
        {"dotted crotchet under 3", 5, 1, kCandChord, 0x03, true, 3, 16, 32},
        {"dotted minim under 6", 6, 1, kCandChord, 0x06, true, 6, 16, 64},
        {"dotted crotchet under 6", 5, 1, kCandChord, 0x06, true, 6, 8, 32},
        {"dotted crotchet without a number", 5, 1, kCandChord, 0, false, 0, 0, 0},
        {"dotted crotchet under 5", 5, 1, kCandChord, 0x05, false, 0, 0, 0},
        {"double-dotted crotchet under 7", 5, 2, kCandChord, 0x07, false, 0, 0, 0},
        {"dotted rest under 3", 5, 1, 0, 0x03, false, 0, 0, 0},
        {"dotted grace chord under 3", 5, 1, kCandChord | kCandHeld, 0x03, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Bar bar;
        CandidateRecord& note = bar.Add(0, c.valueCode, c.flags, c.dots);
        if (c.text != 0) {
            Number(note, c.text);
        }
        bar.Add(1, 5, kCandChord);
        TupletFound f;
        ASSERT_EQ(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, BarMetre{3, 5}, f, true), c.found)
            << c.what;
        if (!c.found) {
            continue;
        }
        EXPECT_EQ(f.count, c.count) << c.what;
        EXPECT_EQ(f.unitLength, c.unit) << c.what;
        EXPECT_EQ(f.span, c.span) << c.what;
        EXPECT_EQ(f.lastRow, 0) << c.what;
        EXPECT_EQ(f.cost, 1) << c.what;
        EXPECT_EQ(note.textFlags, kCandTextAttached) << c.what;
        // Stored, the note sounds its undotted length, and the tuplet still holds when examined again.
        ApplyTuplet(note, f.count, f.unitLength, f.span, f.lastRow, true);
        int32_t times[kVoiceCount];
        VoiceTimeRange(*bar.table, bar.counts, 1, times, nullptr);
        EXPECT_EQ(times[0], NoteTicks(c.valueCode, 0)) << c.what;
        RecheckTuplets(*bar.table, bar.counts, bar.rows, BarMetre{3, 5}, 1);
        EXPECT_EQ(note.tupletCount, c.count) << c.what;
    }
    // A 3 over the middle of three dotted crotchets is the number of all three, not of the middle one.
    Bar run;
    run.Add(0, 5, kCandChord, 1);
    CandidateRecord& middle = run.Add(1, 5, kCandChord, 1);
    Number(middle, 0x03);
    run.Add(2, 5, kCandChord, 1);
    TupletFound f;
    EXPECT_FALSE(TupletCandidate(*run.table, run.counts, run.rows, 1, 0, kFourFour, f, true));
    EXPECT_EQ(middle.textFlags, kCandTextAttached | kCandTextPending);
}

// Three like dotted notes are a tuplet in the time of two, held as the half-length notes they are made of;
// a 3 over one of them confirms it and is used up. The run must begin and end there.
TEST(TupletCandidates, ThreeLikeDottedNotesAreATripletInTheTimeOfTwo) {
    struct Case {
        const char* what;
        int values[4];  // dotted chords of these values in rows 0..3 (0: none)
        int startRow;
        int textRow;  // -1: no 3 written
        bool found;
        int32_t cost;
    };
    const Case cases[] = {
        {"three dotted crotchets under a 3", {5, 5, 5, 0}, 0, 1, true, 1},
        {"three dotted crotchets without a number", {5, 5, 5, 0}, 0, -1, true, 3},
        {"four dotted crotchets under a 3", {5, 5, 5, 5}, 0, 0, true, 1},
        {"four dotted crotchets without a number", {5, 5, 5, 5}, 0, -1, false, 0},
        {"from the middle of the run", {5, 5, 5, 5}, 1, 1, false, 0},
        {"two dotted crotchets and a dotted quaver", {5, 5, 4, 0}, 0, 0, false, 0},
        {"two dotted crotchets", {5, 5, 0, 0}, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        Bar bar;
        for (int r = 0; r < 4 && c.values[r] != 0; ++r) {
            CandidateRecord& note = bar.Add(r, c.values[r], kCandChord, 1);
            if (r == c.textRow) {
                Number(note, 0x03);
            }
        }
        TupletFound f;
        ASSERT_EQ(TupletCandidate(*bar.table, bar.counts, bar.rows, c.startRow, 0, kFourFour, f, true),
                  c.found)
            << c.what;
        if (!c.found) {
            continue;
        }
        EXPECT_EQ(f.count, 9) << c.what;
        EXPECT_EQ(f.unitLength, 16) << c.what;
        EXPECT_EQ(f.span, 96) << c.what;
        EXPECT_EQ(f.lastRow, c.startRow + 2) << c.what;
        EXPECT_EQ(f.cost & ~kTupletDoubtMark, c.cost) << c.what;
        if (c.textRow >= 0) {
            EXPECT_EQ(bar.table->rows[c.textRow][0].textFlags, kCandTextAttached) << c.what;
        }
        // Stored, the three sound three crotchets, and the tuplet holds when examined again.
        CandidateRecord& start = bar.table->rows[c.startRow][0];
        ApplyTuplet(start, f.count, f.unitLength, f.span, f.lastRow, true);
        int32_t times[kVoiceCount];
        VoiceTimeRange(*bar.table, bar.counts, 3, times, nullptr);
        EXPECT_EQ(times[0], 3 * NoteTicks(5, 0)) << c.what;
        RecheckTuplets(*bar.table, bar.counts, bar.rows, kFourFour, 1);
        EXPECT_EQ(start.tupletCount, 9) << c.what;
    }
}

TEST(TupletCandidates, StrictRefusesEventsInsideAnEarlierTuplet) {
    Bar bar;
    bar.Add(0, 4, kStart);
    bar.Add(1, 4, kJoin);
    bar.Add(2, 4, kJoin);
    bar.Add(3, 5, kCandChord | kCandStemSide);
    TupletFound f;
    ASSERT_TRUE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true));
    ApplyTuplet(bar.table->rows[0][0], f.count, f.unitLength, f.span, f.lastRow, true);
    const CandidateRecord& s = bar.table->rows[0][0];
    EXPECT_EQ(s.tupletCount, 3);
    EXPECT_EQ(s.tupletUnit, 15);
    EXPECT_EQ(s.tupletFlags & 1, 1);
    EXPECT_TRUE(FindTupletStart(*bar.table, bar.counts, 2, 0, 3));
    EXPECT_FALSE(FindTupletStart(*bar.table, bar.counts, 3, 0, 0));
    EXPECT_FALSE(FindTupletStart(*bar.table, bar.counts, 2, 0, 5));
    // A new tuplet may neither start inside it nor take in one of its events.
    EXPECT_FALSE(TupletCandidate(*bar.table, bar.counts, bar.rows, 1, 0, kFourFour, f, true));
    EXPECT_FALSE(TupletCandidate(*bar.table, bar.counts, bar.rows, 0, 0, kFourFour, f, true));
    // Re-examined, the triplet still holds; once its events change it is cleared.
    RecheckTuplets(*bar.table, bar.counts, bar.rows, kFourFour, 1);
    EXPECT_EQ(s.tupletCount, 3);
    bar.table->rows[2][0].dots = 1;
    RecheckTuplets(*bar.table, bar.counts, bar.rows, kFourFour, 1);
    EXPECT_EQ(s.tupletCount, 0);
}

// Another voice's tuplet confirms a run only when it is the same tuplet: of the same count and length, and
// starting in the run's first row. Else two voices' runs set against each other would confirm each other,
// and plain quavers in two voices were read as staggered triplets.
TEST(TupletCandidates, OnlyTheSameTupletInAnotherVoiceConfirmsARun) {
    struct Case {
        const char* what;
        int otherRow;  // where the other voice's triplet starts
        int32_t otherSpan;
        int32_t cost;
    };
    const Case cases[] = {{"the same triplet", 1, 32, -1},
                          {"a triplet begun a row earlier", 0, 32, 1},
                          {"a triplet of crotchets from the same row", 1, 64, 1}};
    for (const Case& c : cases) {
        Bar bar;
        // Voice 0, stems up: a crotchet, three beamed quavers, a crotchet; voice 1, stems down: quavers.
        bar.Add(0, 5, kCandChord | kCandStemSide);
        bar.Add(1, 4, kStart);
        bar.Add(2, 4, kJoin);
        bar.Add(3, 4, kJoin);
        bar.Add(4, 5, kCandChord | kCandStemSide);
        for (int r = 0; r < 5; ++r) {
            bar.Add(r, 4, kCandChord).voice = 1;
        }
        ApplyTuplet(bar.table->rows[c.otherRow][1], 3, c.otherSpan / 2, c.otherSpan,
                    c.otherRow + (c.otherSpan == 32 ? 2 : 4), false);
        TupletFound f;
        ASSERT_TRUE(TupletCandidate(*bar.table, bar.counts, bar.rows, 1, 0, kFourFour, f, true)) << c.what;
        EXPECT_EQ(f.count, 3) << c.what;
        EXPECT_EQ(f.span, 32) << c.what;
        EXPECT_EQ(f.cost, c.cost) << c.what;
    }
}

TEST(TupletCandidates, CountZeroItemTimesAsNoTuplet) {
    // A stored tuplet whose count is 0 starts nothing: the eighths keep their lengths.
    Bar bar;
    CandidateRecord& first = bar.Add(0, 4, kStart);
    first.tupletSpan = 32;
    first.tupletUnit = 15;
    bar.Add(1, 4, kJoin);
    int32_t times[4] = {};
    VoiceTimeRange(*bar.table, bar.counts, bar.rows, times, nullptr);
    EXPECT_EQ(times[0], 256);
}

}  // namespace
