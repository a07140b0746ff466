// The octave figure of treble and bass clefs: an 8 drawn beside a clef on a hand-made page, and the same
// figure read as a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "stages/symbols/clef_octave_marks.h"
#include "stages/symbols/tests/symbol_test_page.h"

namespace {

// The stave of the test page: lines 20 pixels apart from y 100 (bottom line 180); the clef spans columns
// 300 to 345.
constexpr int32_t kClefLeft = 300;
constexpr int32_t kClefRight = 345;

// An 8 about 19 pixels high (a gap of 20 pixels) whose top is at y, centred on column x; `scale` makes it
// larger.
void Eight(SymbolTestPage& page, int32_t x, int32_t y, int32_t scale = 1) {
    page.Ring(x - 4 * scale, y, x + 4 * scale, y + 8 * scale);
    page.Ring(x - 5 * scale, y + 8 * scale, x + 5 * scale, y + 18 * scale);
}

// The same 8 with one loop open on one side, as the page's clean-up leaves a small clef's figure whose
// one-pixel strokes hung together only at their corners: the lower loop without its left stroke, or the
// upper one without its right stroke.
void OpenEight(SymbolTestPage& page, int32_t x, int32_t y, bool lowerOpen) {
    if (lowerOpen) {
        page.Ring(x - 4, y, x + 4, y + 8);
        page.Fill(x - 5, y + 8, x + 5, y + 9);
        page.Fill(x - 5, y + 17, x + 5, y + 18);
        page.Fill(x + 4, y + 8, x + 5, y + 18);
    } else {
        page.Fill(x - 4, y, x + 4, y + 1);
        page.Fill(x - 4, y, x - 3, y + 8);
        page.Ring(x - 5, y + 8, x + 5, y + 18);
    }
}

// The same 8 as a grey scan leaves it: the stroke at the foot of the lower loop, or at the top of the upper
// one, broken over `wide` pixels from column x - 1.
void BrokenEight(SymbolTestPage& page, int32_t x, int32_t y, bool lowerBroken, int32_t wide) {
    Eight(page, x, y);
    const int32_t row = lowerBroken ? y + 17 : y;
    for (int32_t bx = x - 1; bx < x - 1 + wide; ++bx) {
        page.Clear(bx, row);
        page.Clear(bx, row + 1);
    }
}

TEST(ClefOctaveMarks, AnEightBesideTheClefGivesItsSide) {
    struct Case {
        const char* what;
        bool treble;
        void (*draw)(SymbolTestPage&);
        int32_t variant;
    };
    const Case cases[] = {
        {"nothing", true, [](SymbolTestPage&) {}, 0},
        {"an 8 under a treble clef", true, [](SymbolTestPage& p) { Eight(p, 322, 205); }, kClefEightBelow},
        {"an 8 over a treble clef", true, [](SymbolTestPage& p) { Eight(p, 322, 55); }, kClefEightAbove},
        {"an 8 just under a bass clef", false, [](SymbolTestPage& p) { Eight(p, 322, 186); },
         kClefEightBelow},
        {"an 8 just over a bass clef", false, [](SymbolTestPage& p) { Eight(p, 322, 75); }, kClefEightAbove},
        {"an 8 on both sides", true,
         [](SymbolTestPage& p) {
             Eight(p, 322, 205);
             Eight(p, 322, 55);
         },
         0},
        {"one ring, as the hole of a note", true, [](SymbolTestPage& p) { p.Ring(314, 205, 330, 218); }, 0},
        {"an 8 right of the clef's columns", true, [](SymbolTestPage& p) { Eight(p, 365, 205); }, 0},
        {"an 8 over the clef's left end, as a bar number", true, [](SymbolTestPage& p) { Eight(p, 306, 55); },
         0},
        {"an 8 three gaps high", true, [](SymbolTestPage& p) { Eight(p, 322, 190, 3); }, 0},
        {"an 8 far under the bass clef", false, [](SymbolTestPage& p) { Eight(p, 322, 230); }, 0},
        {"an 8 inside the stave under a bass clef, its waist on the fourth line", false,
         [](SymbolTestPage& p) { Eight(p, 322, 152); }, kClefEightBelow},
        {"an 8 inside the stave under a treble clef", true, [](SymbolTestPage& p) { Eight(p, 322, 152); }, 0},
        {"an 8 under a treble clef, its lower loop open", true,
         [](SymbolTestPage& p) { OpenEight(p, 322, 205, true); }, kClefEightBelow},
        {"an 8 over a treble clef, its upper loop open", true,
         [](SymbolTestPage& p) { OpenEight(p, 322, 55, false); }, kClefEightAbove},
        {"an 8 under a treble clef, its lower loop broken at its foot", true,
         [](SymbolTestPage& p) { BrokenEight(p, 322, 205, true, 2); }, kClefEightBelow},
        {"an 8 over a treble clef, its upper loop broken at its top", true,
         [](SymbolTestPage& p) { BrokenEight(p, 322, 55, false, 3); }, kClefEightAbove},
        {"a ring over a cup open wider than a break", true,
         [](SymbolTestPage& p) { BrokenEight(p, 322, 205, true, 6); }, 0},
        {"a ring beside a wide open box", true,
         [](SymbolTestPage& p) {
             p.Ring(318, 205, 326, 213);
             p.Fill(302, 213, 342, 214);
             p.Fill(302, 222, 342, 223);
             p.Fill(341, 213, 342, 223);
         },
         0},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(600, 320);
        page.AddStave(5);
        c.draw(page);
        EXPECT_EQ(ClefOctave_Find(page.Page(), page.staves.data(), 1, 0, kClefLeft, kClefRight, c.treble),
                  c.variant)
            << c.what;
    }
}

// The same page with its stave lines erased, as the large-symbol stage sees it: the strokes of a bass
// clef's figure that lay on a line went with it, and the lines are drawn back for the search. An 8 whose
// waist lay on the fourth line is one tall hole; one whose foot stood on the bottom line or on the top
// line is open there.
TEST(ClefOctaveMarks, AFigureWhoseStrokesWentWithTheLines) {
    // The 8 from its top row to its foot at `foot`, the foot's stroke left out.
    const auto footless = [](SymbolTestPage& p, int32_t top, int32_t foot) {
        p.Ring(318, top, 326, top + 8);
        p.Fill(317, top + 8, 318, foot);
        p.Fill(326, top + 8, 327, foot);
    };
    struct Case {
        const char* what;
        std::function<void(SymbolTestPage&)> draw;
        int32_t variant;
    };
    const Case cases[] = {
        {"the waist on the fourth line", [](SymbolTestPage& p) { p.Ring(317, 151, 327, 170); },
         kClefEightBelow},
        {"a tall hole that the fourth line crosses near its top",
         [](SymbolTestPage& p) { p.Ring(317, 157, 327, 176); }, 0},
        {"a hole in the last space", [](SymbolTestPage& p) { p.Ring(317, 163, 327, 177); }, 0},
        {"the foot on the bottom line", [&](SymbolTestPage& p) { footless(p, 161, 179); }, kClefEightBelow},
        {"the foot on the top line", [&](SymbolTestPage& p) { footless(p, 81, 99); }, kClefEightAbove},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(600, 320);
        page.AddStave(5, 0, 100, false);
        c.draw(page);
        EXPECT_EQ(ClefOctave_Find(page.Page(), page.staves.data(), 1, 0, kClefLeft, kClefRight, false),
                  c.variant)
            << c.what;
    }
}

// A clef that nothing read, its figure found: a treble clef's figure lies beyond the clef's own ends, a
// bass clef's just beyond the stave.
TEST(ClefOctaveMarks, AnUnreadClefIsToldByItsFigure) {
    struct Case {
        const char* what;
        int32_t top;  // of the 8; none when 0
        uint16_t kind;
        int32_t variant;
    };
    const Case cases[] = {
        {"no figure", 0, 0, 0},
        {"an 8 far under the stave", 212, 2, kClefEightBelow},
        {"an 8 just under the stave", 186, 8, kClefEightBelow},
        {"an 8 far over the stave", 50, 2, kClefEightAbove},
        {"an 8 just over the stave", 75, 8, kClefEightAbove},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(600, 320);
        page.AddStave(5);
        if (c.top != 0) {
            Eight(page, 322, c.top);
        }
        const OctaveClef clef =
            ClefOctave_ForUnreadClef(page.Page(), page.staves.data(), 1, 0, kClefLeft, kClefRight);
        EXPECT_EQ(clef.kind, c.kind) << c.what;
        EXPECT_EQ(clef.variant, c.variant) << c.what;
    }
}

TEST(ClefOctaveMarks, TheClefsOfAStaveTakeTheirFigure) {
    SymbolTestPage page(900, 320);
    page.AddStave(5);
    Eight(page, 322, 205);
    Eight(page, 622, 75);
    std::vector<SymbolRecord> s(4);
    const int kinds[4] = {2, 8, 5, 2};
    const int lefts[4] = {kClefLeft, 600, 300, 700};
    for (int i = 0; i < 4; ++i) {
        s[i].kind = uint16_t(kinds[i]);
        s[i].left = int16_t(lefts[i]);
        s[i].right = int16_t(lefts[i] + 45);
    }
    s[3].value = kClefEightAbove;  // already read: kept
    BigSymbols_MarkOctaveClefs(page.Page(), page.staves.data(), 1, 0, s.data(), 0, 4);
    EXPECT_EQ(s[0].value, kClefEightBelow);  // treble
    EXPECT_EQ(s[1].value, kClefEightAbove);  // bass
    EXPECT_EQ(s[2].value, 0);                // an alto clef has no octave figure
    EXPECT_EQ(s[3].value, kClefEightAbove);
}

TextItem Text(const char16_t* words, int left, int top, int right, int bottom, uint8_t kind = 0) {
    TextItem t;
    for (int k = 0; words[k] != 0 && k + 1 < kTextItemUnits; ++k) {
        t.text[k] = words[k];
    }
    t.left = int16_t(left);
    t.top = int16_t(top);
    t.right = int16_t(right);
    t.bottom = int16_t(bottom);
    t.kind = kind;
    return t;
}

TEST(ClefOctaveMarks, AnEightReadAsATextGivesItsSide) {
    SymbolTestPage page(600, 320);
    page.AddStave(5);
    struct Case {
        const char* what;
        TextItem text;
        int32_t variant;
    };
    const Case cases[] = {
        {"8 under the clef", Text(u"8", 316, 205, 328, 226), kClefEightBelow},
        {"B over the clef", Text(u"B", 316, 55, 328, 76), kClefEightAbove},
        {"8 over the clef, reaching the top line", Text(u"8", 316, 79, 328, 101), kClefEightAbove},
        {"18 under the clef", Text(u"18", 310, 205, 328, 226), 0},
        {"8 beside the clef", Text(u"8", 350, 205, 362, 226), 0},
        {"8 used up by another pass", Text(u"8", 316, 205, 328, 226, 255), 0},
        {"8 as tall as three gaps", Text(u"8", 316, 190, 328, 250), 0},
    };
    for (const Case& c : cases) {
        const TextItem texts[2] = {Text(u"Flute", 100, 205, 200, 226), c.text};
        int32_t taken = -2;
        EXPECT_EQ(
            ClefOctave_FromTexts(page.staves.data(), 1, 0, kClefLeft, kClefRight, true, texts, 2, &taken),
            c.variant)
            << c.what;
        EXPECT_EQ(taken, c.variant != 0 ? 1 : -1) << c.what;
    }
}

// Below 300 dots per inch a read 8's box reaches well above its letter, up to the stave's bottom line
// here: with the picture the height tested is the ink's, without the lines crossing the box.
TEST(ClefOctaveMarks, AnEightsTextIsAsTallAsItsInk) {
    struct Case {
        const char* what;
        int32_t inkScale;  // 0: no ink in the box
        int32_t boxBottom;
        bool withPicture;
        int32_t variant;
    };
    const Case cases[] = {
        {"a figure's ink in a tall box", 1, 211, true, kClefEightBelow},
        {"the same box without the picture", 1, 211, false, 0},
        {"ink twice a figure's height", 2, 229, true, 0},
        {"a box with no ink, taken as it stands", 0, 211, true, 0},
        {"a box three gaps tall, taken as it stands", 1, 240, true, 0},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(600, 320);
        page.AddStave(5);
        if (c.inkScale > 0) {
            Eight(page, 322, 192, c.inkScale);
        }
        const TextItem texts[1] = {Text(u"8", 308, 180, 336, c.boxBottom)};
        int32_t taken = -2;
        const BitPage picture = page.Page();
        EXPECT_EQ(ClefOctave_FromTexts(page.staves.data(), 1, 0, kClefLeft, kClefRight, true, texts, 1,
                                       &taken, c.withPicture ? &picture : nullptr),
                  c.variant)
            << c.what;
    }
}

TEST(ClefOctaveMarks, AClefWithoutAFigureOnThePageTakesItsText) {
    SymbolTestPage page(600, 320);
    page.AddStave(5);
    page.staves[0].indexInSystem = 1;  // the group's first stave
    std::vector<SymbolRecord> s(2);
    s[0].kind = 2;
    s[0].left = int16_t(kClefLeft);
    s[0].right = int16_t(kClefRight);
    s[1] = s[0];
    s[1].kind = 8;
    s[1].value = kClefEightBelow;
    TextItem texts[1] = {Text(u"8", 316, 55, 328, 76)};
    ClefOctave_MarkFromTexts(page.staves.data(), 1, 0, s.data(), 2, texts, 1);
    EXPECT_EQ(s[0].value, kClefEightAbove);
    EXPECT_EQ(s[1].value, kClefEightBelow);
    EXPECT_EQ(texts[0].kind, 255);  // the figure is not a word of the page
}

// A page of one stave, the first of its group.
SymbolTestPage GroupPage() {
    SymbolTestPage page(600, 320);
    page.AddStave(5);
    page.staves[0].indexInSystem = 1;
    return page;
}

// A treble clef over the clef's columns to which the picture gave a figure 8 below.
SymbolRecord TrebleClefEightBelow() {
    SymbolRecord r;
    r.kind = 2;
    r.left = int16_t(kClefLeft);
    r.right = int16_t(kClefRight);
    r.value = kClefEightBelow;
    return r;
}

// A figure that the picture gave may have been read as a word as well: the word on the figure's side is used
// up with it, one on the other side is left to the page and does not change the clef.
TEST(ClefOctaveMarks, AFigureThePictureGaveUsesUpItsWord) {
    struct Case {
        const char* what;
        TextItem text;
        uint8_t kind;  // of the text afterwards
    };
    const Case cases[] = {
        {"an 8 read under the clef", Text(u"8", 316, 205, 328, 226), 255},
        {"an 8 read over the clef", Text(u"8", 316, 55, 328, 76), 0},
    };
    for (const Case& c : cases) {
        SymbolTestPage page = GroupPage();
        std::vector<SymbolRecord> s = {TrebleClefEightBelow()};
        TextItem texts[1] = {c.text};
        ClefOctave_MarkFromTexts(page.staves.data(), 1, 0, s.data(), 1, texts, 1);
        EXPECT_EQ(s[0].value, kClefEightBelow) << c.what;
        EXPECT_EQ(texts[0].kind, c.kind) << c.what;
    }
}

// A long word sung to a stave's first note may reach back under its clef, and the picture take the loops of
// its letters for the figure: a word of several letters across the clef's middle on the figure's side,
// read as a text or as a line of them, takes the figure away, also when it begins a little past the middle
// because the letter taken for the figure is missing from it. A word holding an 8, one beside the clef or
// on its other side, a single letter and the clef that an octave line made keep it.
TEST(ClefOctaveMarks, AWordUnderTheClefTakesAwayItsFigure) {
    struct Case {
        const char* what;
        TextItem text;
        bool asLine;
        uint8_t originFlag;
        int32_t variant;
    };
    const Case cases[] = {
        {"a word under the clef", Text(u"Neapolitan", 290, 190, 480, 222), false, 0, 0},
        {"a line of words under the clef", Text(u"Neapolitan Ital", 290, 190, 560, 222), true, 0, 0},
        {"a word whose first letter was the figure", Text(u"eapolitan", 326, 190, 480, 222), false, 0, 0},
        {"a word ending just past the middle", Text(u"Neapolitan", 130, 190, 318, 222), false, 0, 0},
        {"a word holding an 8", Text(u"8va", 290, 190, 480, 222), false, 0, kClefEightBelow},
        {"a word beside the clef", Text(u"Neapolitan", 330, 190, 480, 222), false, 0, kClefEightBelow},
        {"a word over the stave", Text(u"Neapolitan", 290, 60, 480, 92), false, 0, kClefEightBelow},
        {"a single letter", Text(u"e", 316, 200, 328, 222), false, 0, kClefEightBelow},
        {"an octave line's clef", Text(u"Neapolitan", 290, 190, 480, 222), false, 1, kClefEightBelow},
    };
    for (const Case& c : cases) {
        SymbolTestPage page = GroupPage();
        std::vector<SymbolRecord> s = {TrebleClefEightBelow()};
        s[0].originFlag = c.originFlag;
        TextItem texts[1] = {c.text};
        TextLine lines[1];
        std::copy(std::begin(c.text.text), std::end(c.text.text), lines[0].text);
        lines[0].left = c.text.left;
        lines[0].top = c.text.top;
        lines[0].right = c.text.right;
        lines[0].bottom = c.text.bottom;
        ClefOctave_MarkFromTexts(page.staves.data(), 1, 0, s.data(), 1, texts, c.asLine ? 0 : 1, nullptr,
                                 lines, c.asLine ? 1 : 0);
        EXPECT_EQ(s[0].value, c.variant) << c.what;
    }
}

}  // namespace
