// Octave lines: the figure's text, the dashed line and its hook on a hand-made page, and the clefs that
// the line becomes around the notes under it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assembly/texts/text_records.h"
#include "stages/symbols/octave_lines.h"
#include "stages/symbols/tests/symbol_test_page.h"

namespace {

// The stave of the test page: lines 20 pixels apart from y 100 (bottom line 180), from x 20 to 580.
constexpr int32_t kWidth = 600;
constexpr int32_t kNoTop = 95;
constexpr int32_t kNoBottom = 185;
// A figure over the stave, columns 200 to 215, rows 40 to 70, and one under it, rows 200 to 230.
constexpr int32_t kFigureLeft = 200;
constexpr int32_t kFigureRight = 215;
constexpr int32_t kOverTop = 40;
constexpr int32_t kUnderTop = 200;
constexpr int32_t kFigureHeight = 30;

// Dashes two pixels thick on row y, 9 pixels long every 18 from x0 to x1, the last reaching x1.
void Dashes(SymbolTestPage& page, int32_t y, int32_t x0, int32_t x1) {
    for (int32_t x = x0; x + 8 < x1; x += 18) {
        page.Fill(x, y, x + 8, y + 1);
    }
    page.Fill(x1 - 8, y, x1, y + 1);
}

// A page with its stave and a figure whose ink fills its box, over or under the stave.
SymbolTestPage PageWithFigure(bool over) {
    SymbolTestPage page(kWidth, 300);
    page.AddStave(5);
    const int32_t top = over ? kOverTop : kUnderTop;
    page.Fill(kFigureLeft, top, kFigureRight, top + kFigureHeight);
    return page;
}

int32_t EndOf(const SymbolTestPage& page, bool over, int32_t limit = 560) {
    const int32_t top = over ? kOverTop : kUnderTop;
    return OctaveLine_End(page.Page(), top, kFigureRight, top + kFigureHeight, limit, 20.0, kNoTop,
                          kNoBottom);
}

TextItem Text(const std::u16string& s, bool over) {
    TextItem t;
    for (size_t i = 0; i < s.size() && i < kTextItemUnits - 1; ++i) {
        t.text[i] = s[i];
    }
    t.left = kFigureLeft;
    t.right = kFigureRight;
    t.top = static_cast<int16_t>(over ? kOverTop : kUnderTop);
    t.bottom = static_cast<int16_t>(t.top + kFigureHeight);
    t.baseline = t.bottom;
    return t;
}

// The figure's octaves from a read text: what follows its dashes is the hook's, whatever the reading made
// of it; control codes lead a text the engine read.
TEST(OctaveLines, TheFigureTellsTheOctaves) {
    struct Case {
        std::u16string text;
        int32_t octaves;
    };
    const std::u16string code = u"\x0f";
    // clang-format off
    const std::vector<Case> cases = {
        {u"8", 1}, {code + u"8-", 1}, {u"B", 1}, {u"8va", 1}, {u"8vb", 1}, {u"8va bassa", 1},
        {code + u"8---4", 1}, {u"15", 2}, {code + u"15-", 2}, {u"15ma", 2}, {u"15mb", 2}, {u"l5", 2},
        {u"5", 2}, {u"15- - ]", 2}, {u"15;", 2}, {u"15!", 2}, {u"8]", 1}, {u"15ma|", 2}, {u";", 0}, {u"3;", 0},
        {u"3", 0}, {u"18", 0}, {u"88", 0}, {u"8x", 0}, {u"Bb", 0}, {u"ff", 0},
        {u"", 0}, {u"-", 0}, {u"-8", 0}, {u"8vaxyz", 0}};
    // clang-format on
    for (const Case& c : cases) {
        char16_t text[kTextItemUnits] = {};
        for (size_t i = 0; i < c.text.size(); ++i) {
            text[i] = c.text[i];
        }
        EXPECT_EQ(OctaveLine_Octaves(text), c.octaves) << std::string(c.text.begin(), c.text.end());
    }
    EXPECT_EQ(OctaveLine_Octaves(nullptr), 0);
}

// Where the line from the figure ends, as the picture draws it: the column of its hook, of its last dash
// where it runs on, or -1 where no octave line leaves the figure.
TEST(OctaveLines, TheLineEndsAtItsHook) {
    struct Case {
        const char* what;
        bool over;
        std::function<void(SymbolTestPage&)> draw;
        int32_t end;
    };
    const std::vector<Case> cases = {
        {"over the stave: dashes on the figure's upper rows, the hook down from them", true,
         [](SymbolTestPage& p) {
             Dashes(p, 45, 222, 341);
             p.Fill(340, 45, 341, 58);
         },
         340},
        {"under it: dashes on the lower rows, the hook up to them", false,
         [](SymbolTestPage& p) {
             Dashes(p, 224, 222, 401);
             p.Fill(400, 212, 401, 225);
         },
         400},
        {"under it, the hook down from the dashes and drawn dashed itself", false,
         [](SymbolTestPage& p) {
             Dashes(p, 205, 222, 401);
             p.Fill(400, 205, 401, 213);
             p.Fill(400, 217, 401, 225);
         },
         400},
        {"the line over one note: the stub of a dash, then the hook", true,
         [](SymbolTestPage& p) {
             p.Fill(220, 45, 226, 46);
             p.Fill(226, 45, 227, 58);
         },
         226},
        {"a line that goes on in the next system: dashes to the stave's end, no hook", true,
         [](SymbolTestPage& p) { Dashes(p, 45, 222, 556); }, 556},
        {"a stem crossing the dashes", true,
         [](SymbolTestPage& p) {
             Dashes(p, 45, 222, 341);
             p.Fill(340, 45, 341, 58);
             p.Fill(283, 30, 284, 90);
         },
         340},
        {"solid strokes from the figure, a stem breaking them: a slur's or a bracket's", true,
         [](SymbolTestPage& p) {
             p.Fill(222, 45, 280, 46);
             p.Fill(290, 45, 341, 46);
             p.Fill(340, 45, 341, 58);
         },
         -1},
        {"dashes that stop half way without a hook", true, [](SymbolTestPage& p) { Dashes(p, 45, 222, 341); },
         -1},
        {"dashes to a stroke with more ink on its right: a fingering's figure, a head", true,
         [](SymbolTestPage& p) {
             Dashes(p, 45, 222, 341);
             p.Fill(340, 45, 341, 58);
             p.Fill(344, 47, 352, 60);
         },
         -1},
        {"a figure alone", true, [](SymbolTestPage&) {}, -1},
        {"an upright stroke at once and no dash: a fingering by a stem", true,
         [](SymbolTestPage& p) { p.Fill(220, 40, 221, 70); }, -1},
    };
    for (const Case& c : cases) {
        SymbolTestPage page = PageWithFigure(c.over);
        c.draw(page);
        EXPECT_EQ(EndOf(page, c.over), c.end) << c.what;
    }
}

// A line over a single note, its hook so close to the figure that the read box takes in the hook, read as a
// stroke of punctuation: the line starts at the white between the figure and the stub of its dash.
TEST(OctaveLines, AHookReadWithTheFigureEndsTheLine) {
    SymbolTestPage page = PageWithFigure(true);
    page.Fill(220, 45, 226, 46);
    page.Fill(226, 45, 227, 58);
    for (const std::u16string& s :
         {std::u16string(u"15;"), std::u16string(u"15!"), std::u16string(u"15]"), std::u16string(u"8J")}) {
        TextItem text = Text(s, true);
        text.right = 228;
        const OctaveLine line = OctaveLine_FromText(page.Page(), page.staves.data(), 1, text);
        EXPECT_EQ(line.stave, 0) << std::string(s.begin(), s.end());
        EXPECT_EQ(line.variant, s[0] == u'8' ? 2 : 4) << std::string(s.begin(), s.end());
        EXPECT_EQ(line.right, 226) << std::string(s.begin(), s.end());
    }
    // The same box read as the figure alone: the line is looked for past the hook, and not found.
    TextItem figure = Text(u"15", true);
    figure.right = 228;
    EXPECT_EQ(OctaveLine_FromText(page.Page(), page.staves.data(), 1, figure).variant, 0);
}

// A figure between the staves of two systems (lines from y 100 and from y 260) belongs to the stave its
// hook points to: a hook rising from the dashes to the stave over them, one falling to the stave under
// them, unless the stave over them is less than half as far.
TEST(OctaveLines, AFigureBetweenTwoSystemsGoesWhereItsHookPoints) {
    struct Case {
        const char* what;
        int32_t top;  // the figure's rows: top to top + 30, the dashes 15 rows down
        bool rising;
        int32_t stave, variant;
    };
    const Case cases[] = {
        {"hook rising: under the upper stave", 200, true, 0, 1},
        {"hook falling: over the lower stave", 200, false, 1, 2},
        {"hook falling, the upper stave far nearer: under it", 188, false, 0, 1},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(kWidth, 400);
        page.AddStave(5);
        page.AddStave(5, 0, 260);
        page.staves[1].system = 1;
        page.staves[1].indexInSystem = 1;
        page.Fill(kFigureLeft, c.top, kFigureRight, c.top + kFigureHeight);
        const int32_t row = c.top + 15;
        Dashes(page, row, 222, 341);
        page.Fill(340, c.rising ? row - 13 : row, 341, c.rising ? row + 1 : row + 13);
        TextItem text = Text(u"8", true);
        text.top = static_cast<int16_t>(c.top);
        text.bottom = static_cast<int16_t>(c.top + kFigureHeight);
        const OctaveLine line = OctaveLine_FromText(page.Page(), page.staves.data(), 2, text);
        EXPECT_EQ(line.stave, c.stave) << c.what;
        EXPECT_EQ(line.variant, c.variant) << c.what;
        EXPECT_EQ(line.right, 340) << c.what;
    }
}

// Notes on the stave at columns 150, 250, 300 and 420, 15 wide; the treble clef at the stave's start.
struct MarkFixture {
    SymbolTestPage page = PageWithFigure(true);
    std::vector<SymbolRecord> symbols = std::vector<SymbolRecord>(kMaxSymbols);
    int32_t symbolCount = 0;
    std::vector<NoteRecord> notes;
    std::vector<TextItem> texts;

    MarkFixture(bool over, int32_t clefVariant = 0) {
        page = PageWithFigure(over);
        const int32_t row = over ? 45 : 224;
        Dashes(page, row, 222, 341);
        if (over) {
            page.Fill(340, 45, 341, 58);
        } else {
            page.Fill(340, 212, 341, 225);
        }
        SymbolRecord clef;
        clef.kind = 2;
        clef.value = clefVariant;
        clef.left = 30;
        clef.right = 60;
        clef.topCode = 0;
        clef.bottomCode = 15;
        symbols[symbolCount++] = clef;
        for (int32_t x : {150, 250, 300, 420}) {
            NoteRecord n;
            n.left = static_cast<int16_t>(x);
            n.right = static_cast<int16_t>(x + 15);
            n.top = 130;
            n.bottom = 145;
            n.position = 16;
            notes.push_back(n);
        }
        texts.push_back(Text(over ? u"8" : u"15", over));
    }
    void Mark() {
        OctaveLines_Mark(page.Page(), page.staves.data(), 1, 0, symbols.data(), &symbolCount, notes.data(),
                         static_cast<int32_t>(notes.size()), texts.data(),
                         static_cast<int32_t>(texts.size()));
    }
};

TEST(OctaveLines, TheLineBecomesClefsAroundItsNotes) {
    struct Case {
        bool over;
        int32_t variant;
    };
    for (const Case c : {Case{true, 2}, Case{false, 3}}) {
        MarkFixture f(c.over);
        f.Mark();
        ASSERT_EQ(f.symbolCount, 3) << c.over;
        // Before the second note, past the first; after the third, before the fourth.
        EXPECT_EQ(f.symbols[1].kind, 2);
        EXPECT_EQ(f.symbols[1].value, c.variant);
        EXPECT_EQ(f.symbols[1].left, 249);
        EXPECT_EQ(f.symbols[2].kind, 2);
        EXPECT_EQ(f.symbols[2].value, 0);
        EXPECT_EQ(f.symbols[2].left, 316);
        // The clef of a change sits a line lower: the writer still names it the usual treble clef.
        EXPECT_EQ(f.symbols[1].topCode, 2);
        EXPECT_EQ(f.texts[0].kind, kTextKindConsumed);
    }
}

TEST(OctaveLines, LinesLeftAlone) {
    // A clef that is an octave clef already.
    MarkFixture octaveClef(true, 1);
    octaveClef.Mark();
    EXPECT_EQ(octaveClef.symbolCount, 1);
    // No note under the line: its figure is the line's all the same.
    MarkFixture empty(true);
    empty.notes.erase(empty.notes.begin() + 1, empty.notes.begin() + 3);
    empty.Mark();
    EXPECT_EQ(empty.symbolCount, 1);
    EXPECT_EQ(empty.texts[0].kind, kTextKindConsumed);
    // No clef before the line's notes.
    MarkFixture noClef(true);
    noClef.symbols[0].left = 500;
    noClef.symbols[0].right = 530;
    noClef.Mark();
    EXPECT_EQ(noClef.symbolCount, 1);
    // A figure standing on the stave is no line's.
    MarkFixture onStave(true);
    onStave.texts[0].top = 110;
    onStave.texts[0].bottom = 140;
    onStave.Mark();
    EXPECT_EQ(onStave.symbolCount, 1);
    EXPECT_EQ(onStave.texts[0].kind, 0);
}

// A line over the second system's stave, read first while the first system is read: its figure is used up
// there, so that no word of the first system is made of it, and the second system takes the line.
TEST(OctaveLines, ALineOfTheNextSystemWaitsForIt) {
    SymbolTestPage page(kWidth, 400);
    page.AddStave(5);
    page.AddStave(5, 0, 260);
    page.staves[1].system = 1;
    page.staves[1].indexInSystem = 1;
    page.Fill(kFigureLeft, 200, kFigureRight, 230);
    Dashes(page, 205, 222, 341);
    page.Fill(340, 205, 341, 218);
    std::vector<TextItem> texts = {Text(u"8", true)};
    texts[0].top = 200;
    texts[0].bottom = 230;
    std::vector<SymbolRecord> symbols(kMaxSymbols);
    SymbolRecord clef;
    clef.kind = 2;
    clef.left = 30;
    clef.right = 60;
    clef.bottomCode = 15;
    std::vector<NoteRecord> notes(2);
    for (int32_t k = 0; k < 2; ++k) {
        notes[k].left = static_cast<int16_t>(250 + 50 * k);
        notes[k].right = static_cast<int16_t>(265 + 50 * k);
    }
    auto mark = [&](int32_t group, int32_t* count) {
        symbols[0] = clef;
        *count = 1;
        OctaveLines_Mark(page.Page(), page.staves.data(), 2, group, symbols.data(), count, notes.data(), 2,
                         texts.data(), 1);
    };
    int32_t count = 0;
    mark(0, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(texts[0].kind, kTextKindConsumed);
    mark(1, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(symbols[1].value, 2);
    EXPECT_EQ(symbols[2].value, 0);
    // Kept once only, and a page's first system starts afresh.
    mark(1, &count);
    EXPECT_EQ(count, 1);
    texts[0].kind = 0;
    mark(0, &count);
    texts[0].kind = 0;
    mark(0, &count);
    mark(1, &count);
    EXPECT_EQ(count, 3);
}

}  // namespace
