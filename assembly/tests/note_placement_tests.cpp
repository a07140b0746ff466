// Heads against their staves: the band of each line count, heads off the stave kept only by a stem that
// reaches it, and duplicate reads of one head settled; engine notes never go.
#include <gtest/gtest.h>

#include <vector>

#include "assembly/note_placement.h"

namespace {

// Stave 0: five lines, 20 pixels apart, top line at y 1000. Stave 1: a six-line tablature stave below.
std::vector<StaveRecord> Staves() {
    StaveRecord five{};
    five.leftX = 100;
    five.rightX = 2000;
    five.topY = five.rightY = 1000;
    five.bottomY = 1080;
    five.lines = 5;
    five.system = 0;
    five.indexInSystem = 1;
    five.kind = kStaveOrdinary;
    StaveRecord tab = five;
    tab.topY = tab.rightY = 1300;
    tab.bottomY = 1400;
    tab.lines = 6;
    tab.indexInSystem = 2;
    tab.kind = kStaveTablature;
    return {five, tab};
}

// A head of stave 0 at a staff position (20 the top line), 20 wide at x.
NoteRecord Head(int16_t position, int32_t value, int16_t x = 500) {
    NoteRecord n;
    const int16_t y = static_cast<int16_t>(1000 + (20 - position) * 10);
    n.left = x;
    n.right = static_cast<int16_t>(x + 20);
    n.top = static_cast<int16_t>(y - 10);
    n.bottom = static_cast<int16_t>(y + 10);
    n.position = position;
    n.value = value;
    n.space = 20;
    n.confidence = 80;
    return n;
}
NoteRecord Stem(NoteRecord n, bool down, int16_t length) {
    n.stemDown = down ? 1 : 0;
    n.stemRight = down ? 0 : 1;
    n.stemLength[down ? kStemDownLeft : kStemUpRight] = length;
    return n;
}
NoteRecord Engine(NoteRecord n) {
    n.support = kCertain;
    return n;
}

int32_t Place(std::vector<NoteRecord>& notes) {
    const std::vector<StaveRecord> staves = Staves();
    int32_t count = static_cast<int32_t>(notes.size());
    const int32_t staveCount = static_cast<int32_t>(staves.size());
    PlaceNotesOnStaves(notes.data(), &count, staves.data(), &staveCount, 0);
    notes.resize(static_cast<size_t>(count));
    return count;
}

// The left edges of the notes placement keeps, in order.
std::vector<int16_t> KeptLefts(std::vector<NoteRecord> notes) {
    Place(notes);
    std::vector<int16_t> lefts;
    for (const NoteRecord& n : notes) {
        lefts.push_back(n.left);
    }
    return lefts;
}

TEST(NotePlacement, BandsOfEachLineCount) {
    struct Case {
        int lines;
        int first;
        int last;
    };
    for (const Case& c : {Case{1, 10, 22}, Case{2, 9, 21}, Case{3, 8, 20}, Case{4, 10, 20}, Case{5, 11, 21},
                          Case{6, 12, 22}}) {
        SCOPED_TRACE(c.lines);
        EXPECT_TRUE(PositionInStaffBand(c.first, c.lines));
        EXPECT_TRUE(PositionInStaffBand(c.last, c.lines));
        EXPECT_TRUE(PositionBelowStaffBand(c.first - 1, c.lines));
        EXPECT_FALSE(PositionBelowStaffBand(c.first, c.lines));
        EXPECT_TRUE(PositionAboveStaffBand(c.last + 1, c.lines));
        EXPECT_FALSE(PositionAboveStaffBand(c.last, c.lines));
    }
}

TEST(NotePlacement, HeadsOffTheStave) {
    NoteRecord tab = Head(30, 5);
    tab.staveInGroup = 1;
    NoteRecord stranger = Head(30, 5);
    stranger.staveInGroup = 7;  // no such stave in the group: passed by
    struct Case {
        const char* name;
        std::vector<NoteRecord> notes;
        bool firstStays;
    };
    const Case cases[] = {
        {"in the band, no stem", {Head(21, 5)}, true},
        {"in the band at the bottom", {Head(11, 6)}, true},
        {"crotchet two steps above, stem up", {Stem(Head(23, 5), false, 3)}, true},
        {"minim two steps above, stem up", {Stem(Head(23, 6), false, 3)}, false},
        {"minim two steps above, stem down reaching the stave", {Stem(Head(23, 6), true, 1)}, true},
        {"minim far above, stem down short of the stave", {Stem(Head(27, 6), true, 1)}, false},
        {"crotchet below, stem up into the stave", {Stem(Head(8, 5), false, 3)}, true},
        {"crotchet below, stem up ending on the bottom line", {Stem(Head(8, 5), false, 1)}, false},
        {"crotchet above without a stem", {Head(23, 5)}, false},
        {"untimed fret value", {Stem(Head(23, 15), false, 3)}, false},
        {"semibreve alone", {Head(25, 7)}, false},
        {"semibreve on an engine semibreve", {Head(25, 7), Engine(Head(25, 7, 505))}, true},
        {"semibreve on an engine minim", {Head(25, 7), Engine(Head(25, 6, 505))}, false},
        {"engine note", {Engine(Head(30, 5))}, true},
        {"tablature stave", {tab}, true},
        {"stave outside the group", {stranger}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NoteRecord> notes = c.notes;
        const int16_t left = notes[0].left;
        const int32_t position = notes[0].position;
        Place(notes);
        const bool stays = !notes.empty() && notes[0].left == left && notes[0].position == position;
        EXPECT_EQ(stays, c.firstStays);
    }
}

// An open head off the stave whose stem points away from it stays when the page's test finds it on its
// ledger lines, and so do a breve, a fa semibreve and an outline semibreve of another shape over or under the
// stave (the engine, which would vouch for them, reads none); the test is asked of no filled head, nor of one
// whose stem points to the stave, nor of another semibreve, and without it such a minim, breve or fa goes.
TEST(NotePlacement, AnOpenHeadOnItsLedgerLinesStays) {
    struct Asked {
        std::vector<int32_t> positions;
        bool answer;
    };
    const auto onLedgers = [](const NoteRecord& n, const StaveRecord*, int32_t, int32_t stave,
                              const void* c) {
        Asked& asked = *static_cast<Asked*>(const_cast<void*>(c));
        asked.positions.push_back(n.position);
        return stave == 0 && asked.answer;
    };
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "on its ledger lines" : "no ledger lines");
        const std::vector<StaveRecord> staves = Staves();
        const int32_t staveCount = static_cast<int32_t>(staves.size());
        NoteRecord fa = Head(24, 7, 1700);
        fa.headStyle = kHeadFa;
        NoteRecord outline = Head(9, 7, 2100);
        outline.headStyle = kHeadOutline;
        std::vector<NoteRecord> notes = {Stem(Head(24, 6), false, 3),
                                         Stem(Head(8, 6, 700), true, 3),
                                         Stem(Head(25, 5, 900), false, 3),
                                         Stem(Head(27, 6, 1100), true, 1),
                                         Head(10, 8, 1300),
                                         Head(26, 8, 1500),
                                         fa,
                                         Head(8, 7, 1900),
                                         outline};
        int32_t count = static_cast<int32_t>(notes.size());
        Asked asked{{}, answer};
        LedgerTest ledgers;
        ledgers.onLedgerLines = onLedgers;
        ledgers.context = &asked;
        PlaceNotesOnStaves(notes.data(), &count, staves.data(), &staveCount, 0, {}, ledgers);
        notes.resize(static_cast<size_t>(count));
        EXPECT_EQ(asked.positions, (std::vector<int32_t>{24, 8, 10, 26, 24, 9}));
        ASSERT_EQ(notes.size(), answer ? 7u : 1u);
        EXPECT_EQ(notes[answer ? 2 : 0].position, 25);
    }
}

TEST(NotePlacement, DuplicateReadsOfOneHead) {
    NoteRecord lessSure = Head(16, 5, 501);
    lessSure.confidence = 60;
    NoteRecord narrower = Head(16, 5, 501);
    narrower.right = static_cast<int16_t>(narrower.right - 2);
    NoteRecord small = Head(16, 5, 505);
    small.small = 1;
    NoteRecord smallElsewhere = small;
    smallElsewhere.staveInGroup = 1;
    NoteRecord differentStem = Head(16, 5, 502);
    differentStem.stemShape[kStemUpLeft] = 3;
    NoteRecord ledger = Stem(Head(23, 4), false, 3);
    NoteRecord ledgerLessSure = Stem(Head(23, 4, 501), false, 3);
    ledgerLessSure.confidence = 60;
    NoteRecord ledgerNarrower = Stem(Head(23, 4, 501), false, 3);
    ledgerNarrower.right = static_cast<int16_t>(ledgerNarrower.right - 2);
    NoteRecord bandLessSure = Head(16, 4, 501);
    bandLessSure.confidence = 60;
    struct Case {
        const char* name;
        std::vector<NoteRecord> notes;
        std::vector<int16_t> leftsKept;
    };
    const Case cases[] = {
        {"crotchets identical in x both stay", {Head(16, 5), Head(16, 5)}, {500, 500}},
        {"one pixel apart: the less confident goes", {Head(16, 5), lessSure}, {500}},
        {"one pixel apart, equally sure: the narrower goes", {Head(16, 5), narrower}, {500}},
        {"a small head on a crotchet goes", {Head(16, 5), small}, {500}},
        {"even on another stave", {Head(16, 5), smallElsewhere}, {500}},
        {"a semibreve where a crotchet is goes", {Head(16, 7, 505), Head(16, 5)}, {500}},
        {"a minim nested in a crotchet goes", {Head(17, 6, 498), Head(16, 5)}, {500}},
        {"ledger eighths: the less confident goes", {ledger, ledgerLessSure}, {500}},
        {"ledger eighths: the narrower goes", {ledger, ledgerNarrower}, {500}},
        {"eighths inside the five-line band both stay", {Head(16, 4), bandLessSure}, {500, 501}},
        {"of nested heads the one whose stem stands further out goes", {Head(16, 5), differentStem}, {500}},
        {"an engine crotchet and its duplicate both stay", {Engine(Head(16, 5)), lessSure}, {500, 501}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeptLefts(c.notes), c.leftsKept);
    }
}

// A crotchet with its stem down on the left and a head a step up starting in its right third is one of a
// displaced second read twice, and goes; a slash (34 wide) before the next slash on its line, or a head a
// step up, stays, as does a fa (30 wide) under a close-set head a step up, and a crotchet with its
// neighbour a space and more on.
TEST(NotePlacement, DisplacedSecondsAreNoSlashesNorFaHeads) {
    auto wide = [](int16_t position, int16_t x, int16_t width, uint8_t style) {
        NoteRecord n = Stem(Head(position, 5, x), true, 3);
        n.right = static_cast<int16_t>(x + width);
        n.headStyle = style;
        return n;
    };
    auto slash = [&](int16_t position, int16_t x) { return wide(position, x, 34, kHeadSlash); };
    struct Case {
        const char* name;
        std::vector<NoteRecord> notes;
        std::vector<int16_t> leftsKept;
    };
    const Case cases[] = {
        {"a crotchet a step under a head in its right third goes",
         {Stem(Head(16, 5), true, 3), Head(17, 5, 514)},
         {514}},
        {"a crotchet with the next head a space and more on stays",
         {Stem(Head(16, 5), true, 3), Head(17, 5, 541)},
         {500, 541}},
        {"a slash before the next slash within a space stays", {slash(16, 500), slash(16, 547)}, {500, 547}},
        {"a slash under a head a step up stays", {slash(16, 500), Head(17, 5, 525)}, {500, 525}},
        {"a fa under a close-set head a step up stays",
         {wide(17, 500, 30, kHeadFa), Head(18, 5, 543)},
         {500, 543}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeptLefts(c.notes), c.leftsKept);
    }
}

TEST(NotePlacement, RemovalGoesThroughTheGivenRemoval) {
    std::vector<NoteRecord> notes = {Head(16, 5), Stem(Head(23, 6), false, 3), Head(16, 5, 900)};
    struct Log {
        std::vector<int32_t> removed;
    } log;
    NoteRemoval removal;
    removal.context = &log;
    removal.remove = [](NoteRecord* n, int32_t* count, int32_t i, void* context) {
        static_cast<Log*>(context)->removed.push_back(i);
        Notes_RemoveAt(n, count, i);
    };
    const std::vector<StaveRecord> staves = Staves();
    int32_t count = 3;
    const int32_t staveCount = 2;
    PlaceNotesOnStaves(notes.data(), &count, staves.data(), &staveCount, 0, removal);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(log.removed, std::vector<int32_t>{1});
    EXPECT_EQ(notes[1].left, 900);

    int32_t none = 0;
    PlaceNotesOnStaves(notes.data(), &none, staves.data(), &staveCount, 0, removal);
    EXPECT_EQ(none, 0);
}

}  // namespace
