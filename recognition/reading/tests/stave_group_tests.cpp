// The stave-group pipeline's clean-up passes and resolver: clefs and keys, bar lines on stems, rests on
// notes, time digits, protected records and the default tempo text.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/reading/stave_group.h"
#include "recognition/recog_state.h"

namespace {

// Builds symbol, note, arc and text records by hand, runs one clean-up pass or the whole group
// over them, and checks which records are left. The passes work in place on the arrays that group_
// points to and close up the lists after a removal, so the tests look at both the counts and the
// records at the front. This extent is what the symbolExtent hook returns for a stem; it is global
// because the hook captures nothing, and the bar line test sets it for each case.
ObjectExtent g_stemExtent;

class StaveGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecogState = RecogStateRecord{};
        // Clears the hooks an earlier test set, such as the extent hook or the failing
        // articulation stage.
        StaveGroupStages = StaveGroupHooks{};
        for (int i = 0; i < 2; ++i) {
            StaveRecord& s = staves_[i];
            s = StaveRecord{};
            s.leftX = 100;
            s.rightX = 2000;
            // The staves run from 200 to 280 and from 500 to 580: 80 pixels tall, with a space of
            // 20. The pixel limits in the tests below follow from these sizes.
            s.topY = static_cast<int16_t>(200 + 300 * i);
            s.bottomY = static_cast<int16_t>(280 + 300 * i);
            s.middleY = s.rightY = s.topY;
            s.lines = 5;
            s.indexInSystem = static_cast<int16_t>(i + 1);
            s.linkA = s.linkB = -1;
        }
        // The arrays only borrow the vectors' storage. The vectors are never resized, so these
        // pointers and the references returned by AddSymbol and AddNote stay valid for the whole
        // test.
        arrays_.symbols = symbols_.data();
        arrays_.notes = notes_.data();
        arrays_.arcs = arcs_.data();
        arrays_.lines = lines_.data();
        arrays_.texts = texts_.data();
        arrays_.textLines = textLines_.data();
        arrays_.frames = frames_.data();
        group_ = StaveGroupContext{nullptr, nullptr, 3000, 1000, staves_, &staveCount_, &arrays_, 0};
    }
    SymbolRecord& AddSymbol(int kind, int left, int right, int topCode = 4, int bottomCode = 20,
                            int stave = 0) {
        SymbolRecord& s = symbols_[size_t(arrays_.symbolCount++)];
        // Slots are used again when a test sets the counts back to 0, so old scores and flags must
        // be wiped first. The same holds for AddNote.
        s = SymbolRecord{};
        s.kind = static_cast<int16_t>(kind);
        s.left = static_cast<int16_t>(left);
        s.right = static_cast<int16_t>(right);
        s.topCode = static_cast<int16_t>(topCode);
        s.bottomCode = static_cast<int16_t>(bottomCode);
        s.staveInGroup = static_cast<int16_t>(stave);
        return s;
    }
    // Makes a head 24 pixels wide and 20 tall, one stave space, on the first stave unless the
    // caller changes staveInGroup.
    NoteRecord& AddNote(int left, int top, int form = 3) {
        NoteRecord& n = notes_[size_t(arrays_.noteCount++)];
        n = NoteRecord{};
        n.left = static_cast<int16_t>(left);
        n.right = static_cast<int16_t>(left + 24);
        n.top = static_cast<int16_t>(top);
        n.bottom = static_cast<int16_t>(top + 20);
        n.value = form;
        n.space = 20;
        return n;
    }

    StaveRecord staves_[2];
    int32_t staveCount_ = 2;
    std::vector<SymbolRecord> symbols_ = std::vector<SymbolRecord>(64);
    std::vector<NoteRecord> notes_ = std::vector<NoteRecord>(64);
    std::vector<ArcRecord> arcs_ = std::vector<ArcRecord>(8);
    std::vector<LineRecord> lines_ = std::vector<LineRecord>(8);
    std::vector<TextItem> texts_ = std::vector<TextItem>(kTextItemsAllocated);
    std::vector<TextLine> textLines_ = std::vector<TextLine>(8);
    std::vector<ChordFrameRecord> frames_ = std::vector<ChordFrameRecord>(8);
    PageArrays arrays_;
    StaveGroupContext group_;
};

TEST_F(StaveGroupTest, AClefAtTheStartOfItsStaveWinsAgainstAnOverlappingClef) {
    AddSymbol(2, 140, 180).doubt = 3;  // mid-way rival
    AddSymbol(1, 150, 190).doubt = 4;  // within a stave height of the stave's start: cost -65,536
    // The two clefs share the columns 150 to 180, so only one can stay. Kind 1 wins although its
    // doubt is the higher, 4 against 3.
    StaveGroup_ResolveOverlaps(&group_);
    ASSERT_EQ(arrays_.symbolCount, 1);
    // The survivor was added second and has moved up to the front of the list.
    EXPECT_EQ(symbols_[0].kind, 1);
}

TEST_F(StaveGroupTest, RemovingAClefTakesTheKeySignatureAfterItAlong) {
    AddSymbol(1, 500, 540);
    AddSymbol(16, 550, 580);            // its key
    AddSymbol(2, 700, 740);             // the next clef
    AddSymbol(17, 750, 780);            // that clef's key
    // Lies nearer to the removed clef than that clef's own key does, but on the other stave, so it
    // must stay.
    AddSymbol(16, 520, 530, 4, 20, 1);  // a key of the other stave
    // The arguments after the group are an object type, 1 for symbols, and an index into that
    // type's list.
    StaveGroup_RemoveObject(&group_, 1, 0);
    ASSERT_EQ(arrays_.symbolCount, 3);
    // The removal stops at the next clef: kind 2 and its key 17 stay, and the remaining records
    // keep their order.
    EXPECT_EQ(symbols_[0].kind, 2);
    EXPECT_EQ(symbols_[1].kind, 17);
    EXPECT_EQ(symbols_[2].kind, 16);
}

TEST_F(StaveGroupTest, ABarLineCrossedByStemsOverMoreThanSevenSixteenthsGoes) {
    // Answers type 3, the stem, with the test's extent and everything else with an empty one, so
    // only the stem can count against the bar line.
    StaveGroupStages.symbolExtent = [](const StaveGroupContext*, int type, int32_t) {
        return type == 3 ? g_stemExtent : ObjectExtent{};
    };
    struct Case {
        int stemBottom;
        bool kept;
    };
    // The stave runs from 200 to 280: 5 pixels a sixteenth.
    const Case cases[] = {{230, true}, {235, false}};
    for (const Case& c : cases) {
        arrays_.symbolCount = arrays_.noteCount = 0;
        AddSymbol(48, 500, 503);
        AddNote(490, 200, 3);
        // The stem's columns 500 and 501 lie inside the bar line's 500 to 503.
        g_stemExtent = ObjectExtent{500, 501, 200, c.stemBottom};
        StaveGroup_DropBarlinesOnStems(&group_);
        EXPECT_EQ(arrays_.symbolCount == 1, c.kept) << "stem down to " << c.stemBottom;
    }
}

TEST_F(StaveGroupTest, StackedTimeDigitsNeverClash) {
    AddSymbol(35, 300, 330, 4, 12);
    AddSymbol(36, 300, 330, 12, 20);
    AddSymbol(37, 300, 330, 4, 12);
    // The first two digits have the same columns and meet at code 12, as the upper and lower
    // number of a time signature do. The first and third fill the same place and therefore clash.
    EXPECT_FALSE(StaveGroup_ObjectsClash(&group_, 1, 0, 1, 1));
    EXPECT_TRUE(StaveGroup_ObjectsClash(&group_, 1, 0, 1, 2));
}

TEST_F(StaveGroupTest, ARestOnTwoOppositeStemNotesAStepApartKeepsTheRest) {
    AddSymbol(69, 300, 330, 4, 20);
    NoteRecord& up = AddNote(300, 220, 5);
    // The heads overlap, but their positions 2 and 4 and their opposite stems mark them as the
    // pair that gives way to the rest. Both notes go, not just one.
    up.position = 2;
    NoteRecord& down = AddNote(302, 230, 5);
    down.position = 4;
    down.stemDown = 1;
    StaveGroup_DropRestsOverNotes(&group_);
    EXPECT_EQ(arrays_.symbolCount, 1);
    EXPECT_EQ(arrays_.noteCount, 0);
    // Without the second note the rest is what goes.
    arrays_.noteCount = 0;
    // The rest from the first half is still in its slot and now meets a single note, so the
    // outcome is reversed.
    AddNote(300, 220, 5).position = 2;
    StaveGroup_DropRestsOverNotes(&group_);
    EXPECT_EQ(arrays_.symbolCount, 0);
    EXPECT_EQ(arrays_.noteCount, 1);
}

TEST_F(StaveGroupTest, ARestInTheSpaceNextToAHeadStaysUnlessTheyShareMoreThanTheLine) {
    // The stave runs from 200 to 280, a space of 20. A half rest sits in the bottom space (260..280) or
    // the top one (200..220); the head is a space tall and stemless.
    struct Case {
        // The rest's edges are codes, the head's top is in pixels. A code step is half a space
        // here, 10 pixels from code 4 at the top line: 10 and 12 give 260 and 280, 4 and 6 give
        // 200 and 220.
        int restTop, restBottom, headTop;
        bool kept;
    };
    const Case cases[] = {
        {10, 12, 241, true},   // the head's foot on the rest's line: a pixel of rounding
        {10, 12, 244, true},   // four pixels, still under a quarter of a space
        {10, 12, 250, false},  // half a space into the rest's space
        {4, 6, 219, true},     // a head hanging from the line under a rest above it
        {4, 6, 210, false},
    };
    // The head is 20 tall, so a top of 244 puts its foot at 264, 4 pixels into the rest's space
    // and under the limit of 5. A top of 250 reaches 270, 10 pixels in, and the rest goes.
    for (const Case& c : cases) {
        arrays_.symbolCount = arrays_.noteCount = 0;
        AddSymbol(70, 300, 330, c.restTop, c.restBottom);
        AddNote(300, c.headTop, 5);
        StaveGroup_DropRestsOverNotes(&group_);
        EXPECT_EQ(arrays_.symbolCount == 1, c.kept)
            << "rest " << c.restTop << ".." << c.restBottom << ", head at " << c.headTop;
        // Whichever way the case ends, the note is kept; only the rest is in question.
        EXPECT_EQ(arrays_.noteCount, 1);
    }
}

// A score of 100 protects a record: contextScore for symbols, support for notes. The records are
// placed to conflict, with a rest on the note at 300, the kind 20 symbol over the note at 610, and
// a note of the second stave in nearly the same columns as that one.
TEST_F(StaveGroupTest, ProtectedRecordsComeThroughEveryPassUnchanged) {
    AddSymbol(48, 500, 503).contextScore = 100;
    AddSymbol(69, 300, 330).contextScore = 100;
    AddSymbol(20, 600, 640).contextScore = 100;
    AddNote(300, 220, 5).support = 100;
    NoteRecord& flagged = AddNote(610, 220, 3);
    flagged.support = 100;
    flagged.small = 1;
    NoteRecord& neighbour = AddNote(612, 520, 3);
    neighbour.staveInGroup = 1;
    neighbour.support = 100;
    StaveGroup_ResolveNeighbourStaveNotes(&group_, true);
    StaveGroup_DropBarlinesOnStems(&group_);
    StaveGroup_DropNotesUnderSymbols(&group_);
    StaveGroup_ResolveOverlaps(&group_);
    EXPECT_EQ(arrays_.symbolCount, 3);
    EXPECT_EQ(arrays_.noteCount, 3);
}

TEST_F(StaveGroupTest, TheFirstGroupOfANewScoreGetsADefaultTempo) {
    StaveGroup_AddDefaultTempo(&group_);
    ASSERT_EQ(arrays_.textCount, 1);
    const TextItem& t = texts_[0];
    EXPECT_EQ(t.kind, 8);
    // The 8 and the 4 are plain code units, not the digit characters, and the closing 0 is needed
    // because the string is built up to its terminator.
    const char16_t expected[] = {u'~', 8, 4, u' ', u'=', u' ', u'1', u'0', u'0', 0};
    EXPECT_EQ(std::u16string(t.text), std::u16string(expected));
    // The box hangs on the first stave's corner: it starts 100 pixels above the top line and 80 to
    // the right of the left edge, and is 40 tall and 200 wide.
    EXPECT_EQ(t.top, 200 - 100);
    EXPECT_EQ(t.bottom, 100 + 40);
    EXPECT_EQ(t.left, 180);
    EXPECT_EQ(t.right, 100 + 280);
    StaveGroup_AddDefaultTempo(&group_);
    EXPECT_EQ(arrays_.textCount, 1) << "a tempo text is there now";
    group_.first = 1;
    // With the text list empty again, the group's number is the only thing left that can hold the
    // tempo back.
    arrays_.textCount = 0;
    StaveGroup_AddDefaultTempo(&group_);
    EXPECT_EQ(arrays_.textCount, 0) << "only the first group";
}

TEST_F(StaveGroupTest, AGroupRunEmptiesItsListsAndMarksResults) {
    AddSymbol(20, 600, 640);
    AddNote(300, 220);
    arrays_.arcCount = 2;
    arrays_.lineCount = 3;
    // The counts are emptied through arrays_, but the one text is the default tempo, which this
    // run added itself as the first group.
    ASSERT_TRUE(StaveGroup_Run(nullptr, nullptr, 3000, 1000, staves_, &staveCount_, &arrays_, 0));
    EXPECT_TRUE(RecogState.pageHasResults);
    EXPECT_EQ(arrays_.symbolCount + arrays_.noteCount + arrays_.arcCount + arrays_.lineCount, 0);
    EXPECT_EQ(arrays_.textCount, 1) << "texts stay for the page";
    // A stage that fails ends the run with false, and the page is then not marked as having
    // results.
    StaveGroupStages.recogniseArticulations = [](StaveGroupContext*) { return false; };
    // The successful run above set this flag, so it has to be reset for the check to mean
    // anything.
    RecogState.pageHasResults = false;
    EXPECT_FALSE(StaveGroup_Run(nullptr, nullptr, 3000, 1000, staves_, &staveCount_, &arrays_, 0));
    EXPECT_FALSE(RecogState.pageHasResults);
}

TEST_F(StaveGroupTest, ArcsBeyondTheGroupsTextsAreTakenOutOfUse) {
    texts_[0].kind = 100;
    texts_[0].top = 150;
    texts_[0].bottom = 170;
    arrays_.textCount = 1;
    // The arcs differ only in their second and fourth values: 100 and 120 lie above the text at
    // 150 to 170, 300 and 320 lie below it.
    arcs_[0] = ArcRecord{10, 100, 50, 120, 60, 10};
    arcs_[1] = ArcRecord{10, 300, 50, 320, 60, 10};
    arrays_.arcCount = 2;
    StaveGroup_MarkArcsBeyondTexts(&group_);
    // An arc is taken out of use by overwriting its peakPosition; the record keeps its slot, so
    // the second arc is still found at index 1 with its 60 untouched.
    EXPECT_EQ(arcs_[0].peakPosition, kArcUnused);
    EXPECT_EQ(arcs_[1].peakPosition, 60);
}

}  // namespace
