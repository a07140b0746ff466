// Divisions of a stave and the drum sounds of a percussion stave; lyric lines.
#include "output/readers/drum_sounds_divisions.h"
#include "output/readers/indexers.h"
#include "output/readers/lyric_lines.h"
#include "output/tests/output_test_support.h"

namespace output_test {
namespace {

// Checks how many divisions of a quarter a stave needs, which drum slots receive ids, and how
// lyric lines rank by height. The divisions tests share one helper that builds a stave in slot 1,
// indexes it and runs the calculator over it. The drum tests build their own stave and walk it
// with the enumerator. The lyric tests need no score and use a list that records what it is asked
// to write.
class DivisionsTest : public OutputTest {
protected:
    int Divisions(const Bytes& items, bool withIndex = true) {
        MakeStave(items);
        // The index reads the stream that MakeStave has just placed, and it must outlive the
        // calculator, which receives only its address.
        CTSReaderIndexer index;
        index.Run();
        CTSReaderDivisionsCalculator calculator(withIndex ? &index : nullptr);
        calculator.SetStream(ScoreStreamTable.base[1], 1);
        return calculator.CalculateDivisions();
    }
};

// One dot adds half the value, so value 3, a sixteenth, lasts 3/32 of a whole note or 3/8 of a
// quarter.
ChordSpec Dotted(int value) {
    ChordSpec c;
    c.positions = {16};
    c.value = value;
    c.dots = 1;
    return c;
}

TEST_F(DivisionsTest, TableOfStaves) {
    struct Case {
        const char* what;
        Bytes items;
        int divisions;
    };
    // The expected number is the smallest that makes the lengths whole when measured in quarters:
    // 3/8 and 1/4 need 8, 1/2 and 1/3 need 6, and a half-note triplet of 4/3 needs 3.
    const std::vector<Case> cases = {
        {"whole and half notes",
         Join({Clef(1), Note(16, 7), Bar(0), Note(16, 6), RestItem(6), Bar(0), kSystemEnd, kStreamEnd}), 1},
        {"dotted sixteenths and quarters",
         Join({Clef(1), Chord(Dotted(3)), Note(16, 3), Note(16, 5), Note(16, 6), Bar(0), kSystemEnd,
               kStreamEnd}),
         8},
        {"quarters, eighths and eighth triplets",
         Join({Clef(1), Note(16, 4), Note(16, 4), Tuplet(3, 15, 32), Note(16, 4), Note(16, 4), Note(16, 4),
               Note(16, 6), Bar(0), kSystemEnd, kStreamEnd}),
         6},
        {"half-note triplets",
         Join({Clef(1), Tuplet(3, 63, 128), Note(16, 6), Note(16, 6), Note(16, 6), Bar(0), kSystemEnd,
               kStreamEnd}),
         3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Divisions(c.items), c.divisions) << c.what;
    }
}

TEST_F(DivisionsTest, GraceChordsDoNotCount) {
    ChordSpec grace;
    grace.positions = {16};
    // A thirty-second is 1/8 of a quarter and would force 8 divisions if it counted; the whole
    // note alone gives 1.
    grace.value = 2;
    grace.grace = true;
    grace.small = true;
    EXPECT_EQ(Divisions(Join({Clef(1), Chord(grace), Note(16, 7), Bar(0), kSystemEnd, kStreamEnd})), 1);
}

TEST_F(DivisionsTest, TripletInTheLastBeatsOfASixFourBarCounts) {
    // In 4/4 bars the triplet in beats 5-6 would overflow and be left out; with the bar's own 6/4 it is
    // counted, as the writer writes it.
    const Bytes items = Join({Clef(1), Time(6, 5), Note(16, 6), Note(16, 6), Tuplet(3, 15, 32), Note(16, 4),
                              Note(16, 4), Note(16, 4), Note(16, 5), Bar(0), kSystemEnd, kStreamEnd});
    // The two halves use up four quarters, so without the index only lengths of whole quarters
    // remain. With it, the triplet eighths of 1/3 quarter raise the result to 3.
    EXPECT_EQ(Divisions(items, false), 1);
    EXPECT_EQ(Divisions(items, true), 3);
}

TEST_F(DivisionsTest, DrumSlotsGetIdsInSlotOrder) {
    ChordSpec c;
    // The positions are listed high to low, so ids that followed reading order would give slot 14
    // a smaller id than slot 8.
    c.positions = {14, 8};
    MakeScore({StaveSpec{Join({Clef(10), Note(4), Chord(c), Bar(0), kSystemEnd, kStreamEnd}), u"Drums", 5}});
    MainPageBuffer.staveLineCounts[1] = 3;
    CTSReaderDrumSoundEnumerator drums;
    drums.SetStream(ScoreStreamTable.base[1], 1);
    // Both arrays start uninitialised: the -1 expected for the unused slot 5 has to be written by
    // the enumerator.
    bool used[32];
    int32_t ids[32];
    drums.EnumerateDrumSounds(used, ids);
    EXPECT_EQ(ids[4], 1);
    EXPECT_EQ(ids[8], 2);
    EXPECT_EQ(ids[14], 3);
    EXPECT_EQ(ids[5], -1);
}

TEST_F(DivisionsTest, DrumSoundsOfAPitchedStaveAreRefused) {
    MakeStave(Join({Clef(1), Note(16), kSystemEnd, kStreamEnd}));
    CTSReaderDrumSoundEnumerator drums;
    drums.SetStream(ScoreStreamTable.base[1], 1);
    bool used[32];
    int32_t ids[32];
    EXPECT_THROW(drums.EnumerateDrumSounds(used, ids), CNiffWriterError);
}

class RecordingLyricList : public CTSLyricList {
public:
    void WriteLyric(const CNiffDescriptionTextLyric& lyric) override { written.push_back(lyric.y); }
    std::vector<int32_t> written;
};

TEST(LyricLinesTest, LinesRankByHeight) {
    RecordingLyricList list;
    for (int y : {100, 300, 200}) {
        CNiffDescriptionTextLyric lyric;
        lyric.y = y;
        list.AddLyric(lyric);
    }
    std::vector<int32_t> lines;
    for (const CNiffDescriptionTextLyric& lyric : list.Entries()) {
        lines.push_back(lyric.line);
    }
    EXPECT_EQ(lines, (std::vector<int32_t>{2, 0, 1}));
    list.WriteLines();
    EXPECT_EQ(list.written, (std::vector<int32_t>{300, 200, 100}));
}

TEST(LyricLinesTest, EqualHeightsWriteInReverseOrder) {
    RecordingLyricList list;
    for (int y : {300, 100, 100}) {
        CNiffDescriptionTextLyric lyric;
        lyric.y = y;
        lyric.x = static_cast<int32_t>(list.Count());
        list.AddLyric(lyric);
    }
    std::vector<int32_t> lines;
    for (const CNiffDescriptionTextLyric& lyric : list.Entries()) {
        lines.push_back(lyric.line);
    }
    // Of two lyrics with the same y, the one added later takes the lower line number.
    EXPECT_EQ(lines, (std::vector<int32_t>{0, 2, 1}));
}

}  // namespace
}  // namespace output_test
