// Runs of edits on the two-stave, two-page fixture score: a table of edits checked byte for byte after
// each one, and seeded random runs of inserts, replacements, deletions and undos after which the streams
// must still walk to their ends, keep their systems, agree with the page start table and the layout
// table, and (after an undo) hold exactly what they held before the undone edit.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/screen.h"
#include "score/editing/item_deleting.h"
#include "score/items/all_staves_items.h"
#include "score/tests/editing_test_support.h"

namespace {

using namespace editing_test;

// The items are joined end to end with nothing between them, so an expected stream compares byte
// for byte with what StreamOf returns.
Bytes Items(std::initializer_list<Bytes> items) {
    Bytes out;
    for (const Bytes& item : items) {
        out.insert(out.end(), item.begin(), item.end());
    }
    return out;
}

const Bytes kK1 = Key(1);
// A negative count means flats; the fifth step of the table writes this key.
const Bytes kK3 = Key(-3);
const Bytes kTime = Time(4, 5);
// What a tie turns into when its chord is deleted. It keeps the tie's place in the stream, so
// ordinals of later items drop by one for the chord and not by two.
const Bytes kOff = {0xFE, 0, 0, 0, 0};
// Page 2 of each stave, which the page 1 edits leave alone.
const Bytes kPage2Stave1 = Items({kTreble, kK1, Chord(16), kBar, MultiRest(2), kSystemEnd, kTreble, kK1,
                                  Chord(18), Chord(20), kSystemEnd, kStreamEnd});
const Bytes kPage2Stave2 = Items(
    {kBass, kK1, Rest(), kBar, MultiRest(2), kSystemEnd, kBass, kK1, Chord(12), kSystemEnd, kStreamEnd});

enum class Op { kInsertAfter, kInsertBefore, kReplace, kDelete };

// One row of the edit table. Rows build on each other: each edit starts from the streams the
// previous row left, and stave1 and stave2 give page 1 after all edits so far. The page 2 bytes
// are appended when comparing.
struct Step {
    const char* what;
    Op op;
    int32_t slot;
    // Counted from 0 across the whole stream, markers included, as it stands when the step begins.
    // In the first row, 4 is Chord(18): clef 0, key 1, time 2, Chord(16) 3.
    int32_t item;  // ordinal of the caret item in the slot's stream
    // Left empty for kDelete, which does not read it.
    Bytes stored;
    bool command;  // the Command key is held
    Bytes stave1;  // page 1 of each stave afterwards
    Bytes stave2;
};

class EditingSequenceTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        MakeScore();
    }
    // Keys are released here as well as in the tests, so a test that ends early leaves no key
    // held.
    void TearDown() override {
        Headless().ReleaseAllKeys();
        EditingTest::TearDown();
    }

    // Copies every slot, the page texts in slot 0 included, so comparing two results also catches
    // an edit that reached a stream it should have left alone.
    std::vector<Bytes> Streams() const {
        std::vector<Bytes> out;
        for (int32_t slot = 0; slot < MainPageBuffer.streamCount; ++slot) {
            out.push_back(StreamOf(slot));
        }
        return out;
    }
    // The end-of-system markers of each page of a stave.
    static std::vector<int32_t> SystemsPerPage(int32_t slot) {
        // Starts with one page already open; each page break opens the next count. Two pages of
        // two systems each give {2, 2}. Only the first byte of an item is tested, so an equal byte
        // inside an item is not taken for a marker.
        std::vector<int32_t> out(1, 0);
        for (int32_t pos = 0; pos < ScoreStreamTable.used[slot];) {
            const uint8_t byte = ScoreStreamTable.base[slot][pos];
            if (byte == kEndOfSystem) {
                ++out.back();
            } else if (byte == kPageBreak) {
                out.push_back(0);
            }
            const int32_t length = OpenScore_ItemLength(slot, pos);
            // A length of 0 would keep pos where it is and the loop would never end.
            if (length == 0) {
                break;
            }
            pos += length;
        }
        return out;
    }
};

TEST_F(EditingSequenceTest, ATableOfEditsGivesTheseBytesAfterEachOne) {
    // The second system of page 1, with the page's end marker. Stave 1 has this form until the
    // third step, stave 2 until the seventh.
    const Bytes s1Sys1 =
        Items({kTreble, kK1, Chord(16), Tie(), Chord(16), kBar, Chord(17), kSystemEnd, kPageEnd});
    const Bytes s2Sys1 = Items({kBass, kK1, Chord(14), kBar, Chord(16), kSystemEnd, kPageEnd});
    // Stave 1's second system once the chord after the tie is gone: kOff stands where the tie was.
    const Bytes s1Off = Items({kTreble, kK1, Chord(16), kOff, kBar, Chord(17), kSystemEnd, kPageEnd});
    // Ordinals take earlier rows into account. In the third row the first system fills 0 to 9,
    // then come clef 10, key 11, Chord(16) 12, the tie 13 and the tied chord 14. Bar lines, keys
    // and time signatures are given on one stave but expected in both, while chords and rests
    // change their own stave only; the multi-bar rest also goes into both.
    const Step steps[] = {
        {"a chord after stave 1's second chord", Op::kInsertAfter, 1, 4, Chord(19), false,
         Items({kTreble, kK1, kTime, Chord(16), Chord(18), Chord(19), kBar, Chord(20), Rest(), kSystemEnd,
                s1Sys1}),
         Items({kBass, kK1, kTime, Rest(), Chord(14), kBar, Chord(12), Rest(), kSystemEnd, s2Sys1})},
        {"stave 2's first rest becomes a chord", Op::kReplace, 2, 3, Chord(13), false,
         Items({kTreble, kK1, kTime, Chord(16), Chord(18), Chord(19), kBar, Chord(20), Rest(), kSystemEnd,
                s1Sys1}),
         Items({kBass, kK1, kTime, Chord(13), Chord(14), kBar, Chord(12), Rest(), kSystemEnd, s2Sys1})},
        {"the tied chord goes and its tie with it",
         Op::kDelete,
         1,
         14,
         {},
         false,
         Items({kTreble, kK1, kTime, Chord(16), Chord(18), Chord(19), kBar, Chord(20), Rest(), kSystemEnd,
                s1Off}),
         Items({kBass, kK1, kTime, Chord(13), Chord(14), kBar, Chord(12), Rest(), kSystemEnd, s2Sys1})},
        {"a bar line in both staves, where the click was", Op::kInsertAfter, 2, 3, kBar, false,
         Items({kTreble, kK1, kTime, Chord(16), kBar, Chord(18), Chord(19), kBar, Chord(20), Rest(),
                kSystemEnd, s1Off}),
         Items({kBass, kK1, kTime, Chord(13), kBar, Chord(14), kBar, Chord(12), Rest(), kSystemEnd, s2Sys1})},
        {"three flats in both staves' first system", Op::kReplace, 1, 1, kK3, true,
         Items({kTreble, kK3, kTime, Chord(16), kBar, Chord(18), Chord(19), kBar, Chord(20), Rest(),
                kSystemEnd, s1Off}),
         Items({kBass, kK3, kTime, Chord(13), kBar, Chord(14), kBar, Chord(12), Rest(), kSystemEnd, s2Sys1})},
        {"the time signature goes from both",
         Op::kDelete,
         2,
         2,
         {},
         false,
         Items({kTreble, kK3, Chord(16), kBar, Chord(18), Chord(19), kBar, Chord(20), Rest(), kSystemEnd,
                s1Off}),
         Items({kBass, kK3, Chord(13), kBar, Chord(14), kBar, Chord(12), Rest(), kSystemEnd, s2Sys1})},
        {"a two-bar rest before the second systems' first chords", Op::kInsertBefore, 1, 12, MultiRest(2),
         false,
         Items({kTreble, kK3, Chord(16), kBar, Chord(18), Chord(19), kBar, Chord(20), Rest(), kSystemEnd,
                kTreble, kK1, MultiRest(2), Chord(16), kOff, kBar, Chord(17), kSystemEnd, kPageEnd}),
         Items({kBass, kK3, Chord(13), kBar, Chord(14), kBar, Chord(12), Rest(), kSystemEnd, kBass, kK1,
                MultiRest(2), Chord(14), kBar, Chord(16), kSystemEnd, kPageEnd})},
        {"stave 1's last chord of the page becomes a rest", Op::kReplace, 1, 16, Rest(), false,
         Items({kTreble, kK3, Chord(16), kBar, Chord(18), Chord(19), kBar, Chord(20), Rest(), kSystemEnd,
                kTreble, kK1, MultiRest(2), Chord(16), kOff, kBar, Rest(), kSystemEnd, kPageEnd}),
         Items({kBass, kK3, Chord(13), kBar, Chord(14), kBar, Chord(12), Rest(), kSystemEnd, kBass, kK1,
                MultiRest(2), Chord(14), kBar, Chord(16), kSystemEnd, kPageEnd})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Looked up anew for each step, because the edit before it moved items and changed the
        // layout entries.
        const int32_t entry = EntryOfItem(step.slot, step.item);
        ASSERT_GE(entry, 0);
        Headless().SetKeyDown(kKeyCommand, step.command);
        switch (step.op) {
            case Op::kInsertAfter:
                InsertAfter(entry, step.stored);
                break;
            case Op::kInsertBefore:
                InsertBefore(entry, step.stored);
                break;
            case Op::kReplace:
                Replace(entry, step.stored);
                break;
            case Op::kDelete:
                // The deletion takes no entry argument; it works on the item at the caret.
                CaretOn(entry);
                Score_DeleteItem(false, false, false);
                break;
        }
        // Released before the checks, so that a held key reaches only the edit of its own row.
        Headless().SetKeyDown(kKeyCommand, false);
        EXPECT_EQ(StreamOf(1), Join({step.stave1, kPage2Stave1}));
        EXPECT_EQ(StreamOf(2), Join({step.stave2, kPage2Stave2}));
        EXPECT_EQ(StreamOf(0), PageTexts());
        ExpectConsistent();
        // Later rows assume this row's result, so going on would only report the same failure
        // again.
        if (HasFailure()) {
            break;
        }
    }
}

TEST_F(EditingSequenceTest, EditsOnEntriesThatNameNoItemChangeNothing) {
    struct Case {
        const char* what;
        int32_t stream;
        int32_t position;
    };
    const Case cases[] = {
        {"inside a chord", 1, 13}, {"past the stream", 1, 4000},      {"before the stream", 1, -3},
        {"no stream slot", 70, 0}, {"a slot beyond the score", 9, 0},
    };
    // Taken once, before the first case: damage from any operation shows at that operation's own
    // check.
    const std::vector<Bytes> kept = Streams();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The four operations are an insertion, an insertion with the caret at the line's start, a
        // replacement and a deletion.
        for (int op = 0; op < 4; ++op) {
            // Rebuilds the table, so each operation meets exactly one bad entry, the one set just
            // below.
            LayOut();
            LayoutItemTable.entries[4].stream = c.stream;
            LayoutItemTable.entries[4].position = c.position;
            Editing.caret = 4;
            Prepare(Chord(19), 6);
            Editing.caretAtStart = op == 1;
            if (op < 2) {
                Score_InsertItem(false, true, false, true, false);
            } else if (op == 2) {
                Score_InsertItem(true, true, false, true, false);
            } else {
                Score_DeleteItem(false, true, false);
            }
            EXPECT_EQ(Streams(), kept) << op;
        }
    }
    LayOut();
    // These calls take a stream position directly, so here the lower-level functions themselves
    // must refuse position 13, which lies inside a chord.
    ScoreStream_DeleteAt(ScoreStreamTable.base[1], 13, 1);
    Score_ReplaceInStave(13, 1, 0, 0, 0, 0);
    Score_InsertInStave(13, 1, 3, 0, 0, 0, 0, false);
    EXPECT_EQ(Streams(), kept);
}

// An item of any kind an editor stores, with text offsets that a document keeps exactly.
Bytes RandomItem(std::mt19937& random) {
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int voice = pick(4);
    switch (pick(11)) {
        case 0:
        case 1: {
            Bytes chord = Chord(8 + pick(16), voice, 3 + pick(5));
            chord[4] = static_cast<uint8_t>(chord[4] | (pick(2) != 0 ? 0x40 : 0));
            // Adds up to two notes. Each appends one byte and adds 8 to byte 0, so 0x0C becomes
            // 0x14 and then 0x1C. The two must change together, or a walk by item lengths would
            // miss the next item.
            for (int extra = pick(3); extra > 0; --extra) {
                chord.push_back(static_cast<uint8_t>(8 + pick(16)));
                chord[0] = static_cast<uint8_t>(chord[0] + 8);
            }
            return chord;
        }
        case 2:
            return Rest(voice);
        case 3:
            return MultiRest(1 + pick(3));
        case 4:
            return Clef(pick(8), pick(3));
        case 5:
            // Covers every key from seven flats to seven sharps, -7 to 7.
            return Key(pick(15) - 7, pick(4) == 0);
        case 6:
            return Time(2 + pick(5), 2 + pick(4));
        case 7:
            return kBar;
        case 8:
            return Tie(voice);
        case 9:
            return pick(2) != 0 ? Slur() : Tuplet();
        default:
            return TextItem(kTextMisc, {0x04, 0x84, 'a', 0});
    }
}

TEST_F(EditingSequenceTest, RandomRunsOfEditsAndUndosKeepEveryTableInStep) {
    constexpr int kRuns = 6;
    constexpr int kSteps = 80;
    int undos = 0;
    int changes = 0;
    for (int run = 0; run < kRuns && !HasFailure(); ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        // Each run has its own fixed seed and starts from a fresh score, so a failing run can be
        // repeated from the run number in the trace.
        std::mt19937 random(1234u + static_cast<unsigned>(run));
        const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        ResetEditingState();
        MakeScore();
        keepPitches = run % 2 == 1 ? 1 : 0;
        const std::vector<int32_t> systems1 = SystemsPerPage(1);
        const std::vector<int32_t> systems2 = SystemsPerPage(2);
        // A stack of snapshots, one for each recorded edit, the newest last. It starts empty with
        // each run, so the undo history must be empty then too.
        std::vector<std::vector<Bytes>> before;
        for (int step = 0; step < kSteps && !HasFailure(); ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            const int op = pick(10);
            // Of ten values, 0 to 3 insert, 4 and 5 replace, 6 and 7 delete, and 8 and 9 undo.
            if (op >= 8) {
                if (!Undo_CanUndo()) {
                    continue;
                }
                Undo_Undo();
                ++undos;
                // Must stop the test here: back() on an empty vector is undefined.
                ASSERT_FALSE(before.empty());
                EXPECT_EQ(Streams(), before.back());
                before.pop_back();
                // The undo changed the streams, so the layout entries have to be rebuilt before
                // they are compared with them.
                LayOut();
                ExpectConsistent();
                continue;
            }
            const int32_t count = LayoutCount();
            ASSERT_GT(count, 0);
            const int32_t entry = pick(count);
            const std::vector<Bytes> streams = Streams();
            const int32_t depth = UndoRing.undoDepth;
            const int32_t current = UndoRing.undoCurrent;
            Headless().SetKeyDown(kKeyCommand, pick(4) == 0);
            CaretOn(entry);
            const bool anchor = pick(2) != 0;
            if (op < 4) {
                ClickBeside(entry, pick(2) != 0 ? kStepX / 2 : -kStepX / 2);
                // Length 0, as an insertion replaces nothing; the replacement below passes the
                // length of the caret's item, which CaretOn has set.
                Prepare(RandomItem(random), 0);
                Editing.caretAtStart = pick(2) != 0;
                Score_InsertItem(false, pick(2) != 0, true, anchor, false);
            } else if (op < 6) {
                Prepare(RandomItem(random), Editing.currentItemLength);
                Score_InsertItem(true, pick(2) != 0, true, anchor, false);
            } else {
                Score_DeleteItem(true, anchor, false);
            }
            Headless().SetKeyDown(kKeyCommand, false);
            // An edit that was refused records nothing and must not push a snapshot, or later
            // undos would be compared with the wrong one. Both values are checked because in a
            // full ring the depth can stay the same while the position moves on.
            if (UndoRing.undoDepth != depth || UndoRing.undoCurrent != current) {
                before.push_back(streams);
            }
            changes += Streams() != streams ? 1 : 0;
            ExpectConsistent();
            // No edit may add or remove a system end or page break, whichever entry it was aimed
            // at.
            EXPECT_EQ(SystemsPerPage(1), systems1);
            EXPECT_EQ(SystemsPerPage(2), systems2);
            // The anchoring pass forgets a layout it finds out of step; lay the page out again then, as
            // the drawing code would.
            if (LayoutCount() == 0) {
                ADD_FAILURE() << "the layout table was found out of step";
                LayOut();
            }
        }
    }
    // The runs did edit and undo.
    EXPECT_GT(undos, kRuns * 5);
    // More than 240 of the 480 steps must have changed a stream. Undo steps are not counted here,
    // and refused edits leave the count as it is.
    EXPECT_GT(changes, kRuns * kSteps / 2);
}

}  // namespace
