// The rhythm search on small bars: the cheapest edit that fills the bar wins; protected events stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "assembly/rhythm/rhythm_search.h"

namespace {

struct Bar {
    std::unique_ptr<CandidateTable> table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows] = {};
    int rows = 0;

    CandidateRecord& Add(int valueCode, uint16_t flags, int dots = 0) {
        const int row = rows++;
        CandidateRecord& r = table->rows[row][counts[row]++];
        r.valueCode = static_cast<uint16_t>(valueCode);
        r.dots = static_cast<uint16_t>(dots);
        r.ticks = NoteTicks(valueCode, dots);
        r.flags = flags;
        r.left = static_cast<uint16_t>(100 + 50 * row);
        r.right = static_cast<uint16_t>(r.left + 12);
        r.lowestHead = r.highestHead = 16;
        return r;
    }
    // Another event in the last row, in its place.
    CandidateRecord& Beside(int valueCode, uint16_t flags, int dots = 0) {
        const int row = rows - 1;
        CandidateRecord& r = table->rows[row][counts[row]++];
        r = table->rows[row][0];
        r.valueCode = static_cast<uint16_t>(valueCode);
        r.dots = static_cast<uint16_t>(dots);
        r.ticks = NoteTicks(valueCode, dots);
        r.flags = flags;
        return r;
    }
};

constexpr uint16_t kUp = kCandChord | kCandStemSide;

struct Searched {
    std::unique_ptr<RhythmSearch> search = std::make_unique<RhythmSearch>();
};

Searched Search(Bar& bar, int32_t n, int32_t d) {
    Searched s;
    StartRhythmSearch(*s.search, *bar.table, bar.counts, bar.rows, n, d);
    EXPECT_TRUE(SearchCombinations(*s.search, *bar.table, bar.counts, bar.rows, 0, 0, 0, 0, 0));
    return s;
}

TEST(RhythmSearch, OneDotLessFillsTheBar) {
    Bar bar;
    bar.Add(5, kUp, 1);
    bar.Add(5, kUp);
    bar.Add(5, kUp);
    bar.Add(5, kUp);
    Searched s = Search(bar, 4, 5);
    EXPECT_EQ(s.search->bestCost, 2);
    EXPECT_EQ(s.search->bestTimes[0], 1024);
    EXPECT_EQ(s.search->best->rows[0][0].dots, 0);
    EXPECT_EQ(s.search->best->rows[0][0].ticks, 256);
    EXPECT_LE(s.search->calls, kSearchCallLimit + 1);

    int32_t times[4];
    int32_t score = 0;
    int rows = bar.rows;
    EXPECT_TRUE(BestCombinationForBar(*bar.table, bar.counts, &rows, 4, 5, times, &score, false, false));
    EXPECT_EQ(times[0], 1024);
    EXPECT_EQ(score, 4);
    EXPECT_EQ(bar.table->rows[0][0].dots, 1);  // the bar's own table is left as assigned
}

TEST(RhythmSearch, AFullBarStaysAsItIs) {
    Bar bar;
    for (int i = 0; i < 4; ++i) {
        bar.Add(5, kUp);
    }
    Searched s = Search(bar, 4, 5);
    EXPECT_EQ(s.search->bestCost, 0);
    EXPECT_EQ(s.search->bestTimes[0], 1024);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(s.search->best->rows[r][0].voice, 0);
        EXPECT_EQ(s.search->best->rows[r][0].valueCode, 5);
    }
}

// Plain quavers in two voices that fill the bar stay as they are. Read as triplets set against each other,
// each voice's confirming the other's, they made a bar of 4/4 three crotchets long, and the page's bars of
// 6/8 lost notes.
TEST(RhythmSearch, PlainQuaversInTwoVoicesAreNoStaggeredTriplets) {
    struct Case {
        int32_t numerator, code, quavers, length;
    };
    for (const Case& c : {Case{4, 5, 8, 1024}, Case{6, 4, 6, 768}}) {
        Bar bar;
        for (int i = 0; i < c.quavers; ++i) {
            bar.Add(4, kUp);
            CandidateRecord& down = bar.table->rows[i][bar.counts[i]++];
            down = bar.table->rows[i][0];
            down.voice = 1;
            down.flags = kCandChord;
            down.lowestHead = down.highestHead = 10;
        }
        Searched s = Search(bar, c.numerator, c.code);
        EXPECT_EQ(s.search->bestCost, 0) << c.numerator << "/" << c.code;
        EXPECT_EQ(s.search->bestTimes[0], c.length);
        EXPECT_EQ(s.search->bestTimes[1], c.length);
        for (int r = 0; r < c.quavers; ++r) {
            EXPECT_EQ(s.search->best->rows[r][0].tupletCount, 0) << r;
            EXPECT_EQ(s.search->best->rows[r][1].tupletCount, 0) << r;
        }
    }
}

TEST(RhythmSearch, BeamedEighthsBecomeATriplet) {
    Bar bar;
    bar.Add(4, kUp | kCandBeamed);
    bar.Add(4, kUp | kCandBeamed | kCandJoined);
    bar.Add(4, kUp | kCandBeamed | kCandJoined);
    for (int i = 0; i < 3; ++i) {
        bar.Add(5, kUp);
    }
    Searched s = Search(bar, 4, 5);
    EXPECT_EQ(s.search->bestTimes[0], 1024);
    EXPECT_EQ(s.search->bestCost, 1);
    const CandidateRecord& first = s.search->best->rows[0][0];
    EXPECT_EQ(first.tupletCount, 3);
    EXPECT_EQ(first.tupletUnit, 15);
    EXPECT_EQ(first.tupletSpan, 32);
}

// Three tremolo dotted crotchets of 3/4, each under its own 3: three one-note tuplets fill the bar, the dots
// kept (without them the bar is overfull, and no two edits bring it down).
TEST(RhythmSearch, DottedNotesUnderTheirOwnNumbersFillTheBar) {
    Bar bar;
    for (int i = 0; i < 3; ++i) {
        CandidateRecord& r = bar.Add(5, kUp, 1);
        r.textFlags = kCandTextAttached | kCandTextPending;
        r.text[0] = 0x03;
    }
    Searched s = Search(bar, 3, 5);
    EXPECT_EQ(s.search->bestTimes[0], 768);
    EXPECT_EQ(s.search->bestCost, 3);
    for (int r = 0; r < 3; ++r) {
        const CandidateRecord& c = s.search->best->rows[r][0];
        EXPECT_EQ(c.dots, 1) << r;
        EXPECT_EQ(c.tupletCount, 3) << r;
        EXPECT_EQ(c.tupletSpan, 32) << r;
    }
}

TEST(RhythmSearch, ProtectedChordIsNeverDropped) {
    Bar bar;
    bar.Add(7, kUp | kCandProtected);
    bar.Add(5, kUp);
    Searched s = Search(bar, 4, 5);
    EXPECT_EQ(s.search->best->rows[0][0].voice, 0);
    // Unprotected it may be dropped, but that leaves 256 ticks, further from the bar than 1,280: it stays.
    bar.table->rows[0][0].flags = kUp;
    Searched t = Search(bar, 4, 5);
    EXPECT_EQ(t.search->best->rows[0][0].voice, 0);
}

TEST(RhythmSearch, HiddenRestsStandingInForHeadsAreNeverDropped) {
    // Eight quavers of a beam crossing between two staves in 4/4: on this stave five heads and, in the
    // third voice, hidden rests for the three heads drawn on the other. Those rests are protected: the
    // search keeps them. A rest mark the user may drop freely goes.
    for (const uint16_t restFlags : {uint16_t{kCandRestMark | kCandProtected}, uint16_t{kCandRestMark}}) {
        Bar bar;
        const bool hidden[8] = {true, false, true, false, false, false, true, false};
        for (bool h : hidden) {
            CandidateRecord& r = bar.Add(4, h ? restFlags : static_cast<uint16_t>(kUp | kCandBeamed));
            if (h) {
                r.voice = 2;
                r.lowestHead = 32;
                r.highestHead = 0;
            }
        }
        Searched s = Search(bar, 4, 5);
        int dropped = 0;
        for (int r = 0; r < bar.rows; ++r) {
            dropped += s.search->best->rows[r][0].voice == kDroppedVoice ? 1 : 0;
        }
        EXPECT_EQ(dropped, (restFlags & kCandProtected) != 0 ? 0 : 3) << restFlags;
    }
}

TEST(RhythmSearch, WithoutATimeSignatureTheSpreadOfVoicesDecides) {
    Bar bar;
    bar.Add(5, kUp);
    Searched s = Search(bar, -1, -1);
    EXPECT_EQ(s.search->barLength, -1);
    EXPECT_EQ(s.search->bestTimes[0], 256);
}

TEST(RhythmSearch, ResolveVoicesBySide) {
    Bar bar;
    CandidateRecord& up = bar.Add(5, kUp);
    CandidateRecord& down = bar.table->rows[0][bar.counts[0]++];
    down = up;
    down.flags = kCandChord;
    bar.Add(5, kUp);
    bar.table->rows[1][bar.counts[1]++] = down;
    int rows = bar.rows;
    ResolveVoices(*bar.table, bar.counts, &rows, 2, 5, false);
    EXPECT_EQ(bar.table->rows[0][0].voice, 1);
    EXPECT_EQ(bar.table->rows[0][1].voice, 0);
    // A tablature stave reads one voice.
    bar.table->rows[0][0].voice = 3;
    bar.table->rows[0][1].flags = bar.table->rows[1][1].flags = kUp;
    ResolveVoices(*bar.table, bar.counts, &rows, 2, 5, true);
    EXPECT_EQ(bar.table->rows[0][0].voice, 0);
}

// A bar of 3/4: a dotted quaver and a semiquaver stemmed up, and a minim stemmed down set close on the
// semiquaver's right a second under it, which the chord writer timed with the semiquaver as a second
// between two voices. Neither voice then ends with the bar; with the minim after the semiquaver the bar is
// full, and the minim takes a slot of its own in the one voice. A third under, or in a bar of 2/4 that
// the minim overfills either way, the slot stays as it was.
TEST(RhythmSearch, AMinimASecondCloseAfterTheOtherStemsNoteFollowsIt) {
    struct Case {
        const char* what;
        int minimHead;
        int32_t numerator;
        bool follows;
    };
    const Case cases[] = {
        {"a second under, in 3/4", 19, 3, true},
        {"a third under, in 3/4", 18, 3, false},
        {"a second under, in 2/4", 19, 2, false},
    };
    for (const Case& c : cases) {
        Bar bar;
        bar.Add(4, kUp, 1).lowestHead = 14;
        CandidateRecord& semiquaver = bar.Add(3, kUp);
        semiquaver.lowestHead = semiquaver.highestHead = 20;
        CandidateRecord& minim = bar.Beside(6, kCandChord);
        minim.lowestHead = minim.highestHead = static_cast<uint8_t>(c.minimHead);
        minim.left = static_cast<uint16_t>(semiquaver.right + 2);
        minim.right = static_cast<uint16_t>(minim.left + 12);
        int rows = bar.rows;
        ResolveVoices(*bar.table, bar.counts, &rows, c.numerator, 5, false);
        ASSERT_EQ(rows, c.follows ? 3 : 2) << c.what;
        if (c.follows) {
            EXPECT_EQ(bar.counts[1], 1) << c.what;
            EXPECT_EQ(bar.table->rows[2][0].valueCode, 6) << c.what;
            int32_t times[kVoiceCount] = {};
            VoiceTimeRange(*bar.table, bar.counts, rows, times, nullptr);
            EXPECT_EQ(*std::max_element(times, times + kVoiceCount), 3 * 256) << c.what;
        }
    }
}

// Two voices in 3/4: quavers under a voice that holds a minim from the third quaver, then a crotchet rest set
// alone after the last quaver. Placed by its x alone the rest fell to the held voice, past the bar's end; it
// is the moving voice's while the other still sounds when the last quaver ends, and stays where it was when
// the other voice's note ends with it.
TEST(RhythmSearch, ALoneRestAfterAHeldNoteIsTheMovingVoices) {
    for (const bool held : {true, false}) {
        Bar bar;
        for (int r = 0; r < 4; ++r) {
            bar.Add(4, kUp);  // the moving voice's quavers
            if (r < 3) {
                bar.Beside(r == 2 ? (held ? 6 : 5) : 4, kCandChord);
            }
        }
        bar.Add(5, 0);  // the rest
        int rows = bar.rows;
        ResolveVoices(*bar.table, bar.counts, &rows, 3, 5, false);
        const uint16_t moving = bar.table->rows[3][0].voice;
        ASSERT_NE(moving, bar.table->rows[2][1].voice);
        EXPECT_EQ(bar.table->rows[4][0].voice == moving, held) << "held " << held;
    }
}

// Two voices in 3/4: the lower voice's dotted crotchet under the upper voice's crotchet, the upper voice's
// second crotchet, then a quaver rest alone in its slot, set low: the lower voice's, sounding with that
// crotchet. Placed by its x alone it fell to the upper voice, which then ran a quaver past the bar while the
// lower one ended a quaver short; it moves to the lower voice, and the two end together. Under a crotchet,
// not a dotted one, no voice ends with the bar either way, and the rest stays where it was placed.
TEST(RhythmSearch, ALoneRestTheOtherVoiceLacksIsThatVoices) {
    for (const bool dotted : {true, false}) {
        Bar bar;
        const uint16_t kDown = kCandChord | kCandStemSide;
        bar.Add(5, kDown, dotted ? 1 : 0);  // the lower voice's crotchet
        bar.Beside(5, kCandChord);          // the upper voice's crotchet
        bar.Add(5, kCandChord);             // the upper voice's second crotchet
        bar.Add(4, 0);                      // the rest
        bar.Add(4, kCandChord);             // the upper voice's quaver
        bar.Beside(3, kDown);               // and the lower voice's semiquavers
        bar.Add(3, kDown);
        bar.Add(4, kCandChord);  // a quaver in each voice
        bar.Beside(4, kDown);
        // The voices the stave's writing gave: the stems' sides, the rest the first voice.
        for (int r = 0; r < bar.rows; ++r) {
            for (int e = 0; e < bar.counts[r]; ++e) {
                CandidateRecord& c = bar.table->rows[r][e];
                c.voice = (c.flags & kCandStemSide) != 0 ? 1 : 0;
            }
        }
        int rows = bar.rows;
        ResolveVoices(*bar.table, bar.counts, &rows, 3, 5, false);
        const uint16_t lower = bar.table->rows[0][0].voice;
        ASSERT_NE(lower, bar.table->rows[0][1].voice);
        EXPECT_EQ(bar.table->rows[2][0].voice == lower, dotted) << "dotted " << dotted;
    }
}

// Two voices in 3/4: the upper voice's semiquavers, quaver and minim over the lower voice's dotted crotchet
// rest, then the lower voice's quaver and crotchet rests, each alone in its slot. Placed by their x alone
// both fell to the upper voice; only the two together make the voices end with the bar, and both move.
TEST(RhythmSearch, TwoLoneRestsTheOtherVoiceLacksMoveTogether) {
    Bar bar;
    bar.Add(3, kCandChord);  // the upper voice's semiquaver
    // The writing's voice for the rest under the upper voice's note.
    bar.Beside(5, 0, 1).voice = 1;
    bar.Add(3, kCandChord);
    bar.Add(4, kCandChord);
    bar.Add(6, kCandChord);  // the minim
    bar.Add(4, 0);           // the lower voice's quaver rest
    bar.Add(5, 0);           // and its crotchet rest
    int rows = bar.rows;
    ResolveVoices(*bar.table, bar.counts, &rows, 3, 5, false);
    const uint16_t lower = bar.table->rows[0][1].voice;
    ASSERT_NE(lower, bar.table->rows[0][0].voice);
    EXPECT_EQ(bar.table->rows[4][0].voice, lower);
    EXPECT_EQ(bar.table->rows[5][0].voice, lower);
}

// Five crotchets in 4/4, one to a slot, the last two with their stems down and the stages' voice 1 for them.
Bar FiveCrotchets(const int32_t columns[5]) {
    Bar bar;
    for (int i = 0; i < 5; ++i) {
        CandidateRecord& r = bar.Add(5, i < 3 ? kUp : kCandChord);
        r.voice = i < 3 ? 0 : 1;
        r.column = columns[i];
    }
    return bar;
}

// One event a slot is one voice, even while the bar is too long for its time signature: the voices by stem
// side would split the line, and a triplet could then only start on the first crotchet.
TEST(RhythmSearch, OneVoiceBarIsOneVoiceBeforeItsTimingIsMended) {
    const int32_t columns[5] = {};
    Bar bar = FiveCrotchets(columns);
    int rows = bar.rows;
    ResolveVoices(*bar.table, bar.counts, &rows, 4, 5, false);
    EXPECT_EQ(bar.table->rows[3][0].voice, 1);  // refused by the timing: the voices stay
    EXPECT_TRUE(ResolveAsOneVoice(*bar.table, bar.counts, &rows, 4, 5, false));
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(bar.table->rows[r][0].voice, 0) << "row " << r;
    }
    Searched s = Search(bar, 4, 5);
    EXPECT_EQ(s.search->bestTimes[0], 1024);
    EXPECT_EQ(s.search->bestTimes[1], 0);
    // Already one voice: nothing different to offer.
    EXPECT_FALSE(ResolveAsOneVoice(*bar.table, bar.counts, &rows, 4, 5, false));

    // Two events in a slot are two voices: the table is left alone.
    Bar two = FiveCrotchets(columns);
    two.table->rows[0][two.counts[0]++] = two.table->rows[3][0];
    rows = two.rows;
    EXPECT_FALSE(ResolveAsOneVoice(*two.table, two.counts, &rows, 4, 5, false));
    EXPECT_EQ(two.table->rows[3][0].voice, 1);
}

// A crotchet triplet fits the five crotchets at three places at the same cost; the page's spacing, where
// engravers give the triplet's notes less room, picks the place. Without places the first fit stands.
TEST(RhythmSearch, SpacingPlacesATupletThatFitsAtSeveralPlaces) {
    struct Case {
        int32_t columns[5];
        int tupletRow;
    };
    const Case cases[] = {
        {{474, 856, 1313, 1651, 2002}, 2},  // two crotchets, then the triplet (wide, wider, narrow, narrow)
        {{400, 700, 1000, 1300, 1700}, 0},  // the triplet first
        {{400, 850, 1100, 1350, 1750}, 1},  // a crotchet on each side
        {{0, 0, 0, 0, 0}, 0},               // no places: the first fit
    };
    for (const Case& c : cases) {
        Bar bar = FiveCrotchets(c.columns);
        int rows = bar.rows;
        ResolveAsOneVoice(*bar.table, bar.counts, &rows, 4, 5, false);
        Searched s = Search(bar, 4, 5);
        EXPECT_EQ(s.search->bestTimes[0], 1024);
        EXPECT_EQ(s.search->bestCost, 2);
        int row = -1;
        for (int r = 0; r < 5; ++r) {
            row = s.search->best->rows[r][0].tupletCount == 3 && row < 0 ? r : row;
        }
        EXPECT_EQ(row, c.tupletRow) << "columns from " << c.columns[0] << " to " << c.columns[4];
    }
}

// A second voice that enters with a rest beside a chord of the first (stem sides clear and set as the
// stages give them) and goes on with a chord of its own keeps one voice, whichever side of the chord's
// column the rest stands: in 6/8, three quavers, a quaver with a crotchet rest below it, a crotchet, then
// the lower voice's quaver chord. Were the rest a third voice, the chord would enter where the upper voice
// ends and the bar would run over.
TEST(RhythmSearch, ARestBesideAChordAndTheNextChordOfItsSideShareAVoice) {
    constexpr uint16_t kSideClear = kCandChord | kCandShortChord;
    constexpr uint16_t kSideSet = kCandChord | kCandShortChord | kCandStemSide;
    for (const int restOffset : {-20, 20}) {
        Bar bar;
        bar.Add(4, kSideClear | kCandBeamed);
        bar.Add(4, kSideClear | kCandBeamed | kCandJoined);
        bar.Add(4, kSideClear | kCandBeamed | kCandJoined);
        const CandidateRecord& upper = bar.Add(4, kSideClear);
        CandidateRecord& rest = bar.table->rows[3][bar.counts[3]++];
        rest.valueCode = 5;
        rest.ticks = NoteTicks(5, 0);
        rest.left = static_cast<uint16_t>(upper.left + restOffset);
        rest.right = static_cast<uint16_t>(rest.left + 30);
        rest.lowestHead = 32;
        rest.highestHead = 0;
        bar.Add(5, kSideClear);
        bar.Add(4, kSideSet);
        int rows = bar.rows;
        ResolveVoices(*bar.table, bar.counts, &rows, 6, 4, false);
        const CandidateRecord& lowerChord = bar.table->rows[5][0];
        EXPECT_NE(bar.table->rows[3][1].voice, bar.table->rows[3][0].voice) << "rest offset " << restOffset;
        EXPECT_EQ(bar.table->rows[3][1].voice, lowerChord.voice) << "rest offset " << restOffset;
        int32_t times[kVoiceCount];
        VoiceTimeRange(*bar.table, bar.counts, rows, times, nullptr);
        EXPECT_EQ(times[bar.table->rows[0][0].voice], 768) << "rest offset " << restOffset;
        EXPECT_EQ(times[lowerChord.voice], 768) << "rest offset " << restOffset;
    }
}

// A bar of the bass stave in 2/4 under a right hand that dips onto it: the left hand's two crotchets,
// stemmed down, and the right hand's beamed quaver on the second beat, drawn on the treble stave and kept
// here by a hidden rest beside the second crotchet, then its second quaver, drawn here, stemmed down too.
// That quaver is the rest's voice: in the left hand's, by its stem side, it ran on from the crotchet and
// the voice ran past the bar.
TEST(RhythmSearch, AChordBeamedFromAHiddenRestIsThatRestsVoice) {
    constexpr uint16_t kDown = kCandChord | kCandShortChord | kCandStemSide;
    for (const bool hiddenRest : {true, false}) {
        Bar bar;
        bar.Add(5, kDown);
        const CandidateRecord& crotchet = bar.Add(5, kDown);
        CandidateRecord& rest = bar.Beside(4, hiddenRest ? kCandRestMark | kCandProtected : kCandProtected);
        rest.lowestHead = 32;
        rest.highestHead = 0;
        const CandidateRecord& quaver = bar.Add(4, kDown | kCandBeamed | kCandJoined);
        int rows = bar.rows;
        ResolveVoices(*bar.table, bar.counts, &rows, 2, 5, false);
        int32_t times[kVoiceCount];
        VoiceTimeRange(*bar.table, bar.counts, rows, times, nullptr);
        if (hiddenRest) {
            EXPECT_EQ(quaver.voice, rest.voice);
            EXPECT_NE(quaver.voice, crotchet.voice);
            EXPECT_EQ(times[crotchet.voice], 512);
            EXPECT_EQ(times[quaver.voice], 512);
        } else {
            // A rest that is drawn leaves the quaver to its side, as before.
            EXPECT_EQ(quaver.voice, crotchet.voice);
        }
    }
}

// A bar of the treble stave in 4/4 under a left hand that rises onto it: the right hand's minim and two
// crotchets, and the left hand's beam of four semiquavers whose first is drawn on the bass stave, kept here
// by a hidden rest alone in its column, and whose other three, drawn here with the same stem side as the
// right hand's, are read as a beam begun again here. Then a quaver of the left hand's drawn here beamed
// from another hidden rest. The three semiquavers are the rest's voice: by their stem side they ran on from
// the minim in the right hand's voice, which then ran past the bar.
TEST(RhythmSearch, ABeamBegunAgainRightAfterAHiddenRestIsThatRestsVoice) {
    constexpr uint16_t kNote = kCandChord | kCandShortChord | kCandProtected;
    for (const bool hiddenRest : {true, false}) {
        Bar bar;
        const uint16_t restFlags = hiddenRest ? kCandRestMark | kCandProtected : kCandProtected;
        const auto rest = [&](CandidateRecord& r) {
            r.lowestHead = 32;
            r.highestHead = 0;
        };
        const CandidateRecord& minim = bar.Add(6, kNote);
        CandidateRecord& first = bar.Add(3, restFlags);
        rest(first);
        const CandidateRecord& start = bar.Add(3, kNote | kCandBeamed);
        bar.Add(3, kNote | kCandBeamed | kCandJoined);
        bar.Add(3, kNote | kCandBeamed | kCandJoined);
        bar.Add(5, kNote);
        rest(bar.Beside(4, restFlags));
        bar.Add(4, kNote | kCandBeamed | kCandJoined);
        bar.Add(5, kNote);
        int rows = bar.rows;
        ResolveVoices(*bar.table, bar.counts, &rows, 4, 5, false);
        if (hiddenRest) {
            EXPECT_EQ(start.voice, first.voice);
            EXPECT_NE(start.voice, minim.voice);
            for (int r = 3; r <= 4; ++r) {
                EXPECT_EQ(bar.table->rows[r][0].voice, first.voice) << r;
            }
        } else {
            // After a rest that is drawn the beam keeps to its stem side, as before.
            EXPECT_EQ(start.voice, minim.voice);
        }
    }
}

// A lower voice's bar rest is a whole rest beside the upper voice's first note, whatever the time. In a bar
// shorter than a whole note it lasted a whole note all the same: no voice could then hold it, and it was
// dropped; and a lone rest after it followed it into its voice as the shorter event of the row before.
TEST(RhythmSearch, AWholeRestBesideAnotherVoiceIsItsVoicesBarRest) {
    constexpr uint16_t kChord = kCandChord | kCandShortChord;
    const struct {
        int32_t numerator;
        std::vector<std::pair<int, bool>> upper;  // value code, rest
    } cases[] = {
        {2, {{5, false}, {3, false}, {3, true}, {3, false}, {3, false}}},
        {3, {{4, false}, {4, true}, {5, false}, {3, false}, {3, false}, {3, false}, {3, true}}},
    };
    for (const auto& c : cases) {
        Bar bar;
        for (const auto& [value, isRest] : c.upper) {
            CandidateRecord& e = bar.Add(value, isRest ? 0 : kChord);
            if (isRest) {
                e.lowestHead = 32;
                e.highestHead = 0;
            }
        }
        CandidateRecord& whole = bar.table->rows[0][bar.counts[0]++];
        whole.valueCode = 7;
        whole.ticks = NoteTicks(7, 0);
        whole.left = static_cast<uint16_t>(bar.table->rows[0][0].left + 1);
        whole.right = static_cast<uint16_t>(whole.left + 30);
        whole.lowestHead = 32;
        whole.highestHead = 0;
        int32_t times[kVoiceCount];
        int32_t score = 0;
        int rows = bar.rows;
        ASSERT_TRUE(BestCombinationForBar(*bar.table, bar.counts, &rows, c.numerator, 5, times, &score, false,
                                          false));
        const int32_t length = c.numerator * 256;
        const CandidateRecord& rest = bar.table->rows[0][1];
        ASSERT_TRUE(candidate_rows::Live(rest)) << c.numerator;
        EXPECT_NE(rest.voice, bar.table->rows[0][0].voice) << c.numerator;
        EXPECT_EQ(rest.ticks, length) << c.numerator;
        int32_t voiced[kVoiceCount];
        VoiceTimeRange(*bar.table, bar.counts, rows, voiced, nullptr);
        EXPECT_EQ(voiced[rest.voice], length) << c.numerator;
        EXPECT_EQ(voiced[bar.table->rows[0][0].voice], length) << c.numerator;
        for (int r = 1; r < rows; ++r) {
            EXPECT_EQ(bar.table->rows[r][0].voice, bar.table->rows[0][0].voice)
                << c.numerator << " row " << r;
        }
    }
}

// The bass stave's bar of a right-hand beam dipping down under the left hand's minim (crotchet, minim,
// crotchet; the beam's hidden rest and its quaver drawn here), timed right in two voices. The move that
// drops the rest marks keeps a protected one: with nothing dropped it is no move, and it may not count as a
// drop that lets the voices be assigned anew, which took the bar as one voice and cut the minim to fit.
TEST(RhythmSearch, KeepingEveryHiddenRestIsNoDrop) {
    constexpr uint16_t kDown = kCandChord | kCandShortChord | kCandStemSide | kCandProtected;
    Bar bar;
    const int32_t columns[] = {1085, 1216, 1354, 1428, 1492};
    bar.Add(5, kDown);
    CandidateRecord& minim = bar.Add(6, kDown);
    bar.Add(4, kCandRestMark | kCandProtected);
    CandidateRecord& quaver =
        bar.Add(4, kCandChord | kCandShortChord | kCandBeamed | kCandJoined | kCandProtected);
    bar.Add(5, kDown);
    for (int r = 0; r < bar.rows; ++r) {
        CandidateRecord& e = bar.table->rows[r][0];
        e.column = columns[r];
        e.voice = (r == 2 || r == 3) ? 3 : 1;
    }
    bar.table->rows[2][0].lowestHead = 32;
    bar.table->rows[2][0].highestHead = 0;
    const Searched s = Search(bar, 4, 5);
    const CandidateTable& best = *s.search->best;
    EXPECT_EQ(best.rows[1][0].ticks, minim.ticks);
    EXPECT_EQ(best.rows[1][0].ticks, 512);
    EXPECT_NE(best.rows[3][0].voice, best.rows[1][0].voice);
    EXPECT_EQ(best.rows[3][0].voice, quaver.voice);
    EXPECT_EQ(s.search->bestTimes[1], 1024);
}

}  // namespace
