// Relations between note records on small hand-made arrays: heads of one chord or one stem, stems shared
// by neighbouring heads, the top and bottom heads of a column, and the stem ends a slur may reach.
#include <gtest/gtest.h>

#include <vector>

#include "assembly/note_relations.h"
#include "assembly/stave_group_lookups.h"

namespace {

// The box is always 20 wide and spans y 100 to 120 whatever the position, so vertical order
// between two heads comes from position alone. No stem length or dots are set here; a test that
// needs them adds them to its copy.
NoteRecord Head(int left, int position, int value = 5, uint8_t stemRight = 1) {
    NoteRecord n;
    n.left = static_cast<int16_t>(left);
    n.right = static_cast<int16_t>(left + 20);
    n.top = 100;
    n.bottom = 120;
    n.position = static_cast<int16_t>(position);
    n.value = value;
    n.stemRight = stemRight;
    n.space = 20;
    return n;
}

class NoteRelationsTest : public ::testing::Test {
protected:
    // The scale is a global, so it is set before each test. With a unit of 3, the limits below are
    // 2U = 6 and 3U = 9 pixels, and every x in the case tables is chosen to fall on or just past
    // one of them.
    void SetUp() override { RecogScale.ScaleUnit = 3; }
    const StaveRecord* staves_ = nullptr;
};

// With both stems on one side the left edges are compared: 100 and 106 pass, 100 and 107 fail.
// With the stem between the heads the gap runs from the first head's right edge, 120, to the
// second's left edge: 126 passes, 127 fails.
TEST_F(NoteRelationsTest, AdjacentHeadsShareAChordOrAStem) {
    struct Case {
        NoteRecord a, b;
        bool adjacent;
        const char* what;
    };
    // Its left edge keeps the gap of 6 that the first case accepts, so distance cannot be what
    // separates this pair.
    NoteRecord otherStave = Head(106, 16);
    otherStave.staveInGroup = 1;
    const Case cases[] = {
        {Head(100, 16), Head(106, 18), true, "same side, 2U apart"},
        {Head(100, 16), Head(107, 18), false, "same side, 2U + 1 apart"},
        {Head(107, 18), Head(100, 16), false, "either order"},
        {Head(100, 16, 5, 1), Head(126, 17, 5, 0), true, "both sides of one stem, within 2U"},
        {Head(100, 16, 5, 1), Head(127, 17, 5, 0), false, "both sides, 2U + 1 beyond the right edge"},
        {Head(100, 16, 5, 0), Head(120, 17, 5, 1), false, "stems facing away"},
        {Head(100, 16), otherStave, false, "other stave"},
    };
    for (const Case& c : cases) {
        const NoteRecord notes[2] = {c.a, c.b};
        EXPECT_EQ(NotesAdjacent(notes, staves_, 0, 0, 0, 1), c.adjacent) << c.what;
    }
}

TEST_F(NoteRelationsTest, LinkedHeadsAreStackedOrShareAStemBetweenThem) {
    // Takes its head by value, so the shared heads below are not altered. The corner index selects
    // which of the stem lengths becomes non-zero.
    auto withStem = [](NoteRecord n, int corner) {
        n.stemLength[corner] = 3;
        return n;
    };
    // The expected result is a code, not a flag: 0 unlinked, 1 stacked on one side, 2 when the
    // second head is the left one, 3 when it is the right one.
    struct Case {
        NoteRecord a, b;
        int linked;
        const char* what;
    };
    const NoteRecord left = withStem(Head(100, 16), kStemUpRight);
    const NoteRecord right = withStem(Head(118, 17, 5, 0), kStemUpLeft);
    // The stacked limit excludes 3U itself: a gap of 8 links, 9 does not. Both heads of the
    // down-stem case keep stemRight at 1, so the 3 expected there cannot depend on that flag
    // telling the sides apart. The semibreve pairs carry no stem length at all and are still
    // linked.
    const Case cases[] = {
        {withStem(Head(100, 16), kStemUpRight), withStem(Head(108, 20), kStemUpRight), 1,
         "one stem, stacked"},
        {withStem(Head(100, 16), kStemUpRight), withStem(Head(109, 20), kStemUpRight), 0, "3U apart"},
        {left, right, 3, "heads on both sides of a stem, right head second"},
        {right, left, 2, "right head first"},
        {withStem(Head(100, 16), kStemDownRight), withStem(Head(118, 15), kStemDownLeft), 3, "down stems"},
        {left, withStem(Head(127, 17, 5, 0), kStemUpLeft), 0, "the right head beyond 2U"},
        {Head(100, 16, 7), Head(105, 20, 7), 1, "semibreves go with what they stand beside"},
        {Head(100, 16, 7), Head(118, 20, 5), 3, ""},
        {Head(100, 16), Head(105, 20), 0, "no stems at all"},
    };
    for (const Case& c : cases) {
        const NoteRecord notes[2] = {c.a, c.b};
        EXPECT_EQ(NotesLinked(notes, staves_, 0, 0, 0, 1), c.linked) << c.what;
    }
}

// Heads 0 to 2 form one column, where position 20 gets clearAbove, 12 gets clearBelow and 16
// neither. Head 3 stands alone at x 300, and head 4 has another value, so each is both top and
// bottom of its own column.
TEST_F(NoteRelationsTest, DuplicateMarksNameTheTopAndBottomHeadOfAColumn) {
    std::vector<NoteRecord> notes = {Head(100, 16), Head(102, 20), Head(101, 12), Head(300, 16),
                                     Head(100, 18, 6)};
    // At position 30 this would be the top of the column if it counted; its doubt keeps it from
    // taking the mark from head 1, and it gets no marks itself.
    NoteRecord dead = Head(100, 30);
    dead.doubt = 10;
    notes.push_back(dead);
    // Starting from 7 shows that old marks are cleared on a middle head, not merely left unset.
    notes[0].clearAbove = notes[0].clearBelow = 7;
    const int32_t count = static_cast<int32_t>(notes.size());
    MarkDuplicateHeads(notes.data(), &count, 0);
    const int want[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 1}, {0, 0}};
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].clearAbove, want[i][0]) << i;
        EXPECT_EQ(notes[i].clearBelow, want[i][1]) << i;
    }
    // From a later first record on, the earlier heads neither count nor change.
    notes[0].clearAbove = 9;
    MarkDuplicateHeads(notes.data(), &count, 1);
    EXPECT_EQ(notes[0].clearAbove, 9);
    EXPECT_EQ(notes[2].clearAbove, 0);
    EXPECT_EQ(notes[2].clearBelow, 1);
}

// The area reaches three spaces, 60 pixels, past the head: to 140 on the left when beamFlags[1] is
// 0, to 280 on the right when it is set. Its other end is the stem's edge, 220 with stemRight and
// 200 without. Boxes that only touch a limit miss, so 130..140 fails where 139..141 hits.
TEST_F(NoteRelationsTest, SlurEndsMeetTheStemEndArea) {
    NoteRecord n = Head(200, 16);  // head 200..220, space 20
    n.extentTop = 40;
    n.extentBottom = 60;
    struct Case {
        uint8_t stemRight, elementsRight;
        int left, right;
        bool hit;
    };
    const Case cases[] = {
        {1, 0, 139, 141, true}, {1, 0, 219, 221, true},  {1, 0, 220, 230, false}, {1, 0, 130, 140, false},
        {1, 1, 219, 221, true}, {1, 1, 215, 219, false}, {0, 1, 279, 281, true},  {0, 1, 280, 290, false},
        {0, 0, 139, 141, true}, {0, 0, 200, 210, false}, {0, 0, 130, 140, false},
    };
    for (const Case& c : cases) {
        n.stemRight = c.stemRight;
        n.beamFlags[1] = c.elementsRight;
        EXPECT_EQ(FindSlurEndNote(&n, 1, c.left, 50, c.right, 55, 0, false), c.hit)
            << "stem right " << int(c.stemRight) << ", elements right " << int(c.elementsRight) << ", box "
            << c.left << ".." << c.right;
    }
    // The loop leaves the last case's flags in the note. These values restore the area 140..220,
    // so the box 210..215 lies inside it horizontally and each check below turns on one other
    // condition.
    n.stemRight = 1;
    n.beamFlags[1] = 0;
    // The box starts at y 60, exactly on extentBottom, and touching does not count vertically
    // either.
    EXPECT_FALSE(FindSlurEndNote(&n, 1, 210, 60, 215, 70, 0, false)) << "below the area";
    EXPECT_FALSE(FindSlurEndNote(&n, 1, 210, 50, 215, 55, 1, false)) << "value 5 is past 5 - 1";
    EXPECT_FALSE(FindSlurEndNote(&n, 1, 210, 50, 215, 55, 0, true)) << "not beamed";
    // The beamed-only argument looks at beamFlags[0], while beamFlags[1] chose the side of the
    // area above.
    n.beamFlags[0] = 1;
    EXPECT_TRUE(FindSlurEndNote(&n, 1, 210, 50, 215, 55, 0, true));
    n.doubt = 6;
    EXPECT_FALSE(FindSlurEndNote(&n, 1, 210, 50, 215, 55, 0, false)) << "a discarded note";
}

TEST_F(NoteRelationsTest, AHiddenRestTakesTheValueOfTheHeadItStandsForOnAnotherStave) {
    // A placeholder's rest on stave 1 for a sixteenth drawn on stave 0, made an eighth from the engine's
    // beam count; the stages have since read the head as a dotted sixteenth.
    const auto rest = [](int left, uint16_t kind, uint8_t origin, int16_t stave) {
        // The value field is not set here, and the cases that leave a rest alone expect it to read
        // 0 afterwards.
        SymbolRecord r;
        r.kind = kind;
        r.left = static_cast<int16_t>(left);
        r.right = static_cast<int16_t>(left + 20);
        r.originFlag = origin;
        r.staveInGroup = stave;
        return r;
    };
    // The heads stand 100 pixels apart, so each rest below can meet at most one of them, and each
    // head after the first differs from it in one disqualifying respect.
    NoteRecord head = Head(100, 16, 3);
    head.dots = 1;
    NoteRecord sameStave = Head(200, 16, 3);
    sameStave.staveInGroup = 1;
    NoteRecord discarded = Head(300, 16, 3);
    discarded.doubt = 6;
    NoteRecord placeholder = Head(400, 16, 3);
    placeholder.headStyle = kHeadPlaceholder;
    NoteRecord wider = Head(500, 16, 3);
    // One pixel is enough to refuse the match: the rest at 500 ends at 520, this head at 521.
    wider.right = 521;
    const NoteRecord notes[] = {head, sameStave, discarded, placeholder, wider};
    struct Case {
        SymbolRecord rest;
        uint16_t kind;
        int16_t dots;
        const char* what;
    };
    // Kind 68 is the eighth rest and 67 the sixteenth, matching head value 3. Only the first case
    // meets every condition; the second repeats it with originFlag 0.
    const Case cases[] = {
        {rest(100, 68, 1, 1), 67, 1, "the head across: its value and dots"},
        {rest(100, 68, 0, 1), 68, 0, "a rest that is drawn stays as read"},
        {rest(100, 76, 1, 1), 76, 0, "no rest: not touched"},
        {rest(200, 68, 1, 1), 68, 0, "a head on the rest's own stave"},
        {rest(300, 68, 1, 1), 68, 0, "a discarded head"},
        {rest(400, 68, 1, 1), 68, 0, "another placeholder"},
        {rest(500, 68, 1, 1), 68, 0, "a head of another box"},
        {rest(600, 68, 1, 1), 68, 0, "no head there"},
    };
    for (const Case& c : cases) {
        SymbolRecord symbols[1] = {c.rest};
        HiddenRests_TakeHeadValues(notes, 5, symbols, 1);
        EXPECT_EQ(symbols[0].kind, c.kind) << c.what;
        // A rest's dots are held in the symbol's value field, hence the comparison with dots.
        EXPECT_EQ(symbols[0].value, c.dots) << c.what;
    }
}

TEST_F(NoteRelationsTest, RemovalOutsideTheArrayChangesNothing) {
    std::vector<NoteRecord> notes = {Head(1, 1), Head(2, 2), Head(3, 3)};
    int32_t count = 3;
    // The bad indexes are one before the array, the count itself (the first index past the end)
    // and one far beyond it.
    for (int32_t bad : {-1, 3, 4096}) {
        EXPECT_EQ(Notes_RemoveAt(notes.data(), &count, bad), 3) << bad;
    }
    EXPECT_EQ(notes[0].left, 1);
    // Removal moves the later records down, so the head with left 3 is found at index 1. The
    // vector keeps its size; only the count tells how many records are live.
    EXPECT_EQ(Notes_RemoveAt(notes.data(), &count, 1), 2);
    EXPECT_EQ(notes[1].left, 3);
}

}  // namespace
