// The bar-line pass on records made by hand: one system of one to three five-line staves (gap 20, from
// x 20 to 680, top lines at 100, 300 and 500) on a blank page 700 pixels square, each stave opening with a
// treble clef unless a case says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "handwriting/bar_results.h"
#include "platform/roots/roots.h"
#include "score/staves/instruments.h"
#include "shell/reading_settings.h"
#include "stages/barlines/barline_pass.h"
#include "stages/barlines/column_barlines.h"
#include "stages/symbol_arrays.h"

namespace {

class BarlinePassTest : public ::testing::Test {
public:
    void SetUp() override { bits_.assign(size_t(4 * 22 * 700), 0); }
    void TearDown() override {
        ReadingSettings.transposingStaves = 0;
        RecogScale.HandwrittenPage = false;
        BarResults_Clear();
    }

    // A system of `n` staves, the page's last; with clefs on the staves listed. Stave i has its top line at
    // top + apart i and its lines `gap` apart, and stands `lean` pixels right of the stave above.
    void System(int n, std::vector<int> clefs = {0, 1}, int top = 100, int apart = 200, int gap = 20,
                int lean = 0) {
        staves_.clear();
        for (int i = 0; i < n; ++i) {
            StaveRecord s{};
            s.leftX = static_cast<int16_t>(20 + lean * i);
            s.rightX = static_cast<int16_t>(680 + lean * i);
            s.topY = static_cast<int16_t>(top + apart * i);
            s.bottomY = static_cast<int16_t>(s.topY + 4 * gap);
            s.rightY = s.topY;
            s.lines = 5;
            s.valueB = 2;
            s.system = 0;
            s.indexInSystem = static_cast<int16_t>(i + 1);
            s.kind = kStaveOrdinary;
            s.linkA = s.linkB = -1;
            staves_.push_back(s);
        }
        for (int c : clefs) {
            if (c < n) {
                Add(2, c, 25, 45);
            }
        }
    }
    SymbolRecord& Add(int kind, int stave, int left, int right, int value = 0) {
        SymbolRecord& r = symbols_[count_++];
        r = SymbolRecord{};
        r.kind = static_cast<uint16_t>(kind);
        r.value = value;
        r.staveInGroup = static_cast<int16_t>(stave);
        r.left = static_cast<int16_t>(left);
        r.right = static_cast<int16_t>(right);
        r.topCode = 4;
        r.bottomCode = 12;
        r.staveSpace = 20;
        r.topLineY = stave < int(staves_.size()) ? staves_[size_t(stave)].topY : 0;
        return r;
    }
    NoteRecord& Note(int stave, int left, int value = 5) {
        NoteRecord& n = notes_[noteCount_++];
        n = NoteRecord{};
        n.staveInGroup = static_cast<int16_t>(stave);
        n.left = static_cast<int16_t>(left);
        n.right = static_cast<int16_t>(left + 24);
        n.top = static_cast<int16_t>(staves_[size_t(stave)].topY + 30);
        n.bottom = static_cast<int16_t>(n.top + 20);
        n.position = 16;
        n.value = value;
        n.confidence = 100;
        n.space = 20;
        return n;
    }
    // The pass over one stave with the clefs System lists, a bass clef at 300 to 330 (rows 100 to 160), the
    // records more adds, and a head at left, its rows from top (0: Note's own) and of the confidence given:
    // whether the head stays.
    template <typename More>
    bool HeadStaysBesideAClef(const std::vector<int>& clefs, int left, int top, int16_t confidence,
                              More more) {
        count_ = 0;
        noteCount_ = 0;
        System(1, clefs);
        Add(8, 0, 300, 330).bottomCode = 10;
        more();
        NoteRecord& n = Note(0, left);
        if (top != 0) {
            n.top = static_cast<int16_t>(top);
            n.bottom = static_cast<int16_t>(top + 20);
        }
        n.confidence = confidence;
        Run();
        return noteCount_ == 1 && notes_[0].doubt <= 5;
    }
    bool HeadStaysBesideAClef(const std::vector<int>& clefs, int left, int top = 0,
                              int16_t confidence = 100) {
        return HeadStaysBesideAClef(clefs, left, top, confidence, [] {});
    }
    // Ink in the box [x0, x1] x [y0, y1]: a sign on the page that the symbol search did not read.
    void Ink(int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                bits_[size_t(y * 88 + x / 8)] |= uint8_t(1u << (x & 7));
            }
        }
    }
    void Run() {
        const BitPage page{bits_.data(), 21, 700, 700};
        FindBarlines(page, symbols_, &count_, staves_.data(), 0, int32_t(staves_.size()), notes_,
                     &noteCount_);
    }
    // The records of a kind range as "kind:value:left-right@stave", in array order.
    std::string Of(int from, int to) const {
        std::string out;
        for (int i = 0; i < count_; ++i) {
            const SymbolRecord& r = symbols_[i];
            if (r.kind >= from && r.kind <= to) {
                out += std::to_string(r.kind) + ":" + std::to_string(r.value) + ":" + std::to_string(r.left) +
                       "-" + std::to_string(r.right) + "@" + std::to_string(r.staveInGroup) + " ";
            }
        }
        return out;
    }

    std::vector<uint8_t> bits_;
    std::vector<StaveRecord> staves_;
    SymbolRecord symbols_[kSymbolsAllocated];
    int32_t count_ = 0;
    NoteRecord notes_[kNotesAllocated];
    int32_t noteCount_ = 0;
};

// The cases of the pass, each a small system and the records that must come out of it.
TEST_F(BarlinePassTest, CasesOfThePass) {
    struct Case {
        const char* what;
        void (*make)(BarlinePassTest&);
        int from, to;
        const char* expected;
    };
    const Case cases[] = {
        {"a single printed stave gets no implied clef", [](BarlinePassTest& t) { t.System(1, {}); }, 1, 15,
         ""},
        {"the second stave of a system without a clef gets an implied one",
         [](BarlinePassTest& t) { t.System(2, {0}); }, 15, 15, "15:0:40-93@1 "},
        {"one sharp against an unread sign: the key goes",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Add(17, 0, 50, 70, 1);
             t.Ink(55, 57, 290, 370);
         },
         17, 17, ""},
        {"two sharps against an unread sign: both staves get two",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Add(17, 0, 50, 80, 2);
             t.Ink(55, 57, 290, 370);
         },
         17, 17, "17:2:50-80@0 17:2:50-80@1 "},
        // A stave blank where the other's key stands has no key of its own: both keep what they show.
        {"one sharp over a blank stave: the key stays",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Add(17, 0, 50, 70, 1);
         },
         17, 17, "17:1:50-70@0 "},
        {"two sharps under a blank stave: the blank one gets none",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Add(17, 1, 50, 80, 2);
         },
         16, 17, "16:8:46-47@0 17:2:50-80@1 "},
        {"a speck on the blank stave is not a sign",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Add(17, 1, 50, 80, 2);
             t.Ink(60, 60, 110, 110);
         },
         17, 17, "17:2:50-80@1 "},
        {"the other staves still vote: two sharps win over one blank stave",
         [](BarlinePassTest& t) {
             t.System(3);
             t.Add(17, 0, 50, 80, 2);
             t.Ink(55, 57, 490, 570);
         },
         17, 17, "17:2:50-80@0 17:2:50-80@2 "},
        {"common time crossed by a single bar line is cut time",
         [](BarlinePassTest& t) {
             t.System(1);
             t.Add(42, 0, 60, 80).topCode = 6;
             t.Add(48, 0, 69, 71);
             t.Note(0, 120);
         },
         42, 48, "43:0:60-80@0 "},
        {"a double bar line before any note is a start repeat",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Add(54, 0, 100, 106);
             t.Add(54, 1, 100, 106);
             t.Note(0, 200);
         },
         48, 56, "50:0:100-106@0 50:0:100-106@1 "},
        {"a double bar line over a single one before any note: the start repeat reaches both staves",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Add(54, 0, 100, 106);
             t.Add(48, 1, 101, 103);
             t.Note(0, 200);
         },
         48, 56, "50:0:100-106@0 50:0:101-103@1 "},
        {"after a note it stays a double bar line",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Note(0, 70);
             t.Add(54, 0, 100, 106);
             t.Add(54, 1, 100, 106);
         },
         48, 56, "54:0:100-106@0 54:0:100-106@1 "},
        {"an end repeat at the right end of the page's last system is final",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Note(0, 300);
             t.Add(51, 0, 660, 680);
             t.Add(51, 1, 660, 680);
         },
         48, 56, "55:0:660-680@0 55:0:660-680@1 "},
        {"an end repeat inside the stave stays one",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Note(0, 300);
             t.Add(51, 0, 400, 410);
             t.Add(51, 1, 400, 410);
         },
         48, 56, "51:0:400-410@0 51:0:400-410@1 "},
        {"a clef changed before a double bar line leaves the bar line to the key after it",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Note(0, 200);
             t.Note(1, 200);
             t.Add(8, 1, 376, 394);
             t.Add(54, 0, 400, 406);
             t.Add(54, 1, 400, 406);
             t.Add(17, 0, 412, 452, 4);
             t.Add(17, 1, 412, 452, 4);
         },
         54, 54, "54:0:400-406@0 54:0:400-406@1 "},
        {"naturals cancelling the key after a clef changed before a double bar line stay",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Note(0, 200);
             t.Note(1, 200);
             t.Add(8, 1, 376, 394);
             t.Add(54, 0, 400, 406);
             t.Add(54, 1, 400, 406);
             t.Add(18, 0, 412, 440);
             t.Add(18, 1, 412, 440);
             t.Add(35, 0, 446, 460);  // a new time after them
             t.Add(35, 1, 446, 460);
         },
         18, 18, "18:0:412-440@0 18:0:412-440@1 "},
        {"a bar line on one stave of two is not a common place",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Add(48, 0, 300, 302);
         },
         48, 56, ""},
        {"a bar line on the first stave only reaches the second when most staves have one",
         [](BarlinePassTest& t) {
             t.System(2);
             t.Add(48, 0, 300, 302);
             t.Add(48, 1, 303, 305);
         },
         48, 56, "48:0:300-302@0 48:0:303-305@1 "},
        {"two bar lines 61 px apart with no note between: a one-bar rest in the middle",
         [](BarlinePassTest& t) {
             t.System(1);
             t.Note(0, 100);
             t.Add(48, 0, 198, 200);
             t.Add(48, 0, 261, 263);
         },
         74, 74, "74:1:225-235@0 "},
        {"59 px apart: too narrow a bar for a rest",
         [](BarlinePassTest& t) {
             t.System(1);
             t.Note(0, 100);
             t.Add(48, 0, 198, 200);
             t.Add(48, 0, 259, 261);
         },
         74, 74, ""},
    };
    for (const Case& c : cases) {
        count_ = 0;
        noteCount_ = 0;
        std::fill(bits_.begin(), bits_.end(), uint8_t{0});
        c.make(*this);
        Run();
        EXPECT_EQ(Of(c.from, c.to), c.expected) << c.what;
    }
}

// Heads on an end repeat's columns: one read in its ink, its middle inside them, goes; a head set right
// after it, its left edge just inside the line's last columns, stays (a cello's first note after the
// repeat, stem down on its left, was lost so).
TEST_F(BarlinePassTest, AHeadRightAfterARepeatStaysOneInItGoes) {
    System(2);
    Note(0, 300);
    Add(51, 0, 400, 420);
    Add(51, 1, 400, 420);
    Note(0, 418);  // beside the repeat, 2 columns inside it
    Note(1, 400);  // middle at 412: in the repeat's ink
    Run();
    std::vector<int> left;
    for (int i = 0; i < noteCount_; ++i) {
        left.push_back(notes_[i].left);
    }
    EXPECT_EQ(left, (std::vector<int>{300, 418}));
}

// A system of six staves (gap 10, top lines 60 + 100 i) whose columns lean: every stave stands `lean` pixels
// right of the one above, clef, common time and bar line alike, as on a bent page straightened as a whole.
TEST_F(BarlinePassTest, ALeaningSystemKeepsWhatStandsAboveOneAnother) {
    const auto make = [&](int lean, int setApart) {
        count_ = 0;
        noteCount_ = 0;
        System(6, {}, 60, 100, 10, lean);
        for (int i = 0; i < 6; ++i) {
            const int x = lean * i + (i == 2 ? setApart : 0);
            Add(2, i, 25 + x, 40 + x).staveSpace = 10;
            SymbolRecord& c = Add(42, i, 60 + lean * i, 72 + lean * i);
            c.topCode = 6;
            c.staveSpace = 10;
            Add(48, i, 400 + lean * i, 401 + lean * i).staveSpace = 10;
            Note(i, 100 + lean * i);
        }
        Run();
    };
    std::string times, bars;
    for (int i = 0; i < 6; ++i) {
        times += "42:0:" + std::to_string(60 + 5 * i) + "-" + std::to_string(72 + 5 * i) + "@" +
                 std::to_string(i) + " ";
        bars += "48:0:" + std::to_string(400 + 5 * i) + "-" + std::to_string(401 + 5 * i) + "@" +
                std::to_string(i) + " ";
    }
    // Five pixels a stave: the last stave's signature and bar line lie beyond the reach of the first's.
    make(5, 0);
    EXPECT_EQ(Of(42, 43), times) << "no signature copied beside a stave's own";
    EXPECT_EQ(Of(48, 56), bars) << "every stave keeps its own bar line";
    EXPECT_EQ(noteCount_, 6);
    // A double bar line after the last stave's first note stays one: that note stands left of the line
    // on its own stave, though right of where the line stands on the first.
    count_ = 0;
    noteCount_ = 0;
    System(6, {}, 60, 100, 10, 5);
    for (int i = 0; i < 6; ++i) {
        Add(2, i, 25 + 5 * i, 40 + 5 * i).staveSpace = 10;
        Add(54, i, 200 + 5 * i, 206 + 5 * i).staveSpace = 10;
    }
    Note(5, 180);
    Run();
    EXPECT_EQ(Of(48, 56).substr(0, 15), "54:0:200-206@0 ") << Of(48, 56);
    // One clef set apart leans nothing: the others stand upright.
    make(0, 15);
    EXPECT_EQ(Of(48, 56),
              "48:0:400-401@0 48:0:400-401@1 48:0:400-401@2 48:0:400-401@3 48:0:400-401@4 "
              "48:0:400-401@5 ");
}

TEST_F(BarlinePassTest, TransposingStavesKeepTheirKeys) {
    for (uint8_t transposing : {0, 1}) {
        ReadingSettings.transposingStaves = transposing;
        count_ = 0;
        System(2);
        Add(17, 0, 50, 80, 2);
        Add(16, 1, 50, 70, 1);
        Run();
        EXPECT_EQ(Of(16, 17), transposing ? "17:2:50-80@0 16:1:50-70@1 " : "17:2:50-80@0 17:2:50-80@1 ")
            << "transposing " << int(transposing);
    }
}

// The names before the staves say whether their instruments transpose apart: a trumpet in B flat and a
// piano show one piece in keys a tone apart and keep them; instruments a whole number of octaves apart,
// or staves without a name, vote as usual.
TEST_F(BarlinePassTest, StavesOfInstrumentsThatTransposeApartKeepTheirKeys) {
    char pattern[] = "/tmp/tessarelle-barline-names-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    std::ofstream(root + "/GeneralMIDI.txt")
        << "1 \"Piano\" :TREBLE&BASS :POLY_MANY\n44 \"Contrabass\" :-12 :BASS :POLY_NONE\n"
           "57 \"Trumpet\" :-2 :TREBLE :POLY_NONE\n72 \"Clarinet\" :-2 :TREBLE :POLY_NONE\n";
    Roots_SetResources(root);
    Instrument_ResetTable();
    const int32_t savedCount = MainPageBuffer.streamCount;
    struct Case {
        const char16_t* upper;
        const char16_t* lower;
        bool keepTheirs;
    };
    const Case cases[] = {{u"Trumpet", u"Piano", true},
                          {u"Trumpet", u"Clarinet", false},
                          {u"Piano", u"Contrabass", false},
                          {u"Trumpet", u"", false}};
    for (const Case& c : cases) {
        MainPageBuffer.streamCount = 3;
        std::u16string(c.upper).copy(MainPageBuffer.staveNames[1], kStaveNameUnits - 1);
        MainPageBuffer.staveNames[1][std::char_traits<char16_t>::length(c.upper)] = 0;
        std::u16string(c.lower).copy(MainPageBuffer.staveNames[2], kStaveNameUnits - 1);
        MainPageBuffer.staveNames[2][std::char_traits<char16_t>::length(c.lower)] = 0;
        count_ = 0;
        System(2);
        Add(17, 0, 50, 80, 2);
        Add(16, 1, 50, 70, 1);
        Run();
        EXPECT_EQ(Of(16, 17), c.keepTheirs ? "17:2:50-80@0 16:1:50-70@1 " : "17:2:50-80@0 17:2:50-80@1 ")
            << std::string(c.upper, c.upper + std::char_traits<char16_t>::length(c.upper)) << " over "
            << std::string(c.lower, c.lower + std::char_traits<char16_t>::length(c.lower));
    }
    MainPageBuffer.streamCount = savedCount;
    MainPageBuffer.staveNames[1][0] = MainPageBuffer.staveNames[2][0] = 0;
    Instrument_ResetTable();
    Roots_SetResources("");
    std::filesystem::remove_all(root);
}

// One sharp or flat at the clef's key position with a head at its own position right after it is that
// note's accidental, not a key: the stave keeps its hidden key and the note stays. A head starting within
// half a space of the accidental's left stands on it (a blurred scan's sharp, its middle read as a head).
// A head almost two spaces after the sign's left, a space after its ink, is the first note after a key of
// one sign, which one engraver sets that close.
TEST_F(BarlinePassTest, ALoneAccidentalBeforeItsHeadIsNotAKey) {
    struct Case {
        const char* what;
        int kind, left, noteTop;
        const char* keys;
        int notes = 1;  // left after the pass: a head in the key's columns goes with them
    };
    const Case cases[] = {
        {"a sharp on the top line, the F right after it", 17, 72, 90, "16:8:46-47@0 "},
        {"a flat on the middle line, the B right after it", 16, 72, 130, "16:8:46-47@0 "},
        {"the B a space and a quarter on: its own", 16, 75, 130, "16:8:46-47@0 "},
        {"the B almost two spaces on, a space after a flat's ink: a key", 16, 88, 130, "16:1:50-60@0 "},
        {"the F three gaps on: a key", 17, 110, 90, "17:1:50-60@0 "},
        {"right after it, but a space lower: a key", 17, 72, 100, "17:1:50-60@0 "},
        {"a flat with an F after it: a key", 16, 72, 90, "16:1:50-60@0 "},
        {"a head a third of a space after the sharp's left, on it: a key", 17, 56, 90, "17:1:50-60@0 ", 0},
    };
    for (const Case& c : cases) {
        count_ = 0;
        noteCount_ = 0;
        System(1);
        Add(c.kind, 0, 50, 60, 1);
        Note(0, c.left).top = static_cast<int16_t>(c.noteTop);
        Run();
        EXPECT_EQ(Of(16, 17), c.keys) << c.what;
        EXPECT_EQ(noteCount_, c.notes) << c.what;
    }
    // Two accidentals are a key whatever follows them.
    count_ = 0;
    noteCount_ = 0;
    System(1);
    Add(17, 0, 50, 70, 2);
    Note(0, 80).top = 90;
    Run();
    EXPECT_EQ(Of(16, 17), "17:2:50-70@0 ");
}

// A note in a clef's columns is one of the clef's strokes read as a head when it meets the clef's rows;
// above or below them it is the bar's note set over the clef change, and it stays. A weak head (confidence
// 99 or less) stays only with a third of a stave space of paper between it and the clef: a note on the
// first ledger line over a clef change has half a space.
TEST_F(BarlinePassTest, NotesUnderAClefGoNotesOverItStay) {
    struct Case {
        const char* what;
        int top;
        bool stays;
        int16_t confidence = 100;
    };
    const Case cases[] = {
        {"a head inside the bass clef's rows", 130, false},
        {"a head touching the clef's top row", 85, false},
        {"a head above the stave, clear of the clef", 60, true},
        {"a head below the clef's last row", 170, true},
        {"a weak head inside the clef's rows", 130, false, 90},
        {"a weak head within a third of a space of the clef", 75, false, 90},
        {"a weak head on the first ledger line above the clef", 70, true, 90},
        {"a weak head a space and more above the clef", 40, true, 90},
        {"a weak head half a space below the clef", 170, true, 90},
    };
    for (const Case& c : cases) {  // a bass clef change
        EXPECT_EQ(HeadStaysBesideAClef({0, 1}, 298, c.top, c.confidence), c.stays) << c.what;
    }
}

// Half a space after a line's first clef is room for its key and time: a head there is no note of the
// line. A clef changed among a bar's notes, after another clef of its stave, may have the next chord set
// close after it: the head stays.
TEST_F(BarlinePassTest, AHeadCloseAfterAClefChangeStays) {
    for (const bool change : {true, false}) {
        EXPECT_EQ(HeadStaysBesideAClef(change ? std::vector<int>{0} : std::vector<int>{}, 334), change)
            << change;
    }
}

// A head reaching back a little into the columns of a clef changed among the bar's notes: under the clef's
// rows it is the bar's first note (a minim on a ledger line under a C clef that opens a bar), and it stays;
// in them it is one of the clef's strokes. A weak head stays only with a third of a stave space between them.
// After a line's first clef the room is the key's, and the head goes wherever it stands.
TEST_F(BarlinePassTest, AHeadReachingBackUnderAClefChangeStays) {
    struct Case {
        const char* what;
        bool change;
        int top;
        int16_t confidence;
        bool stays;
    };
    const Case cases[] = {
        {"below the clef's rows", true, 170, 100, true},
        {"in the clef's rows", true, 130, 100, false},
        {"a weak head a third of a space below the clef's rows", true, 168, 90, true},
        {"a weak head just below the clef's rows", true, 163, 90, false},
        {"below the rows of a line's first clef", false, 170, 100, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeadStaysBesideAClef(c.change ? std::vector<int>{0} : std::vector<int>{}, 325, c.top,
                                       c.confidence),
                  c.stays)
            << c.what;
    }
}

// The room after a line's first clef reaches over the key and time that follow it, not over a key changed
// after the next bar line: a bar that short is set close, and its note between the bar line and the clef's
// key stays. A head in the room before the key goes.
TEST_F(BarlinePassTest, TheRoomAfterALinesClefEndsAtItsNextBarLine) {
    struct Case {
        const char* what;
        int noteLeft;
        bool stays;
    };
    const Case cases[] = {
        {"a note of the bar before the key change", 400, true},
        {"a head between the clef and its key", 334, false},
    };
    for (const Case& c : cases) {
        const bool stays = HeadStaysBesideAClef({}, c.noteLeft, 0, 100, [this] {
            Add(16, 0, 350, 360, 1);  // the line's key of one flat
            Add(48, 0, 440, 444);     // the bar line ending the line's first bar
            Add(17, 0, 452, 500, 3);  // three sharps after it, within eight spaces of the clef
        });
        EXPECT_EQ(stays, c.stays) << c.what;
    }
}

// Key counts the parser could give beyond 7 take no part in the vote; hidden keys follow clefs with none.
TEST_F(BarlinePassTest, ImpossibleKeyCountsDoNotVote) {
    System(2);
    Add(17, 0, 50, 80, 200);
    Add(17, 1, 50, 80, 2);
    Run();
    EXPECT_EQ(Of(17, 17), "17:2:50-80@0 17:2:50-80@1 ");
    count_ = 0;
    System(1);
    Run();
    EXPECT_EQ(Of(16, 16), "16:8:46-47@0 ");
}

// A stave keeps 127 bar lines for the alignment; the array never takes a 1,025th record.
TEST_F(BarlinePassTest, LimitsOfTheTables) {
    System(1);
    staves_[0].rightX = 32000;
    // 70 pixels apart: each place of the sweep, which moves on by three gaps, holds one.
    for (int k = 0; k < 128; ++k) {
        Add(48, 0, 100 + 70 * k, 102 + 70 * k);
    }
    for (int k = 0; k < 128; ++k) {
        Note(0, 110 + 70 * k);
    }
    Run();
    int bars = 0;
    for (int i = 0; i < count_; ++i) {
        bars += symbols_[i].kind == 48 ? 1 : 0;
    }
    EXPECT_EQ(bars, 127);

    count_ = 0;
    noteCount_ = 0;
    System(2);
    while (count_ < kMaxSymbols) {
        Add(48, count_ % 2, 100 + 20 * (count_ / 2), 101 + 20 * (count_ / 2));
    }
    Run();
    EXPECT_LE(count_, kMaxSymbols);
}

TEST_F(BarlinePassTest, DoubleBarLineBesideANoteIsCutBackToOneSide) {
    // A doubtful note touching the double bar line on its right: the line becomes one single line on
    // the side away from the note.
    System(1);
    Note(0, 200);
    NoteRecord& n = Note(0, 307);
    n.confidence = 50;
    n.doubt = 2;
    Add(54, 0, 296, 306);
    Run();
    EXPECT_EQ(Of(48, 56), "48:0:296-306@0 ");
    // Once single, the line is judged again and the doubtful note on it goes.
    EXPECT_EQ(noteCount_, 1);
    // The same note read by a stem on its left, left of the line's middle: cut back to the right of
    // the note, nothing of the line would be left, and the line goes.
    count_ = 0;
    noteCount_ = 0;
    System(1);
    Note(0, 200);
    NoteRecord& stemmed = Note(0, 307);
    stemmed.confidence = 50;
    stemmed.doubt = 2;
    stemmed.stemDown = 1;
    stemmed.stemLength[kStemDownLeft] = 3;
    stemmed.stemShape[kStemDownLeft] = 2;
    Add(54, 0, 296, 306);
    Run();
    EXPECT_EQ(Of(48, 56), "");
}

// On a handwritten page an implied clef takes its kind from the parser's key signature.
TEST_F(BarlinePassTest, ClefFromTheParsersKeys) {
    struct Case {
        uint8_t sign, p, q, n;
        int kind;
    };
    const Case cases[] = {{2, 30, 0, 1, 8},  {2, 31, 0, 1, 5},  {2, 31, 34, 2, 5}, {2, 31, 30, 2, 8},
                          {2, 32, 0, 1, 2},  {2, 33, 0, 1, 6},  {2, 33, 29, 2, 8}, {2, 33, 36, 2, 6},
                          {2, 33, 30, 2, 2}, {1, 30, 0, 1, 6},  {1, 34, 0, 1, 8},  {1, 35, 0, 1, 5},
                          {1, 36, 0, 1, 2},  {1, 31, 0, 1, 15}, {0, 30, 0, 1, 15}};
    for (const Case& c : cases) {
        ParserKeySignature key;
        key.sign = c.sign;
        key.positions[0] = c.p;
        key.positions[1] = c.q;
        key.count = c.n;
        BarResults_SetStaveKeys(3, {key});
        int32_t kind = 15;
        ClefFromParserKeys(3, &kind);
        EXPECT_EQ(kind, c.kind) << "sign " << int(c.sign) << " p " << int(c.p) << " q " << int(c.q);
    }
    BarResults_Clear();
    int32_t kind = 15;
    ClefFromParserKeys(3, &kind);
    EXPECT_EQ(kind, 15) << "no results: the stand-in parser's answer";
}

// Random records under the sanitizers: every kind, value and box, notes with marks, staves at the edges.
// A dotted or dashed line (a single bar line marked as read from a broken line) between notes that make
// one bar together, each side short of it, divides the bar and goes; a line that ends a full bar, one
// without a known signature, and a solid line stay.
TEST_F(BarlinePassTest, ABrokenLineInsideABarGoes) {
    struct Case {
        const char* what;
        int time;                // 42 common time, 3 for 3/4 in digits, 0 none
        std::vector<int> left;   // value codes of the notes before the line (71: a whole rest)
        std::vector<int> right;  // and after it
        int value;               // the line's value
        bool stays;
    };
    const Case cases[] = {
        {"two crotchets each side of C", 42, {5, 5}, {5, 5}, kBarValueBroken, false},
        {"a minim and two crotchets in 3/4", 3, {6}, {5}, kBarValueBroken, false},
        {"a whole rest each side", 42, {71}, {71}, kBarValueBroken, true},
        {"no signature", 0, {5, 5}, {5, 5}, kBarValueBroken, true},
        {"more than a bar", 42, {5, 5, 5}, {5, 5}, kBarValueBroken, true},
        {"a solid line", 42, {5, 5}, {5, 5}, 0, true},
    };
    for (const Case& c : cases) {
        count_ = noteCount_ = 0;
        System(1);
        if (c.time == 42) {
            SymbolRecord& t = Add(42, 0, 60, 80);
            t.topCode = 6, t.bottomCode = 10;
        } else if (c.time == 3) {
            SymbolRecord& upper = Add(kSymbolDigitZero + 3, 0, 60, 76);
            upper.topCode = 4, upper.bottomCode = 8;
            SymbolRecord& lower = Add(kSymbolDigitZero + 4, 0, 60, 76);
            lower.topCode = 8, lower.bottomCode = 12;
        }
        auto put = [&](const std::vector<int>& values, int x) {
            for (int v : values) {
                if (v == 71) {
                    SymbolRecord& r = Add(71, 0, x, x + 30);
                    r.topCode = 6, r.bottomCode = 8;
                } else {
                    Note(0, x, v);
                }
                x += 60;
            }
        };
        put(c.left, 120);
        Add(48, 0, 320, 322, c.value);
        put(c.right, 380);
        Add(55, 0, 660, 676);
        Run();
        bool found = false;
        for (int i = 0; i < count_; ++i) {
            found = found || (symbols_[i].kind >= 48 && symbols_[i].kind <= 57 && symbols_[i].left >= 300 &&
                              symbols_[i].right <= 340);
        }
        EXPECT_EQ(found, c.stays) << c.what << ": " << Of(48, 57);
    }
}

TEST_F(BarlinePassTest, RandomRecordsStayInsideTheArrays) {
    uint32_t seed = 12345;
    auto next = [&](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % range);
    };
    for (int round = 0; round < 20; ++round) {
        count_ = 0;
        noteCount_ = 0;
        System(2, {});
        staves_[1].kind = static_cast<uint16_t>(next(3));
        if (round % 3 == 0) {
            staves_[0].linkA = 0;
            staves_[0].linkB = 30;
        }
        RecogScale.HandwrittenPage = round % 4 == 1;
        const int symbols = round == 0 ? kMaxSymbols : next(200);
        for (int i = 0; i < symbols; ++i) {
            const int left = next(760) - 30;
            SymbolRecord& r =
                Add(next(80), next(3) == 0 ? next(4) : next(2), left, left + next(60), next(256));
            r.doubt = static_cast<int16_t>(next(140) - 128);
            r.contextScore = static_cast<int16_t>(next(2) * 100);
            r.topCode = static_cast<int16_t>(next(16));
            r.bottomCode = static_cast<int16_t>(next(16));
            if (r.staveInGroup > 1) {
                r.staveInGroup = 1;
            }
        }
        for (int i = 0; i < 100; ++i) {
            NoteRecord& n = Note(next(2), next(740) - 20, next(9));
            n.doubt = static_cast<int16_t>(next(12) - 3);
            n.confidence = static_cast<int16_t>(next(2) * 100);
            n.markCount = static_cast<int16_t>(next(11));
            for (int k = 0; k < n.markCount; ++k) {
                n.marks[k].code = static_cast<int16_t>(120 + next(20));
                n.marks[k].left = static_cast<int16_t>(next(700));
                n.marks[k].right = static_cast<int16_t>(n.marks[k].left + next(30));
            }
            n.stemLength[next(4)] = static_cast<int16_t>(next(4));
        }
        Run();
        EXPECT_LE(count_, kMaxSymbols);
        EXPECT_LE(noteCount_, kMaxNotes);
    }
}

}  // namespace
