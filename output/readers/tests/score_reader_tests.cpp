// The walk of the base reader, seen through a reader that records every operation it is called with.
#include <algorithm>
#include <string>
#include <vector>

#include "output/niff/text_descriptions.h"
#include "output/readers/score_reader.h"
#include "output/tests/output_test_support.h"
#include "score/streams/stream_tables.h"

namespace output_test {
namespace {

// Logs the operations of a walk in the order they arrive. An override writes its entry before it
// forwards to the base, so calls that the base makes in turn appear after their cause. Forwarding
// matters: the base versions do the bar bookkeeping, and those for the end of the stream or system
// stop the walk. Only the leading barline and text operations are not forwarded, as their base
// versions do nothing.
class RecordingReader : public CTSReader {
public:
    std::vector<std::string> log;
    bool ignoreTiming = false;
    std::vector<CBeatCounter> restLengths;
    std::vector<CBeatCounter> chordScaled;

    void OnItem() override {
        log.push_back("item");
        CTSReader::OnItem();
    }
    void OnBarline(int code) override {
        log.push_back("bar " + std::to_string(code));
        CTSReader::OnBarline(code);
    }
    void OnLeadingBarline(int code) override { log.push_back("leading " + std::to_string(code)); }
    void OnEndOfStream(const ScoreItem* item) override {
        log.push_back("end");
        CTSReader::OnEndOfStream(item);
    }
    void OnEndOfSystem() override {
        log.push_back("system");
        CTSReader::OnEndOfSystem();
    }
    void OnKeySignature(int code) override {
        log.push_back("key " + std::to_string(code));
        CTSReader::OnKeySignature(code);
    }
    void OnTimeSignature(const FileExporting::CTimeSig& signature, bool flag) override {
        log.push_back("time");
        CTSReader::OnTimeSignature(signature, flag);
    }
    void OnChord(const DecodedChord& chord) override {
        log.push_back("chord");
        CTSReader::OnChord(chord);
    }
    bool CountChord(const DecodedChord& chord) override {
        // The factor is read before the base counts the chord, so it is the one that applies to
        // this chord and not the one left afterwards.
        chordScaled.push_back(CBeatCounter::Product(chord.length, Symbols().TupletFactor(chord.voice)));
        return CTSReader::CountChord(chord);
    }
    void OnRest(const DecodedRest& rest) override {
        log.push_back("rest");
        restLengths.push_back(rest.length);
        CTSReader::OnRest(rest);
    }
    void OnText(const CNiffDescriptionText& description) override {
        std::string text;
        for (char16_t u : description.Text()) {
            // The narrowing cast suits the plain Latin letters and digits these tests use; other
            // text would lose its upper byte.
            text += static_cast<char>(u);
        }
        log.push_back("text " + text);
    }
    void OnTuplet(const TupletRecord& record) override {
        log.push_back("tuplet");
        CTSReader::OnTuplet(record);
    }
    // Has to be set before the walk starts; with true, chords that overflow the bar are let
    // through.
    bool IgnoresTiming() const override { return ignoreTiming; }

    // Compares whole entries, so "bar 2" does not count "leading 2".
    int CountOf(const std::string& entry) const {
        int n = 0;
        for (const std::string& e : log) {
            n += e == entry ? 1 : 0;
        }
        return n;
    }
};

class ScoreReaderTest : public OutputTest {
protected:
    // The stave is built first because SetStream accepts only an address inside the staff's slot.
    // With the base behaviour the walk ends at the first end of system, so the "end" entry appears
    // only when no such code comes before it.
    void Walk(RecordingReader& reader, const Bytes& items, int lines = 5) {
        MakeStave(items, lines);
        reader.Begin({});
        reader.SetStream(ScoreStreamTable.base[1], 1);
        reader.Walk(0);
    }
};

TEST_F(ScoreReaderTest, EndCodeAloneIsOneItem) {
    RecordingReader reader;
    MakeStave(kStreamEnd);
    reader.Begin({});
    reader.SetStream(ScoreStreamTable.base[1], 1);
    EXPECT_TRUE(reader.Walk(0));
    // OnItem runs before the item's own operation, even for the end code.
    EXPECT_EQ(reader.log, (std::vector<std::string>{"item", "end"}));
}

TEST_F(ScoreReaderTest, StartRepeatHeadingASystemDoesNotEndABar) {
    RecordingReader reader;
    Walk(reader,
         Join({Clef(1), Bar(2), Note(16, 7), Bar(2), Note(16, 7), Bar(9), Bar(0), kSystemEnd, kStreamEnd}));
    // The first start repeat has only a clef before it and is reported as leading. The second
    // follows a whole note and ends that bar.
    EXPECT_EQ(reader.CountOf("leading 2"), 1);
    EXPECT_EQ(reader.CountOf("bar 2"), 1);
    EXPECT_EQ(reader.CountOf("bar 0"), 1);
    // Code 9 does not reach OnBarline and leaves the bar open, so the following Bar(0) is what
    // closes it.
    EXPECT_EQ(reader.CountOf("bar 9"), 0);
}

TEST_F(ScoreReaderTest, OpenBarAtSystemEndIsPadded) {
    RecordingReader open;
    Walk(open, Join({Clef(1), Note(16), kSystemEnd, kStreamEnd}));
    const std::vector<std::string> tail(open.log.end() - 7, open.log.end());
    // The bar closes with three quarter rests of padding before the system ends.
    EXPECT_EQ(open.CountOf("bar 0"), 1);
    // 4/4 less the written quarter leaves 3/4. The padding rests pass through OnRest just as
    // written ones do.
    EXPECT_EQ(open.CountOf("rest"), 3);
    // Compares the first place of both entries; the bar has to be closed while the walk is still
    // in the system.
    EXPECT_LT(std::find(open.log.begin(), open.log.end(), "bar 0") - open.log.begin(),
              std::find(open.log.begin(), open.log.end(), "system") - open.log.begin());

    RecordingReader closed;
    Walk(closed, Join({Clef(1), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd}));
    EXPECT_EQ(closed.CountOf("bar 0"), 1);
    EXPECT_EQ(closed.CountOf("rest"), 0);
}

TEST_F(ScoreReaderTest, OverflowDropsTheRestOfTheBar) {
    // The halves add up to 1, so the next quarter would bring the bar to 5/4. What follows is
    // dropped up to the barline, which starts the count afresh.
    const Bytes items = Join({Clef(1), Note(16, 6), Note(16, 6), Note(16, 5), Note(16, 5), RestItem(5),
                              Bar(0), Note(16, 5), kSystemEnd, kStreamEnd});
    RecordingReader timed;
    Walk(timed, items);
    // Two halves fill 4/4; the quarter, the next quarter and the rest are dropped; the next bar takes its
    // quarter again.
    EXPECT_EQ(timed.CountOf("chord"), 3);

    RecordingReader untimed;
    untimed.ignoreTiming = true;
    Walk(untimed, items);
    // The chords written are two halves, two quarters and the quarter of the next bar, and none is
    // dropped.
    EXPECT_EQ(untimed.CountOf("chord"), 5);
}

TEST_F(ScoreReaderTest, GraceChordsFitAndTupletsScale) {
    ChordSpec grace;
    grace.positions = {16};
    grace.grace = true;
    grace.small = true;
    RecordingReader reader;
    // The whole note fills the first bar, so the grace chord is admitted only because it takes no
    // time.
    Walk(reader, Join({Clef(1), Note(16, 7), Chord(grace), Bar(0), Tuplet(3, 15, 32), Note(16, 5),
                       Note(16, 4), Note(16, 4), Note(16, 6), Bar(0), kSystemEnd, kStreamEnd}));
    EXPECT_EQ(reader.CountOf("chord"), 6);
    ASSERT_EQ(reader.chordScaled.size(), 6u);
    // Three eighths in the time of a quarter: a quarter inside counts 1/6.
    EXPECT_TRUE(CBeatCounter::IsEqual(reader.chordScaled[2], CBeatCounter(1, 6)));
}

TEST_F(ScoreReaderTest, HiddenSignaturesAndEmptyTextKindsReachNothing) {
    RecordingReader reader;
    Walk(reader, Join({Clef(1), Key(2, true), Time(3, 5, false, true), RelativeText(2, u"x"),
                       RelativeText(9, u"x"), RelativeText(15, u"x"), RelativeText(26, u"x"),
                       RelativeText(0, u"words"), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd}));
    EXPECT_EQ(reader.CountOf("time"), 0);
    for (const std::string& entry : reader.log) {
        // Key entries carry their code, so the test looks for the prefix and would catch a key
        // signature of any code.
        EXPECT_NE(entry.rfind("key", 0), 0u) << entry;
    }
    EXPECT_EQ(reader.CountOf("text words"), 1);
    // The four texts "x" have kinds 2, 9, 15 and 26, which do not reach OnText; kind 0 does.
    EXPECT_EQ(reader.CountOf("text x"), 0);
}

TEST_F(ScoreReaderTest, MultiBarRestsAreLabelledFromTwoBars) {
    RecordingReader reader;
    Walk(reader, Join({Clef(1), MultiRest(1), Bar(0), MultiRest(4), Bar(0), kSystemEnd, kStreamEnd}));
    // The label is the number of bars, delivered through OnText; a rest of one bar gets none.
    EXPECT_EQ(reader.CountOf("text 4"), 1);
    EXPECT_EQ(reader.CountOf("text 1"), 0);
}

TEST_F(ScoreReaderTest, ZeroRatioTupletIsSkipped) {
    RecordingReader reader;
    Walk(reader, Join({Clef(1), Tuplet(0, 15, 32), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd}));
    // The item is passed over without a call to OnTuplet, and the whole note after it is still
    // handled as a chord.
    EXPECT_EQ(reader.CountOf("tuplet"), 0);
    EXPECT_EQ(reader.CountOf("chord"), 1);
}

TEST_F(ScoreReaderTest, WalksStopAtTheUsedLength) {
    struct Case {
        const char* what;
        Bytes items;
    };
    // The stream's end code is absent in these cases, and the last two also break off inside an
    // item.
    const std::vector<Case> cases = {
        {"no end code", Join({Clef(1), Note(16, 7), Bar(0)})},
        {"chord past the end", Join({Clef(1), Bytes{0x1C, 0x14, 0, 0, 0, 16}})},
        {"text past the end", Join({Clef(1), Bytes{0x07, 0x40, 0x00, 1}})},
    };
    for (const Case& c : cases) {
        // A fresh reader for each case keeps the state left by a walk that threw out of the next
        // one.
        RecordingReader reader;
        MakeStave(c.items);
        reader.Begin({});
        reader.SetStream(ScoreStreamTable.base[1], 1);
        EXPECT_THROW(reader.Walk(0), CNiffWriterError) << c.what;
    }
}

TEST_F(ScoreReaderTest, SetStreamRefusesStavesOutsideTheScore) {
    MakeStave(kStreamEnd);
    RecordingReader reader;
    // MakeStave builds a single stave, number 1, so 2 lies just past the score and -1 below it.
    // The address itself is a valid one, which leaves the staff number as the only reason to
    // refuse.
    EXPECT_THROW(reader.SetStream(ScoreStreamTable.base[1], 2), CNiffWriterError);
    EXPECT_THROW(reader.SetStream(ScoreStreamTable.base[1], -1), CNiffWriterError);
}

}  // namespace
}  // namespace output_test
