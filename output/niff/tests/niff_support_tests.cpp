// The pieces the readers share with the NIFF export: symbol states and events, the string table, chord
// symbol texts, text item fields and text descriptions.
#include "output/musicxml/chord_harmony.h"
#include "output/musicxml/text_item_fields.h"
#include "output/niff/string_table.h"
#include "output/niff/symbol_states.h"
#include "output/niff/text_descriptions.h"
#include "output/tests/output_test_support.h"

namespace output_test {
namespace {

// A 3/8 notated value sounding in a 1/4 span gives a factor of (1/4) / (3/8) = 2/3, so each
// written eighth takes 1/12 of the bar's time.
TupletRecord Triplet() {
    TupletRecord record;
    record.notated = FileExporting::CTimeSig(3, 8, false);
    record.span = CBeatCounter(1, 4);
    record.noteCount = 3;
    return record;
}

// Counts the node callbacks; the `done` flag that the test also reads is inherited from the
// handler base.
class CountingHandler : public CNiffSymbolEventHandler {
public:
    void OnNode() override { ++nodes; }
    int nodes = 0;
};

TEST(SymbolStatesTest, TripletClosesAfterItsThirdEighth) {
    CNiffSymbolManager manager;
    CountingHandler handler;
    manager.OpenTuplet(Triplet(), &handler);
    EXPECT_TRUE(CBeatCounter::IsEqual(manager.TupletFactor(0), CBeatCounter(2, 3)));
    for (int i = 0; i < 3; ++i) {
        // The block event has to come before the stem: a stem only leaves its duration pending,
        // and the next block event settles it. The state is therefore still found after the third
        // stem, with 1/8 * 2/3 = 1/12 pending.
        manager.Dispatch(CNiffEventPreReadNewBlock());
        manager.Dispatch(CNiffEventOnReadStem(0, false, false, 0, CBeatCounter(1, 8), false));
        auto* state = static_cast<CNiffSymbolStateTuplet*>(manager.FindState(kSymbolTuplet, 0));
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(CBeatCounter::IsEqual(state->Pending(), CBeatCounter(1, 12)));
    }
    // The third eighth is still pending when the loop ends. This last block event brings the sum
    // to 3 * 1/12 = 1/4, the whole span, and closes the tuplet.
    manager.Dispatch(CNiffEventPreReadNewBlock());
    EXPECT_EQ(manager.OpenCount(), 0);
    EXPECT_EQ(handler.nodes, 3);
    EXPECT_TRUE(handler.done);
}

TEST(SymbolStatesTest, BarLineClosesATupletAndVoicesFilterEvents) {
    CNiffSymbolManager manager;
    manager.OpenTuplet(Triplet(), nullptr);
    // An event of another voice leaves the state as it was.
    manager.Dispatch(CNiffEventOnReadStem(1, false, false, 0, CBeatCounter(1, 8), false));
    manager.Dispatch(CNiffEventPreReadNewBlock());
    EXPECT_EQ(manager.OpenCount(), 1);
    // The bar line event carries no voice and closes the tuplet although none of its notes has
    // been counted.
    manager.Dispatch(CNiffEventOnEndOfBar());
    EXPECT_EQ(manager.OpenCount(), 0);
}

TEST(SymbolStatesTest, BeamsCountChordsAndRefuseASecondBeamOfAVoice) {
    CNiffSymbolManager manager;
    manager.OpenBeam(0, 2);
    // Voice 0 already has an open beam. The next call fails for another reason: voice 1 is free,
    // but one chord is too few for a beam.
    EXPECT_THROW(manager.OpenBeam(0, 2), CNiffWriterError);
    EXPECT_THROW(manager.OpenBeam(1, 1), CNiffWriterError);
    // A grace chord does not advance the beam; the next chord completes it.
    manager.Dispatch(CNiffEventOnReadStem(0, false, false, 0, CBeatCounter(), true));
    EXPECT_EQ(manager.OpenCount(), 1);
    manager.Dispatch(CNiffEventOnReadStem(0, true, false, 0, CBeatCounter(1, 8), false));
    EXPECT_EQ(manager.OpenCount(), 1);
    manager.Dispatch(CNiffEventOnReadStem(0, true, false, 0, CBeatCounter(1, 8), false));
    EXPECT_EQ(manager.OpenCount(), 0);
}

TEST(SymbolStatesTest, IdsCountEachKindAndSurviveClear) {
    CNiffSymbolManager manager;
    // The ties take ids 0 and 1, and the slur between them uses none of the ties' numbers. Clear
    // drops the open states but not the counters, so the next tie gets 2 and no id is given out
    // twice.
    manager.OpenTie(0, 4);
    manager.OpenSlur(SlurRecord{CBeatCounter(1, 4), 0});
    manager.OpenTie(0, 5);
    manager.Clear();
    EXPECT_EQ(manager.OpenTie(0, 6)->Id(), 2);
}

TEST(SymbolStatesTest, SlurCoveredByItsFirstNoteStaysOpenForItsSecondNode) {
    CNiffSymbolManager manager;
    // The slur spans 1/8 but the first note lasts 1/4, so the duration alone would end it at once.
    // It must still wait for a second node, which the second stem and block supply.
    CNiffSymbolStateSlur* slur = manager.OpenSlur(SlurRecord{CBeatCounter(1, 8), 0});
    manager.Dispatch(CNiffEventOnReadStem(0, false, false, 0, CBeatCounter(1, 4), false));
    EXPECT_TRUE(slur->WriteFlag());
    manager.Dispatch(CNiffEventPreReadNewBlock());
    EXPECT_EQ(manager.OpenCount(), 1);
    EXPECT_EQ(slur->NodesDone(), 1);
    manager.Dispatch(CNiffEventOnReadStem(0, false, false, 0, CBeatCounter(1, 4), false));
    manager.Dispatch(CNiffEventPreReadNewBlock());
    EXPECT_EQ(manager.OpenCount(), 0);
}

TEST(StringTableTest, OffsetsRunOverTextsAndTheirEnds) {
    NiffStringTable table;
    EXPECT_EQ(table.PeekOffset(), 0);
    EXPECT_EQ(table.Next(), nullptr);
    // Each text takes its length plus one for the terminator: "ab" fills 0 to 2, "c" starts at 3,
    // the empty text at 5, and the total is 6. The 99 given to the record does not show in the
    // offsets, as Add assigns them.
    for (const char16_t* text : {u"ab", u"c", u""}) {
        WStrRecord record;
        WStrRecord_Init(&record, text, 99);
        table.Add(WStrRecord_Normalise(record));
    }
    EXPECT_EQ(table.RunningTotal(), 6);
    table.Rewind();
    std::vector<int32_t> offsets;
    while (const WStrRecord* record = table.Next()) {
        offsets.push_back(record->offset);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 3, 5}));
    std::vector<NIFFIOStblEntry> entries = table.BuildStblEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "ab");
    // An offset changed outside the table must come back through TakeOffsets. PeekOffset then
    // shows it for the record that Next will return, without moving the cursor.
    entries[1].offset = 4;
    table.TakeOffsets(entries);
    table.Rewind();
    table.Next();
    EXPECT_EQ(table.PeekOffset(), 4);
    EXPECT_TRUE(WStrRecord_Equal(*table.Next(), u"c"));
}

class TextFieldsTest : public OutputTest {};

TEST_F(TextFieldsTest, FilteringRemovesRunsAndControls) {
    const char text8[] = {'a', 'b', 0x13, 'x', 'y', 0x14, 'c', 'd', 0};
    EXPECT_EQ(FilterText8(text8, 8), "abcd");
    // A run that is opened but not closed hides everything up to the end of the text.
    const char open[] = {'a', 'b', 0x15, 'x', 'y', 0};
    EXPECT_EQ(FilterText8(open, 5), "ab");
    // Bytes past 127 are units of the system encoding: the C1 controls go, letters stay.
    const char high[] = {'a', static_cast<char>(0x85), static_cast<char>(0xE9), 'b', 0};
    // The literal is split because "\xE9b" would be read as a single, longer hex escape.
    EXPECT_EQ(FilterText8(high, 4), std::string("a\xE9") + 'b');
    // The low byte of 0x2013 equals a run marker, yet the dash stays: 16-bit units are compared
    // whole.
    const char16_t text16[] = {u'a', 0x2013, 0x0085, u'b', 0};
    EXPECT_EQ(FilterText16(text16, 4), std::u16string(u"a\u2013b"));
}

TEST_F(TextFieldsTest, OffsetsAndUnitsFollowTheStreamVersion) {
    // The two position bytes differ only in their top bit, and the offsets read from them only in
    // sign.
    const Bytes item = RelativeText(kTextMisc, u"x", 0x83, 0x03);
    int32_t x = 0;
    int32_t y = 0;
    ReadRelativeOffset(item.data(), &x, &y);
    EXPECT_EQ(x, -15);
    EXPECT_EQ(y, 15);
    // The stream version is shared state, so it is set back at the end; otherwise later tests
    // would read their items in the old layout.
    SetStreamVersion(2);
    const uint8_t old[] = {0x07, 10, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    EXPECT_EQ(RelativeTextUnits(old), 8);
    EXPECT_EQ(AbsoluteTextUnits(old), 6);
    SetStreamVersion(kStreamVersionCurrent);
}

TEST_F(TextFieldsTest, ChordTextsAndFingerings) {
    struct Case {
        int root, quality, bass;
        std::u16string niff;
    };
    // A bass equal to the root adds no slash, as the first two cases show. Flats come out as "@"
    // and parentheses get a backslash in the NIFF form.
    for (const Case& c : {Case{0, 18, 0, u"Cm7"}, Case{15, 19, 15, u"B@m7@5"}, Case{0, 0, 6, u"C/E"},
                          Case{0, 2, 0, u"Cm\\(maj7\\)"}}) {
        const Bytes item = ChordSymbol(c.root, c.quality, c.bass);
        EXPECT_EQ(NiffChordText(item.data(), static_cast<int32_t>(item.size())), c.niff);
    }
    const Bytes bad = ChordSymbol(17, 0, 0);
    EXPECT_THROW(NiffChordText(bad.data(), static_cast<int32_t>(bad.size())), CNiffWriterError);
    // A suffix can need a degree besides its kind: "5" is a major kind with one degree. A suffix
    // that holds only a bass counts as plain major.
    const HarmonyKind& five = HarmonyKindOf(u"5", 4);
    EXPECT_STREQ(five.kind, "major");
    EXPECT_EQ(five.degreeCount, 1);
    EXPECT_STREQ(HarmonyKindOf(u"/E", 0).kind, "major");
    EXPECT_THROW(HarmonyKindOf(u"?", 12), CNiffWriterError);
}

TEST_F(TextFieldsTest, DynamicsAndLabels) {
    EXPECT_EQ(DynamicCode(u"mf"), 6);
    // The comparison is case-sensitive, so "Mf" is ordinary text and gets code 0.
    EXPECT_EQ(DynamicCode(u"Mf"), 0);
    EXPECT_EQ(DynamicCode(u"cresc"), 16);
    CNiffDescriptionTextDynamic dim;
    dim.SetText(u"diminuendo");
    // A recognised dynamic is written by its code, so it needs no entry in the string table.
    EXPECT_FALSE(dim.HasString());
    CNiffDescriptionTextLabel label;
    label.SetLabelText(12, 7);
    EXPECT_EQ(label.Text(), u"12");
    EXPECT_EQ(label.text.offset, 7);
}

}  // namespace
}  // namespace output_test
