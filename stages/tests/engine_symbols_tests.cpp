// Symbol records from the engine's score description, on hand-built descriptions: clefs by type and line,
// time signatures as signs or digits, rests with their marks, closing bar lines with the merge of
// repeats, the array limit, and staves or objects the description does not hold.
#include <gtest/gtest.h>

#include <vector>

#include "stages/engine_symbols.h"
#include "stages/symbol_arrays.h"
#include "stages/tests/engine_test_page.h"

namespace {

class EngineSymbolsTest : public EngineTestPage {
protected:
    std::vector<SymbolRecord> symbols_ = std::vector<SymbolRecord>(kSymbolsAllocated);
    int32_t count_ = 0;

    bool Read(int stave, int staveInSystem) {
        return SymbolsFromEngineStave(staves_.data(), staveInSystem, symbols_.data(), &count_, staveInSystem,
                                      stave);
    }

    // A clef of the engine's type and line in stave 0's open bar, its object 20 columns wide from x.
    void AddClef(int8_t shape, int32_t line, int x, int top, int bottom) {
        ScoreClef clef{};
        clef.shape = shape;
        clef.pitchposn = line;
        clef.x = x + 10, clef.y = 100;  // the bar keeps its elements in column order
        const ObjectRef o = Object(x, top, x + 20, bottom);
        clef.objtype = o.type, clef.objindex = o.index;
        Mscript_AddClef(0, 0, clef);
    }
};

TEST_F(EngineSymbolsTest, ClefsTakeTheirKindFromTypeAndLine) {
    MakePage({0});
    struct Case {
        int8_t shape;
        int32_t line;
        int kind, value;
    };
    const Case cases[] = {
        {0, 4, 1, 0},  {0, 2, 2, 0}, {3, 4, 1, 2}, {4, 2, 2, 1},  {1, 0, 7, 0}, {1, -2, 8, 0},
        {5, -2, 8, 2}, {6, 0, 7, 1}, {2, 1, 5, 0}, {2, -2, 6, 0}, {2, 0, 5, 0}, {2, 2, 4, 0},
        {2, 4, 3, 0},  {2, 7, 5, 0}, {7, 0, 0, 0},  // an unknown type is still counted, without a kind
    };
    Mscript_NewBar(0, 0);
    int x = 50;
    for (const Case& c : cases) {
        AddClef(c.shape, c.line, x, 58, 142);
        x += 30;
    }
    ScoreClef none{};
    none.shape = -1;  // type 255: no clef
    Mscript_AddClef(0, 0, none);
    CloseBar(0, 0, 600, 603);
    ASSERT_TRUE(Read(0, 0));
    ASSERT_EQ(count_, static_cast<int32_t>(std::size(cases)) + 1) << "the clefs and the closing bar line";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SymbolRecord& r = symbols_[i];
        EXPECT_EQ(r.kind, cases[i].kind) << "type " << int(cases[i].shape) << " line " << cases[i].line;
        EXPECT_EQ(r.value, cases[i].value) << "type " << int(cases[i].shape);
        EXPECT_EQ(r.topCode, 4);
        EXPECT_EQ(r.bottomCode, 12);
        EXPECT_EQ(r.contextScore, 100);
        EXPECT_EQ(r.doubt, -5);
        EXPECT_EQ(r.confidence, 100);
        EXPECT_EQ(r.staveSpace, 20);
        EXPECT_EQ(r.topLineY, 60);
        EXPECT_EQ(r.left, 50 + 30 * static_cast<int>(i));
        EXPECT_EQ(r.right, 70 + 30 * static_cast<int>(i));
    }
}

TEST_F(EngineSymbolsTest, PositionCodesComeFromTheEnginesLines) {
    MakePage({0});
    struct Case {
        int top, bottom;
        int topCode, bottomCode;
    };
    // Lines at 60, 80 ... 140; ledger positions a space beyond.
    const Case cases[] = {
        {38, 162, 2, 14}, {37, 163, 0, 15}, {98, 102, 8, 8}, {97, 103, 6, 10}, {10, 70, 0, 6}};
    Mscript_NewBar(0, 0);
    int x = 50;
    for (const Case& c : cases) {
        AddClef(2, 0, x, c.top, c.bottom);  // a C clef: a G clef's top code has a rule of its own
        x += 30;
    }
    CloseBar(0, 0, 600, 603);
    ASSERT_TRUE(Read(0, 0));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(symbols_[i].topCode, cases[i].topCode) << "box " << cases[i].top << ".." << cases[i].bottom;
        EXPECT_EQ(symbols_[i].bottomCode, cases[i].bottomCode)
            << "box " << cases[i].top << ".." << cases[i].bottom;
    }

    // A spacing that rounds to no pixel at all: only the stave's own lines can be named, and the searches
    // end there.
    Findstav_Table().staves[0].spacing = 300;
    count_ = 0;
    ASSERT_TRUE(Read(0, 0));
    const int want[][2] = {{0, 15}, {0, 15}, {8, 8}, {6, 10}, {0, 6}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(symbols_[i].staveSpace, 0);
        EXPECT_EQ(symbols_[i].topCode, want[i][0])
            << "no space, box " << cases[i].top << ".." << cases[i].bottom;
        EXPECT_EQ(symbols_[i].bottomCode, want[i][1])
            << "no space, box " << cases[i].top << ".." << cases[i].bottom;
    }
}

TEST_F(EngineSymbolsTest, AGClefsTipJustShortOfTheLineOverTheStaveStillReachesIt) {
    MakePage({0});
    struct Case {
        int8_t shape;
        int top;
        int topCode;
        const char* what;
    };
    // Lines at 60, 80 ... 140: the line a space over the stave lies at 40, a sixth of a space is 3 pixels.
    const Case cases[] = {
        {0, 36, 0, "a usual treble clef"},
        {0, 41, 0, "its tip a pixel short of the line"},
        {0, 42, 0, "two pixels short"},
        {0, 43, 2, "a sixth of a space short: a clef on the bottom line"},
        {0, 47, 2, "a third of a space short"},
        {0, 60, 4, "no higher than the top line"},
        {3, 41, 0, "an octave treble clef"},
        {2, 41, 2, "a C clef keeps its code"},
        {1, 41, 2, "an F clef keeps its code"},
    };
    Mscript_NewBar(0, 0);
    int x = 50;
    for (const Case& c : cases) {
        AddClef(c.shape, 0, x, c.top, 162);
        x += 30;
    }
    CloseBar(0, 0, 600, 603);
    ASSERT_TRUE(Read(0, 0));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(symbols_[i].topCode, cases[i].topCode) << cases[i].what;
    }
}

TEST_F(EngineSymbolsTest, TimeSignaturesAreSignsOrDigits) {
    MakePage({0});
    struct Case {
        uint8_t sign;
        int32_t top, bottom;
        std::vector<std::vector<int>> records;  // kind, top code, bottom code
    };
    const std::vector<Case> cases = {
        {0, 12, 8, {{33, 4, 8}, {34, 4, 8}, {40, 8, 12}}},
        {1, 4, 4, {{42, 6, 10}}},
        {1, 2, 2, {{43, 6, 10}}},
        {0, 4, 4, {{36, 4, 8}, {36, 8, 12}}},
        {1, 3, 4, {{35, 4, 8}, {36, 8, 12}}},
    };
    for (const Case& c : cases) {
        Mscript_NewBar(0, 0);
        ScoreTimeSig t{};
        t.showasalpha = c.sign;
        t.top = c.top, t.bottom = c.bottom;
        const ObjectRef o = Object(100, 60, 120, 140, kTimeType, 300);
        t.objtype = o.type, t.objindex = o.index;
        Mscript_AddTimeSig(0, 0, t);
        CloseBar(0, 0, 600, 603);
    }
    ASSERT_TRUE(Read(0, 0));
    int32_t k = 0;
    for (const Case& c : cases) {
        for (const auto& want : c.records) {
            ASSERT_LT(k, count_);
            const SymbolRecord& r = symbols_[k++];
            EXPECT_EQ(r.kind, want[0]) << c.top << "/" << c.bottom;
            EXPECT_EQ(r.topCode, want[1]) << c.top << "/" << c.bottom;
            EXPECT_EQ(r.bottomCode, want[2]) << c.top << "/" << c.bottom;
            EXPECT_EQ(r.left, 100) << "every digit has the box of the whole signature";
            EXPECT_EQ(r.right, 120);
            EXPECT_LT(r.confidence, 100) << "from the object's cost";
        }
        EXPECT_EQ(symbols_[k++].kind, kSymbolBarSingle);
    }
    EXPECT_EQ(k, count_);
}

// One engraver sets a time that changes where a repeat starts before the repeat's lines. The engine gives it
// to the bar the repeat opens; its records stand right after the repeat's lines and dots (a space, six scale
// units of three), where that bar begins, so that they set that bar and not the one they are printed in. A
// signature in its own bar, after a bar line that opens no repeat, or standing three spaces before the
// repeat, keeps its box.
TEST_F(EngineSymbolsTest, ATimeSetBeforeAStartRepeatStandsWhereTheBarItSetsBegins) {
    struct Case {
        const char* what;
        BarlineType opening;
        int sigLeft;
        int left, right;
    };
    const Case cases[] = {
        {"against the start repeat", BarlineType::Rightrepeat, 270, 328, 328},
        {"against a repeat on both sides", BarlineType::Backtobackrepeat, 270, 328, 328},
        {"against a double bar line", BarlineType::Double, 270, 270, 290},
        {"three spaces before the repeat", BarlineType::Rightrepeat, 220, 220, 240},
        {"in its own bar", BarlineType::Rightrepeat, 340, 340, 360},
    };
    for (const Case& c : cases) {
        MakePage({0});
        Mscript_NewBar(0, 0);
        CloseBar(0, 0, 300, 310, c.opening);
        Mscript_NewBar(0, 0);
        ScoreTimeSig t{};
        t.top = 2, t.bottom = 4;
        const ObjectRef o = Object(c.sigLeft, 60, c.sigLeft + 20, 140, kTimeType, 300);
        t.objtype = o.type, t.objindex = o.index;
        Mscript_AddTimeSig(0, 0, t);
        CloseBar(0, 0, 600, 603);
        count_ = 0;
        ASSERT_TRUE(Read(0, 0)) << c.what;
        int digits = 0;
        for (int32_t i = 0; i < count_; ++i) {
            const SymbolRecord& r = symbols_[i];
            if (r.kind == 34 || r.kind == 36) {
                ++digits;
                EXPECT_EQ(r.left, c.left) << c.what;
                EXPECT_EQ(r.right, c.right) << c.what;
            }
        }
        EXPECT_EQ(digits, 2) << c.what;
        EngineFreeAll(true);
    }
}

TEST_F(EngineSymbolsTest, TheDigitsOfASignatureGoInOnlyTogether) {
    MakePage({0});
    Mscript_NewBar(0, 0);
    ScoreTimeSig t{};
    t.top = 12, t.bottom = 16;
    const ObjectRef o = Object(100, 60, 120, 140, kTimeType);
    t.objtype = o.type, t.objindex = o.index;
    Mscript_AddTimeSig(0, 0, t);
    CloseBar(0, 0, 600, 603);
    struct Case {
        int32_t before, after;
    };
    // Four digits and the bar line; the bar line still goes in where the digits do not.
    for (const Case& c : {Case{1019, 1024}, Case{1020, 1024}, Case{1021, 1022}, Case{1023, 1024}}) {
        count_ = c.before;
        ASSERT_TRUE(Read(0, 0));
        EXPECT_EQ(count_, c.after) << "from " << c.before;
    }
}

TEST_F(EngineSymbolsTest, RestsTakeTheirValueDotsAndMarks) {
    MakePage({0});
    Mscript_NewBar(0, 0);
    ScoreChord chords[6] = {
        RestChord(NoteShape::CrotchetRest, Object(100, 80, 110, 120, kRestType)),
        RestChord(NoteShape::BreveRest, Object(150, 80, 160, 100, kRestType)),
        RestChord(NoteShape::HDSQuaverRest, Object(200, 80, 210, 120, kRestType)),
        RestChord(NoteShape::MultiBarRest, Object(250, 90, 300, 110, kRestType)),
        RestChord(NoteShape::InvisibleRest, Object(350, 90, 360, 110, kRestType)),
        RestChord(NoteShape::Solid, Object(400, 90, 410, 110, kRestType)),
    };
    chords[0].naugdots = 1;
    chords[0].staccato = 1;  // byte 1: kind 149, the first articulation object
    chords[0].pause = 1;     // byte 5: kind 144, the second
    chords[0].articulations[0] = Object(101, 60, 105, 64, kArticulationType);
    chords[0].articulations[1] = Object(98, 40, 112, 50, kArticulationType);
    chords[2].accent = 1;  // no object with a box: the mark covers the rest
    chords[3].nofmmrestbars = 12;
    Mscript_AddChords(0, 0, chords, 6);
    CloseBar(0, 0, 600, 603);
    ASSERT_TRUE(Read(0, 0));
    ASSERT_EQ(count_, 5);
    EXPECT_EQ(symbols_[0].kind, 69);
    EXPECT_EQ(symbols_[0].value, 1);
    EXPECT_EQ(symbols_[1].kind, 72);
    EXPECT_EQ(symbols_[2].kind, 65);
    EXPECT_EQ(symbols_[3].kind, kSymbolMultiRest);
    EXPECT_EQ(symbols_[3].value, 12);
    EXPECT_EQ(symbols_[4].kind, kSymbolBarSingle);

    const SymbolRecord& r = symbols_[0];
    ASSERT_EQ(r.markCount, 2);
    EXPECT_EQ(r.marks[0].kind, 149);
    EXPECT_EQ(r.marks[0].left, 101);
    EXPECT_EQ(r.marks[0].top, 60);
    EXPECT_EQ(r.marks[0].bottom, 64);
    EXPECT_EQ(r.marks[1].kind, 144);
    EXPECT_EQ(r.marks[1].left, 98);
    EXPECT_EQ(r.marks[1].top, 40);
    for (const SymbolMark& m : {r.marks[0], r.marks[1]}) {
        EXPECT_EQ(m.confidence, 100);
        EXPECT_EQ(m.doubt, -5);
        EXPECT_EQ(m.link, 0);
        EXPECT_EQ(m.stave, 0);
    }
    const SymbolRecord& lone = symbols_[2];
    ASSERT_EQ(lone.markCount, 1);
    EXPECT_EQ(lone.marks[0].kind, 152);
    EXPECT_EQ(lone.marks[0].left, 200);
    EXPECT_EQ(lone.marks[0].right, 210);
    EXPECT_EQ(lone.marks[0].top, 60 + (lone.topCode - 4) * 10);
    EXPECT_EQ(lone.marks[0].bottom, 60 + (lone.bottomCode - 4) * 10);
}

TEST_F(EngineSymbolsTest, MarksAreRefusedBeyondTenOrOutsideTheArticulations) {
    MakePage({0});
    ScoreChord chord;
    Mscript_InitChord(chord);
    SymbolRecord& r = symbols_[0];
    r.left = 10, r.right = 20;
    EXPECT_FALSE(Symbol_AddEngineMark(143, symbols_.data(), 0, chord));
    EXPECT_FALSE(Symbol_AddEngineMark(160, symbols_.data(), 0, chord));
    for (int k = 0; k < kMaxMarks; ++k) {
        EXPECT_TRUE(Symbol_AddEngineMark(150, symbols_.data(), 0, chord)) << k;
    }
    EXPECT_FALSE(Symbol_AddEngineMark(150, symbols_.data(), 0, chord));
    EXPECT_EQ(r.markCount, kMaxMarks);
}

TEST_F(EngineSymbolsTest, ClosingBarlinesTakeTheirStyleAndMergeWithRepeats) {
    MakePage({0});
    struct Case {
        BarlineType type;
        int kind, left, right;
    };
    const Case cases[] = {
        {BarlineType::Single, 48, 100, 103},           {BarlineType::Double, 54, 150, 156},
        {BarlineType::Leftrepeat, 51, 197, 206},       {BarlineType::Rightrepeat, 50, 250, 259},
        {BarlineType::Backtobackrepeat, 52, 297, 309}, {BarlineType::ThinThick, 55, 350, 359},
    };
    for (const Case& c : cases) {
        Mscript_NewBar(0, 0);
        const int width = c.kind == 48 ? 3 : c.kind == 54 ? 6 : 9;
        const int left = c.kind == 51 || c.kind == 52 ? c.left + 3 : c.left;
        CloseBar(0, 0, left, left + width, c.type);
    }
    Mscript_NewBar(0, 0);
    CloseBar(0, 0, 400, 403, BarlineType::Single, true);  // invented: not on the page
    ASSERT_TRUE(Read(0, 0));
    ASSERT_EQ(count_, static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SymbolRecord& r = symbols_[i];
        EXPECT_EQ(r.kind, cases[i].kind) << i;
        EXPECT_EQ(r.left, cases[i].left) << i;
        EXPECT_EQ(r.doubt, -5);
        EXPECT_EQ(r.confidence, 100);
        EXPECT_EQ(r.topCode, 4);
        EXPECT_EQ(r.bottomCode, 12);
        EXPECT_EQ(r.topLineY, 60) << "at the stave's first column";
    }
}

TEST_F(EngineSymbolsTest, ABarlineOverAnEarlierRepeatBecomesOneRecord) {
    MakePage({0});
    Mscript_NewBar(0, 0);
    CloseBar(0, 0, 300, 306, BarlineType::Leftrepeat);  // end repeat: 297..306
    Mscript_NewBar(0, 0);
    CloseBar(0, 0, 500, 503, BarlineType::Single);
    struct Case {
        int oldKind;
        int oldLeft, oldRight;
        int wantKind, wantLeft, wantRight;
        bool merged;
    };
    const Case cases[] = {
        {50, 290, 310, 51, 290, 310, true},  // a start repeat under the end repeat: the end repeat stays
        {50, 300, 306, 51, 297, 306, true},  // right edges equal
        // a repeat on both sides over the end repeat, a note's stem after it taken for its last line: the
        // end repeat's own right edge stays
        {52, 296, 330, 51, 296, 306, true},
        {51, 298, 303, 51, 297, 306, true},   // a blurred line's right edge a unit short
        {51, 298, 302, 51, 297, 306, false},  // more than a unit short: apart
        {52, 490, 510, 52, 490, 510, false},  // the single bar line takes the earlier repeat's kind
        {50, 306, 320, 51, 297, 306, false},  // starts at the new right edge: apart
        {48, 290, 310, 51, 297, 306, false},  // not a repeat
    };
    for (const Case& c : cases) {
        symbols_.assign(kSymbolsAllocated, SymbolRecord{});
        symbols_[0].kind = static_cast<uint16_t>(c.oldKind);
        symbols_[0].left = static_cast<int16_t>(c.oldLeft);
        symbols_[0].right = static_cast<int16_t>(c.oldRight);
        count_ = 1;
        ASSERT_TRUE(Read(0, 0));
        ASSERT_EQ(count_, 3);
        const SymbolRecord& merged = c.oldLeft < 400 ? symbols_[1] : symbols_[2];
        EXPECT_EQ(merged.kind, c.wantKind) << c.oldKind << " at " << c.oldLeft;
        if (c.oldLeft < 400) {
            EXPECT_EQ(merged.left, c.wantLeft) << c.oldKind << " at " << c.oldLeft;
            EXPECT_EQ(merged.right, c.wantRight) << c.oldKind << " at " << c.oldLeft;
            EXPECT_EQ(symbols_[0].doubt, c.merged ? 100 : 0) << c.oldKind << " at " << c.oldLeft;
        } else {
            EXPECT_EQ(symbols_[0].doubt, 100);
            EXPECT_EQ(merged.left, 490);
            EXPECT_EQ(merged.right, 510);
        }
    }
}

TEST_F(EngineSymbolsTest, ATablatureStaveGetsOnlyBarlines) {
    MakePage({0});
    Mscript_NewBar(0, 0);
    ScoreClef clef{};
    const ObjectRef o = Object(50, 58, 70, 142);
    clef.objtype = o.type, clef.objindex = o.index;
    Mscript_AddClef(0, 0, clef);
    ScoreChord rest = RestChord(NoteShape::CrotchetRest, Object(100, 80, 110, 120, kRestType));
    Mscript_AddChords(0, 0, &rest, 1);
    CloseBar(0, 0, 600, 603);
    staves_[0].kind = kStaveTablature;
    ASSERT_TRUE(Read(0, 0));
    ASSERT_EQ(count_, 1);
    EXPECT_EQ(symbols_[0].kind, kSymbolBarSingle);
}

TEST_F(EngineSymbolsTest, ObjectsWithoutABoxMakeNoRecord) {
    MakePage({0});
    Mscript_NewBar(0, 0);
    ScoreClef clef{};
    clef.objtype = 0;  // a type that has no box
    Mscript_AddClef(0, 0, clef);
    ScoreTimeSig t{};
    t.top = 3, t.bottom = 4, t.objtype = -1, t.objindex = -1;
    Mscript_AddTimeSig(0, 0, t);
    CloseBar(0, 0, 600, 603);
    ASSERT_TRUE(Read(0, 0));
    ASSERT_EQ(count_, 1);
    EXPECT_EQ(symbols_[0].kind, kSymbolBarSingle);
}

TEST_F(EngineSymbolsTest, StavesOutsideTheDescriptionAddNothing) {
    MakePage({0, 0, 1});
    Mscript_NewBar(0, 0);
    CloseBar(0, 0, 600, 603);
    EXPECT_TRUE(Read(0, 0));
    EXPECT_EQ(count_, 1);
    EXPECT_FALSE(Read(1, 2)) << "the system has two staves";
    staves_[2].system = 2;
    EXPECT_FALSE(Read(2, 0)) << "the page has two systems";
    staves_[2].system = -1;
    EXPECT_FALSE(Read(2, 0));
    EXPECT_EQ(count_, 1);
    EXPECT_FALSE(EngineBarlineInRange(staves_.data(), StaveCount(), 2, 0, 1000));
    EXPECT_FALSE(EngineBarlineInRange(staves_.data(), StaveCount(), 3, 0, 1000));

    Mscript_Free();
    EXPECT_FALSE(Read(0, 0)) << "no description at all";
    EXPECT_FALSE(EngineBarlineInRange(staves_.data(), StaveCount(), 0, 0, 1000));
}

TEST_F(EngineSymbolsTest, DamagedDescriptionValuesStayInsideTheArray) {
    MakePage({0});
    Mscript_NewBar(0, 0);
    ScoreChord rest = RestChord(NoteShape::CrotchetRest, Object(100, 80, 110, 120, kRestType));
    Mscript_AddChords(0, 0, &rest, 1);
    ScoreTimeSig t{};
    t.top = 3, t.bottom = 4;
    const ObjectRef o = Object(60, 60, 70, 140, kTimeType);
    t.objtype = o.type, t.objindex = o.index;
    Mscript_AddTimeSig(0, 0, t);
    Mscript_AddBarline(0, 0, ScoreBarline{}, 300, 303);
    // Values the adders would refuse, put into the built bar.
    ScoreBar& bar = Mscript_Description().pages[0].systems[0].staves[0].bars[0];
    for (int32_t e = 0; e < bar.nelements; ++e) {
        ScoreElement& el = bar.elements[e];
        if (el.kind == kElementChord) {
            el.chord.nnotes = 1000;
            el.chord.accent = el.chord.staccato = el.chord.marcato = el.chord.pause = 1;
            el.chord.naugdots = INT32_MIN;
        } else if (el.kind == kElementTimeSig) {
            el.timesig.top = INT32_MIN;
            el.timesig.bottom = INT32_MAX;
        } else if (el.kind == kElementBarline) {
            el.barline.type = 4;
            el.barline.pixelleft = INT32_MIN;
            el.barline.pixelright = INT32_MAX;
        }
    }
    count_ = 1000;
    ASSERT_TRUE(Read(0, 0));
    EXPECT_LE(count_, kMaxSymbols);
    for (int32_t i = 1000; i < count_; ++i) {
        EXPECT_LE(symbols_[i].markCount, kMaxMarks);
    }
    EXPECT_EQ(symbols_[count_ - 1].kind, kSymbolBarEndStartRepeat);
    EXPECT_EQ(symbols_[count_ - 1].left, INT16_MIN);
    EXPECT_EQ(symbols_[count_ - 1].right, INT16_MAX);
}

TEST_F(EngineSymbolsTest, TheDescriptionsBarlinesAnswerForARange) {
    MakePage({0, 0});
    Mscript_NewBar(0, 0);
    CloseBar(0, 0, 300, 304);
    Mscript_NewBar(0, 1);
    CloseBar(0, 1, 500, 504, BarlineType::Single, true);
    struct Case {
        int stave, xMin, xMax;
        bool hit;
    };
    const Case cases[] = {{0, 250, 300, true},  {0, 303, 400, true},  {0, 304, 400, false},
                          {0, 200, 299, false}, {1, 400, 600, false}, {1, 250, 350, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(EngineBarlineInRange(staves_.data(), StaveCount(), c.stave, c.xMin, c.xMax), c.hit)
            << "stave " << c.stave << " " << c.xMin << ".." << c.xMax;
    }
}

}  // namespace
