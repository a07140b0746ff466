// The stages the stave-group pipeline reaches through its hooks, called as the pipeline calls them on a
// group that is not the page's first, so that every stage finds the group's staves by its first stave.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "stages/group_stages.h"

namespace {

// Runs the installed stage hooks on a small page built in memory and checks the records they
// change. The page has three staves; the group under test is the second system, so its stave 0 is
// page stave 1, and a stage that took the group's number for a page number would land on the wrong
// stave. Notes and rests are appended to shared arrays, which the group context reaches by
// pointer. The hooks must be installed before a test calls one.
StaveRecord Stave(int16_t system, int16_t index, int16_t top) {
    StaveRecord s{};
    s.leftX = 100;
    s.rightX = 2000;
    s.topY = top;
    s.bottomY = static_cast<int16_t>(top + 40);
    s.rightY = top;
    s.lines = 5;
    s.system = system;
    s.indexInSystem = index;
    s.measuredSpacing = 10;
    s.linkA = s.linkB = -1;
    return s;
}

class GroupStagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        arrays.symbols = symbols.get();
        arrays.notes = notes.get();
        GroupStages_Install(&hooks);
    }
    // The scale settings are global, so they go back to their defaults before another test runs.
    void TearDown() override { RecogScale = RecognitionScaleSettings{}; }

    // Page staves: system 0 has one stave, the group under test (system 1) two.
    std::vector<StaveRecord> staves{Stave(0, 1, 200), Stave(1, 1, 600), Stave(1, 2, 800)};
    int32_t staveCount = 3;
    std::unique_ptr<SymbolRecord[]> symbols = std::make_unique<SymbolRecord[]>(kMaxSymbols);
    std::unique_ptr<NoteRecord[]> notes = std::make_unique<NoteRecord[]>(kMaxNotes);
    PageArrays arrays;
    // The context keeps addresses of the members above, so it sees what SetUp and the helpers put
    // in later; staves has to be declared first because its data pointer is taken here. The
    // closing 1 is the page index of the group's first stave.
    StaveGroupContext group{nullptr, nullptr, 2480, 3508, staves.data(), &staveCount, &arrays, 1};
    StaveGroupHooks hooks;

    NoteRecord& Note(int16_t left, int16_t right, int16_t stave, int16_t top) {
        NoteRecord& n = notes[arrays.noteCount++];
        n = NoteRecord{};
        n.left = left;
        n.right = right;
        n.staveInGroup = stave;
        n.value = 5;
        n.top = top;
        n.bottom = static_cast<int16_t>(top + 10);
        return n;
    }
    SymbolRecord& Rest(int16_t left, int16_t right, int16_t stave) {
        SymbolRecord& s = symbols[arrays.symbolCount++];
        s = SymbolRecord{};
        s.kind = 69;
        s.left = left;
        s.right = right;
        s.staveInGroup = stave;
        s.voice = 2;
        s.topCode = 6;
        s.bottomCode = 10;
        s.staveSpace = 10;
        return s;
    }
};

TEST_F(GroupStagesTest, InstallFillsOnlyEmptyHooks) {
    StaveGroupHooks own;
    own.combineBarRests = [](StaveGroupContext*) { return false; };
    const StaveGroupHooks::Stage mine = own.combineBarRests;
    GroupStages_Install(&own);
    EXPECT_EQ(own.combineBarRests, mine);
    EXPECT_NE(own.checkRestsAgainstNotes, nullptr);
    EXPECT_NE(own.recogniseArticulations, nullptr);
    EXPECT_EQ(own.recogniseNoteValues, nullptr);  // a stage not built here stays empty
}

// The rest at 500 to 512 overlaps the head at 495 to 507 and ends up at 496, one pixel right of
// the head's left edge.
TEST_F(GroupStagesTest, RestOnAHeadOfTheSecondStaveMovesBehindIt) {
    SymbolRecord& rest = Rest(500, 512, 1);
    Note(495, 507, 1, 815);
    ASSERT_TRUE(hooks.checkRestsAgainstNotes(&group));
    EXPECT_EQ(rest.left, 496);
    EXPECT_EQ(rest.restFlag, 1);
}

// The placeholder leaves the notes, so the ordinary note added second closes up to index 0.
TEST_F(GroupStagesTest, PlaceholderBecomesAHiddenRestOnItsStave) {
    NoteRecord& copy = Note(700, 712, 1, 815);
    copy.headStyle = kHeadPlaceholder;
    Note(300, 312, 0, 615);
    ASSERT_TRUE(hooks.noteRestToSymbols(&group));
    ASSERT_EQ(arrays.noteCount, 1);
    EXPECT_EQ(notes[0].left, 300);
    ASSERT_EQ(arrays.symbolCount, 1);
    EXPECT_EQ(symbols[0].staveInGroup, 1);
    EXPECT_EQ(symbols[0].left, 700);
}

// Both heads share their columns, and the second lies 10 pixels higher: only it is clear above,
// only the first clear below.
TEST_F(GroupStagesTest, DuplicateHeadsAndExtents) {
    Note(500, 512, 0, 615).position = 10;
    Note(500, 512, 0, 605).position = 12;
    ASSERT_TRUE(hooks.markDuplicateHeads(&group));
    EXPECT_EQ(notes[0].clearAbove, 0);
    EXPECT_EQ(notes[0].clearBelow, 1);
    EXPECT_EQ(notes[1].clearAbove, 1);

    // Here 2 selects the note records, and the last argument is the index among them.
    const ObjectExtent head = hooks.symbolExtent(&group, 2, 0);
    EXPECT_GE(head.x0, 500);
    EXPECT_LE(head.x1, 512);
    // A record of a stave outside the group has no extent.
    notes[1].staveInGroup = 5;
    EXPECT_EQ(hooks.symbolExtent(&group, 2, 1).x0, -1);
}

}  // namespace
