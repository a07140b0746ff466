// The appendage stage on drawn notes: a five-line stave of gap 20 (lines at 60 to 140, x 40 to 660) that
// the engine's description holds, heads given as records, dots and accidentals drawn on the page, and
// the accidental templates of the test made from the same drawings by the program's own template maker.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "recognition/templates/bitmap_transforms.h"
#include "recognition/templates/template_files.h"
#include "stages/appendages/appendage_passes.h"
#include "stages/appendages/appendages.h"
#include "stages/symbol_arrays.h"
#include "stages/tests/engine_test_page.h"
#include "stages/tests/recording_display_port.h"

namespace {

class AppendagesTest : public EngineTestPage {
protected:
    void SetUp() override {
        saved_ = *TemplateStore_Block(8, 8);
        *TemplateStore_Block(8, 8) = TemplateBlock{};
        records_.clear();
        noteCount_ = 0;
        symbolCount_ = 0;
        MakePage({0});
        for (StaveRecord& s : staves_) {
            s.valueB = 2;
            s.linkA = s.linkB = -1;
        }
        Mscript_NewBar(0, 0);
        CloseBar(0, 0, 640, 643);
        width_ = 700;
        height_ = 260;
        rowBytes_ = 4 * ((width_ + 31) / 32);
        bits_.assign(size_t(rowBytes_ * height_), 0);
        for (int k = 0; k < 5; ++k) {
            Fill(40, 60 + 20 * k, 660, 61 + 20 * k);
        }
    }
    void TearDown() override {
        *TemplateStore_Block(8, 8) = saved_;
        RecogScale.HandwrittenPage = false;
        EngineTestPage::TearDown();
    }
    void Fill(int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
            for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
                bits_[size_t(y * rowBytes_ + x / 8)] |= uint8_t(1 << (x % 8));
            }
        }
    }
    // A head at x on staff position p (16 the middle line at y 100), drawn as a filled box.
    NoteRecord& Head(int x, int position, int value = 5) {
        NoteRecord& n = notes_[noteCount_++];
        n = NoteRecord{};
        const int y = 100 - (position - 16) * 10;
        n.left = static_cast<int16_t>(x);
        n.right = static_cast<int16_t>(x + 24);
        n.top = static_cast<int16_t>(y - 10);
        n.bottom = static_cast<int16_t>(y + 10);
        n.position = static_cast<int16_t>(position);
        n.value = value;
        n.confidence = 90;
        n.space = 20;
        Fill(x, y - 8, x + 23, y + 8);
        return n;
    }
    void Dot(int x, int y) { Fill(x, y - 3, x + 5, y + 2); }
    // A mark of the code on the note, with the box given.
    static void AddMark(NoteRecord& n, int16_t code, int left, int right, int top, int bottom) {
        NoteMark& m = n.marks[n.markCount++];
        m = NoteMark{};
        m.code = code;
        m.left = static_cast<int16_t>(left), m.right = static_cast<int16_t>(right);
        m.top = static_cast<int16_t>(top), m.bottom = static_cast<int16_t>(bottom);
    }
    BitPage Page() const { return BitPage{bits_.data(), rowBytes_ / 4 - 1, width_, height_}; }
    bool Run() {
        return RecogniseAppenditures(Page(), staves_.data(), StaveCount(), notes_, &noteCount_, symbols_,
                                     &symbolCount_, 0);
    }
    // The dot finder over columns 225..242 and rows y0..y1 (dots up to 15 wide and 17 tall): the box of
    // the dot it finds, or none.
    struct DotBox {
        int32_t left = 0, right = 0, top = 0, bottom = 0;
    };
    std::optional<DotBox> FindDotIn(int y0, int y1) {
        SetStaffScale(staves_.data(), 0);
        DotBox b;
        if (!DotFinder(Page(), 225, y0, 242, y1, 15, 17, &b.left, &b.right, &b.top, &b.bottom)) {
            return std::nullopt;
        }
        return b;
    }
    // Six groups the note search passes over, then the accidental of that class from a drawing's window.
    void AddTemplate(uint8_t cls, int x, int y, int w, int h) {
        if (records_.empty()) {
            records_.assign(6 * 8 * 40, 0);
            for (int g = 0; g < 6; ++g) {
                records_[size_t(g * 320)] = 16;
            }
        }
        std::vector<uint8_t> crop(size_t(4 * h), 0);
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const int sx = x + c, sy = y + r;
                if ((bits_[size_t(sy * rowBytes_ + sx / 8)] >> (sx % 8)) & 1) {
                    crop[size_t(r * 4 + c / 8)] |= uint8_t(1 << (c % 8));
                }
            }
        }
        const size_t at = records_.size();
        records_.resize(at + 320, 0);
        records_[at] = cls;
        records_[at + 1] = 15;
        TemplateRecord_MakeVariants(crop.data(), w, h, 0, 8, 8, 8, 8, 2, 2, records_.data() + at);
        *TemplateStore_Block(8, 8) = TemplateBlock{records_.data(), uint16_t(records_.size() / 40)};
    }
    // A sharp centred on row y from column x: two stems, the right one higher, and two thick bars.
    void Sharp(int x, int y) {
        Fill(x, y - 24, x + 2, y + 28);
        Fill(x + 10, y - 28, x + 12, y + 24);
        Fill(x - 1, y - 9, x + 13, y - 6);
        Fill(x - 1, y + 6, x + 13, y + 9);
    }

    // A flat whose bowl fills the window at row y - 10: the stem reaches a gap above it.
    void Flat(int x, int y) {
        Fill(x, y - 30, x + 2, y + 9);
        Fill(x + 2, y - 4, x + 11, y - 1);
        Fill(x + 9, y - 4, x + 11, y + 6);
        Fill(x + 2, y + 6, x + 9, y + 9);
    }
    // A natural: the left stem reaches up, the right one down, two bars between.
    void Natural(int x, int y) {
        Fill(x, y - 30, x + 2, y + 9);
        Fill(x + 10, y - 9, x + 12, y + 30);
        Fill(x, y - 8, x + 12, y - 5);
        Fill(x, y + 5, x + 12, y + 8);
    }
    void Draw(int16_t cls, int x, int y) {
        if (cls == kMarkNatural) {
            Natural(x, y);
        } else if (cls == kMarkSharp) {
            Sharp(x, y);
        } else if (cls == kMarkFlat) {
            Flat(x, y);
        }
    }
    void Clear(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                bits_[size_t(y * rowBytes_ + x / 8)] &= uint8_t(~(1 << (x % 8)));
            }
        }
    }

    TemplateBlock saved_;
    std::vector<uint8_t> records_;
    int width_ = 0, height_ = 0, rowBytes_ = 0;
    std::vector<uint8_t> bits_;
    NoteRecord notes_[kNotesAllocated];
    int32_t noteCount_ = 0;
    SymbolRecord symbols_[kSymbolsAllocated];
    int32_t symbolCount_ = 0;
};

// A note on the middle line looks for its dots in the space above: one dot gives one, and further dots
// give the count the note had before the stage, however close the second dot stands. A breve, which only
// the notehead stage reads, counts its dots as they come.
TEST_F(AppendagesTest, DotsCountedInTheBand) {
    struct Case {
        int dotsBefore;
        std::vector<int> dots;
        int dots_, mark;  // mark 0: none
        int value = 5;
    };
    const Case cases[] = {
        {0, {230}, 1, 32},
        {2, {230, 246}, 2, 33},
        {1, {230, 246}, 1, 32},
        {0, {230, 246}, 0, 0},  // back to none: no dots mark stays behind
        {0, {}, 0, 0},
        {2, {230, 238}, 2, 33},     // a second dot set close by, as some engravers do
        {0, {230, 246}, 2, 33, 8},  // a breve counts its second dot
        {0, {230}, 1, 32, 8},
    };
    for (const Case& c : cases) {
        NoteRecord& n = Head(200, 16, c.value);
        n.dots = static_cast<int16_t>(c.dotsBefore);
        for (int x : c.dots) {
            Dot(x, 90);
        }
        ASSERT_TRUE(Run());
        ASSERT_EQ(noteCount_, 1);
        EXPECT_EQ(notes_[0].dots, c.dots_) << "had " << c.dotsBefore << ", " << c.dots.size() << " dots";
        if (c.mark == 0) {
            EXPECT_EQ(notes_[0].markCount, 0) << "had " << c.dotsBefore << ", " << c.dots.size() << " dots";
        } else {
            ASSERT_EQ(notes_[0].markCount, 1);
            EXPECT_EQ(notes_[0].marks[0].code, c.mark);
            EXPECT_EQ(notes_[0].marks[0].doubt, -5);
            EXPECT_LE(notes_[0].marks[0].left, c.dots.back());
            EXPECT_GE(notes_[0].marks[0].right, c.dots.back() + 5);
        }
        TearDown();
        SetUp();
    }
}

// Notes far off the stave keep their dots: one on the seventh ledger line under the stave, or in the space
// over that line, has its dot in that space, as a note on the fifth ledger line over the stave has its dot
// in the space over it.
TEST_F(AppendagesTest, ANoteFarUnderTheStaveFindsItsDot) {
    for (const int position : {-2, -1}) {
        height_ = 340;
        bits_.assign(size_t(rowBytes_ * height_), 0);
        for (int k = 0; k < 5; ++k) {
            Fill(40, 60 + 20 * k, 660, 61 + 20 * k);
        }
        Head(200, position);
        Dot(232, 270);
        ASSERT_TRUE(Run());
        ASSERT_EQ(noteCount_, 1);
        EXPECT_EQ(notes_[0].dots, 1) << "position " << position;
        TearDown();
        SetUp();
    }
}

// Two voices sharing a column: a half on the middle line beside a crotchet in the space under it. A dot in
// that space right of both is the crotchet's when the crotchet stands right of the half; the half is dotted
// only by a dot of its own in the space above. A dot under a line note with no head in that space (a lower
// voice's), or with the head in that space set left of the line note's, is still the line note's.
TEST_F(AppendagesTest, ADotInTheSpaceOfTheHeadBesideALineNoteIsThatHeads) {
    struct Case {
        const char* what;
        bool headBelow, dotAbove;
        int lowerHeadX, lineDots, spaceDots;
    } const cases[] = {
        {"a dot in the lower head's space", true, false, 224, 0, 1},
        {"a dot in each space", true, true, 224, 1, 1},
        {"no head in the space under the line note", false, false, 0, 1, -1},
        {"the lower head left of the line note's", true, false, 176, 1, -1},
    };
    for (const Case& c : cases) {
        Head(200, 16, 6);
        if (c.headBelow) {
            Head(c.lowerHeadX, 15);
        }
        Dot(256, 110);
        if (c.dotAbove) {
            Dot(256, 90);
        }
        ASSERT_TRUE(Run());
        EXPECT_EQ(notes_[0].dots, c.lineDots) << c.what;
        if (c.spaceDots >= 0) {
            EXPECT_EQ(notes_[1].dots, c.spaceDots) << c.what;
        }
        TearDown();
        SetUp();
    }
}

// Two voices on one note whose heads differ: a crotchet on the middle line with the other voice's minim set
// just right of it on that line. A dot after both is the minim's, and the crotchet is read undotted; with
// the minim set left of the crotchet, the dot after the crotchet is the crotchet's.
TEST_F(AppendagesTest, ADotAfterTwoHeadsOnOneNoteIsTheRightOnes) {
    struct Case {
        const char* what;
        int otherX, noteDots, otherDots;
    } const cases[] = {
        {"the minim right of the crotchet", 224, 0, 1},
        {"the minim left of the crotchet", 176, 1, 0},
    };
    for (const Case& c : cases) {
        Head(200, 16);
        Head(c.otherX, 16, 6);
        Dot(256, 110);
        ASSERT_TRUE(Run());
        EXPECT_EQ(notes_[0].dots, c.noteDots) << c.what;
        EXPECT_EQ(notes_[1].dots, c.otherDots) << c.what;
        TearDown();
        SetUp();
    }
}

// Two voices on one head on the middle line, the upper stemmed up and the lower down, of different values,
// with one dot after the head that both notes find. The voices of a bar of three crotchets must last alike:
// the note whose voice is full without the dot loses it (the lower voice's dotted minim under the upper's
// quaver, quaver, dotted crotchet and quaver; the upper voice's dotted quaver over a minim and a crotchet).
// When both need it, neither count fits, or a rest of no known voice stands in the bar, both keep it; the
// notes past a bar line are the next bar's.
TEST_F(AppendagesTest, ADotAfterAHeadOfTwoVoicesIsTheOneWhoseVoiceNeedsIt) {
    struct Other {
        int x, position, value;
        bool down, dotted;
    };
    struct Case {
        const char* what;
        int upValue, downValue;
        std::vector<Other> others;
        int barLineX;  // 0: none
        bool rest;
        int upDots, downDots;
    };
    const std::vector<Other> fault = {
        {200, 18, 4, false, false}, {300, 18, 5, false, true}, {420, 18, 4, false, false}};
    const Case cases[] = {
        {"the lower voice's dotted minim", 4, 6, fault, 0, false, 0, 1},
        {"the next bar's notes are not counted",
         4,
         6,
         {{200, 18, 4, false, false},
          {300, 18, 5, false, true},
          {420, 18, 4, false, false},
          {560, 14, 5, true, false}},
         520,
         false,
         0,
         1},
        {"the upper voice's dotted quaver",
         4,
         6,
         {{200, 18, 3, false, false},
          {300, 18, 5, false, false},
          {420, 18, 5, false, false},
          {420, 13, 5, true, false}},
         0,
         false,
         1,
         0},
        {"both dotted", 5, 6, {{200, 18, 4, false, false}, {300, 18, 5, false, false}}, 0, false, 1, 1},
        {"neither count fits", 4, 6, {{300, 18, 5, false, false}}, 0, false, 1, 1},
        {"a rest in the bar", 4, 6, fault, 0, true, 1, 1},
    };
    for (const Case& c : cases) {
        Head(100, 16, c.upValue);
        Head(100, 16, c.downValue).stemDown = 1;
        Dot(130, 90);
        for (const Other& o : c.others) {
            Head(o.x, o.position, o.value).stemDown = o.down ? 1 : 0;
            if (o.dotted) {
                Dot(o.x + 30, 100 - (o.position - 16) * 10 - (o.position % 2 == 0 ? 10 : 0));
            }
        }
        if (c.barLineX != 0) {
            SymbolRecord& bar = symbols_[symbolCount_++];
            bar = SymbolRecord{};
            bar.kind = kSymbolBarSingle;
            bar.left = static_cast<int16_t>(c.barLineX), bar.right = static_cast<int16_t>(c.barLineX + 3);
            bar.topCode = 4, bar.bottomCode = 12;
            bar.doubt = -5;
        }
        if (c.rest) {
            SymbolRecord& r = symbols_[symbolCount_++];
            r = SymbolRecord{};
            r.kind = kSymbolRestBase + 5;
            r.left = 580, r.right = 594;
            r.topCode = 6, r.bottomCode = 10;
            r.doubt = -5;
        }
        ASSERT_TRUE(Run());
        EXPECT_EQ(notes_[0].dots, c.upDots) << c.what;
        EXPECT_EQ(notes_[1].dots, c.downDots) << c.what;
        EXPECT_EQ(notes_[0].markCount, c.upDots) << c.what;
        EXPECT_EQ(notes_[1].markCount, c.downDots) << c.what;
        for (size_t k = 0; k < c.others.size(); ++k) {
            EXPECT_EQ(notes_[2 + k].dots, c.others[k].dotted ? 1 : 0) << c.what << ", note " << 2 + k;
        }
        TearDown();
        SetUp();
    }
}

// The upper voice's head on the middle line stemmed up, the lower voice's in the space under it set to its
// right and stemmed down: the upper note's dot, past both heads in the space over the middle line, stands
// over the lower head as a staccato would, and the engine's description may hold it as the lower chord's
// staccato. With no note's mark left on it, it is the upper note's dot; a staccato still marked on the lower
// head, or the lower head stemmed up as the upper one is, keeps it a staccato.
TEST_F(AppendagesTest, TheEnginesStaccatoOverTheLowerVoiceIsTheUpperNotesDot) {
    struct Case {
        const char* what;
        bool engineStaccato, lowerDown, marked;
        int dots;
    } const cases[] = {
        {"the engine's staccato over the lower head", true, true, false, 1},
        {"a dot the engine holds nothing on", false, true, false, 1},
        {"the staccato still marked on the lower head", true, true, true, 0},
        {"the lower head stemmed up", true, false, false, 0},
    };
    for (const Case& c : cases) {
        NoteRecord& upper = Head(200, 16);
        upper.stemDown = 0;
        NoteRecord& lower = Head(224, 15);
        lower.stemDown = c.lowerDown ? 1 : 0;
        Dot(236, 90);
        if (c.marked) {
            AddMark(lower, 149, 236, 241, 87, 92);
        }
        if (c.engineStaccato) {
            ScoreChord chord = RestChord(NoteShape::Solid, Object(224, 102, 247, 118, kRestType));
            chord.staccato = 1;
            chord.articulations[0] = Object(236, 87, 241, 92, kArticulationType);
            Mscript_AddChords(0, 0, &chord, 1);
            CloseBar(0, 0, 650, 653);
        }
        ASSERT_TRUE(Run());
        EXPECT_EQ(notes_[0].dots, c.dots) << c.what;
        TearDown();
        SetUp();
    }
}

// A dot stands in its note's bar: ink a dot's size beyond the bar line after the note (the head of a grace
// note opening the next bar) is none of its dots, while a dot before the bar line, or one beyond a bar line
// of another stave, still is.
// A dot stands clear of the heads after its note. Ink after a crotchet in a space that stands over the
// columns of the next head, three steps lower and within a gap of it (the end of a slur coming down onto
// that head), is no dot of the crotchet; beside that head, or over a head far below, it is.
TEST_F(AppendagesTest, InkOverTheNextHeadIsNoDot) {
    struct Case {
        const char* what;
        int laterX, laterPosition;  // no later head when laterX is 0
        int dots;
    } const cases[] = {
        {"over the next head", 236, 14, 0},
        {"no head after the note", 0, 0, 1},
        {"beside the next head", 250, 14, 1},
        {"over a head far below", 236, 9, 1},
    };
    for (const Case& c : cases) {
        Head(200, 17);
        if (c.laterX > 0) {
            Head(c.laterX, c.laterPosition);
        }
        Dot(240, 92);
        ASSERT_TRUE(Run());
        EXPECT_EQ(notes_[0].dots, c.dots) << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(AppendagesTest, NoDotIsTakenBeyondTheBarLine) {
    struct Case {
        const char* what;
        int barLeft;
        int16_t barStave;
        int dots;
    } const cases[] = {
        {"the bar line before the dot", 236, 0, 0},
        {"the bar line after the dot", 258, 0, 1},
        {"the bar line of another stave", 236, 1, 1},
    };
    for (const Case& c : cases) {
        Head(200, 16);
        Fill(c.barLeft, 60, c.barLeft + 2, 140);
        Dot(242, 90);
        SymbolRecord& bar = symbols_[symbolCount_++];
        bar = SymbolRecord{};
        bar.kind = kSymbolBarSingle;
        bar.left = static_cast<int16_t>(c.barLeft);
        bar.right = static_cast<int16_t>(c.barLeft + 2);
        bar.staveInGroup = c.barStave;
        bar.doubt = -99;
        ASSERT_TRUE(Run());
        EXPECT_EQ(notes_[0].dots, c.dots) << c.what;
        TearDown();
        SetUp();
    }
}

// The dot window of a note ends where the sign the engine gave the next chord's head without its ink may
// begin. When that leaves the window only a little longer than a gap, every window a gap wide still took in
// the note's stem at the head's right, and the dot standing clear after the stem was never looked at. The
// last windows end at the limit, narrower, down to half a gap, and the dot is found; with no dot there, none
// is. With the next head two columns nearer (as a grey scan may set it), a window clear of the stem is
// narrower than three quarters of a gap, the widest dot, and only half a gap's window finds the dot.
TEST_F(AppendagesTest, ADotCloseBeforeTheNextChordsSignIsLookedAtClearOfTheStem) {
    for (const int nextLeft : {269, 267}) {
        for (const bool dot : {true, false}) {
            NoteRecord& n = Head(200, 17, 4);
            n.stemRight = 1;
            Fill(221, 30, 223, 95);
            if (dot) {
                Dot(232, 90);
            }
            NoteRecord& next = Head(nextLeft, 15, 4);
            AddMark(next, kMarkNatural, next.left, next.right, next.top, next.bottom);
            ASSERT_TRUE(Run());
            EXPECT_EQ(notes_[0].dots, dot ? 1 : 0)
                << (dot ? "a dot" : "no dot") << ", the next head at " << nextLeft;
            TearDown();
            SetUp();
        }
    }
}

// A head set just right of a note's stem, a step over it, is a second of the note's chord when its stem runs
// the same way, and the dot after it may be the note's; when its stem runs the other way and it stands clear
// of the note's head, it is the next chord's, a dotted crotchet after a semiquaver, and the dot after it is
// its own alone.
TEST_F(AppendagesTest, TheDotAfterTheNextChordsHeadIsNoDotOfTheNote) {
    for (const bool down : {true, false}) {
        NoteRecord& n = Head(200, 16, 3);
        n.stemRight = 1;
        NoteRecord& next = Head(234, 17, down ? 5 : 3);
        next.stemDown = down ? 1 : 0;
        Dot(264, 90);
        ASSERT_TRUE(Run());
        EXPECT_EQ(notes_[0].dots, down ? 0 : 1) << (down ? "the next chord's head" : "a second of the chord");
        TearDown();
        SetUp();
    }
}

// Some music fonts set an end repeat's dots most of a space before its lines, beyond the left end of the
// repeat's record: the upper one, in the space of a note before the repeat, was taken for that note's dot,
// and a dot of the note's own with it counted as none. The window ends at the repeat's dots. A lone dot
// there, with none in the space under it, and a pair before a single bar line are still the note's. The
// repeat's dots end the window even when its lines stand past the window's first end, three gaps on.
TEST_F(AppendagesTest, TheDotsOfAnEndRepeatAreNoDotsOfTheNoteBefore) {
    struct Case {
        const char* what;
        uint16_t kind;
        bool lowerDot, ownDot;
        int dots;
        int at = 0;  // how far right of the first place the repeat stands
    } const cases[] = {
        {"the repeat's two dots", kSymbolBarEndRepeat, true, false, 0},
        {"the note's own dot and the repeat's", kSymbolBarEndRepeat, true, true, 1},
        {"a lone dot before the repeat", kSymbolBarEndRepeat, false, false, 1},
        {"two dots before a single bar line", kSymbolBarSingle, true, false, 1},
        {"the repeat's two dots, its lines past the window", kSymbolBarEndRepeat, true, false, 0, 26},
    };
    for (const Case& c : cases) {
        Head(200, 17);
        if (c.ownDot) {
            Dot(230, 90);
        }
        Dot(246 + c.at, 90);
        if (c.lowerDot) {
            Dot(246 + c.at, 110);
        }
        Fill(262 + c.at, 60, 264 + c.at, 140);
        Fill(268 + c.at, 60, 274 + c.at, 140);
        SymbolRecord& bar = symbols_[symbolCount_++];
        bar = SymbolRecord{};
        bar.kind = c.kind;
        bar.left = static_cast<int16_t>(262 + c.at);
        bar.right = static_cast<int16_t>(275 + c.at);
        bar.doubt = -99;
        ASSERT_TRUE(Run());
        EXPECT_EQ(notes_[0].dots, c.dots) << c.what;
        TearDown();
        SetUp();
    }
}

// A dot stands before the rest that follows its note: the dot of a dotted rest after the note is the rest's,
// not the note's. A rest after the dot, or one of another voice under the stave, clear of the dot's space,
// leaves the dot to the note.
TEST_F(AppendagesTest, TheDotAfterARestIsNoDotOfTheNoteBefore) {
    struct Case {
        const char* what;
        int restLeft;  // no rest when 0
        int16_t topCode, bottomCode;
        int dotX;
        int dots;
    } const cases[] = {
        {"the rest between the note and the dot", 236, 4, 12, 256, 0},
        {"no rest", 0, 0, 0, 256, 1},
        {"the rest after the dot", 256, 4, 12, 236, 1},
        {"a rest under the stave", 236, 16, 20, 256, 1},
    };
    for (const Case& c : cases) {
        Head(200, 16);
        Dot(c.dotX, 90);
        if (c.restLeft > 0) {
            SymbolRecord& r = symbols_[symbolCount_++];
            r = SymbolRecord{};
            r.kind = kSymbolRestBase + 5;
            r.left = static_cast<int16_t>(c.restLeft);
            r.right = static_cast<int16_t>(c.restLeft + 14);
            r.topCode = c.topCode;
            r.bottomCode = c.bottomCode;
            r.doubt = -5;
            r.contextScore = 100;
        }
        ASSERT_TRUE(Run());
        EXPECT_EQ(notes_[0].dots, c.dots) << c.what;
        TearDown();
        SetUp();
    }
}

// The dots mark spans the dots' own ink, not the windows searched for them: a slur or tie leaving the head
// just under a dot crosses those windows' rows, and would be taken for ending on the dot.
TEST_F(AppendagesTest, TheDotsMarkSpansTheDotsInk) {
    for (const std::vector<int>& dots : {std::vector<int>{230}, std::vector<int>{230, 246}}) {
        NoteRecord& n = Head(200, 16);
        n.dots = static_cast<int16_t>(dots.size());
        for (int x : dots) {
            Dot(x, 90);
        }
        ASSERT_TRUE(Run());
        ASSERT_EQ(notes_[0].markCount, 1);
        const NoteMark& m = notes_[0].marks[0];
        EXPECT_EQ(m.code, kMarkDots + int(dots.size()));
        EXPECT_EQ(m.left, dots.front());
        EXPECT_EQ(m.right, dots.back() + 5);
        EXPECT_EQ(m.top, 87);
        EXPECT_EQ(m.bottom, 92);
        TearDown();
        SetUp();
    }
}

// A line that leaves the head's right side, rising through the space above (a glissando or a slide), is no
// dot, though its first columns lie where a dot stands.
TEST_F(AppendagesTest, ALineLeavingTheHeadIsNoDot) {
    struct Case {
        const char* what;
        int slopeTenths;  // rows risen per ten columns
    };
    for (const Case& c : {Case{"rising gently", 3}, Case{"rising steeply", 6}}) {
        Head(200, 16);
        for (int x = 232; x <= 400; ++x) {
            const int y = 94 - (x - 232) * c.slopeTenths / 10;
            Fill(x, y - 1, x, y + 1);
        }
        ASSERT_TRUE(Run());
        ASSERT_EQ(noteCount_, 1);
        EXPECT_EQ(notes_[0].dots, 0) << c.what;
        TearDown();
        SetUp();
    }
}

// A short rest that the stave's templates found gets the dot standing right of its top hook; the engine's
// rests keep the dots the engine counted, and a rest with nothing beside it stays undotted.
TEST_F(AppendagesTest, TemplateRestsTakeTheirDot) {
    struct Case {
        int16_t contextScore;
        bool dot;
        int value;
    };
    const Case cases[] = {{10, true, 1}, {10, false, 0}, {100, true, 0}};
    for (const Case& c : cases) {
        // A sixty-fourth rest from above the stave to its lower half: its stem, its top hook's blob.
        Fill(206, 47, 209, 118);
        Fill(198, 46, 205, 53);
        SymbolRecord& r = symbols_[symbolCount_++];
        r = SymbolRecord{};
        r.kind = 65;
        r.left = 198, r.right = 210;
        r.topCode = 3, r.bottomCode = 13;
        r.doubt = -5;
        r.contextScore = c.contextScore;
        if (c.dot) {
            Dot(220, 50);
        }
        ASSERT_TRUE(Run());
        ASSERT_EQ(symbolCount_, 1);
        EXPECT_EQ(symbols_[0].value, c.value) << "context " << c.contextScore << (c.dot ? ", dot" : "");
        TearDown();
        SetUp();
    }
}

// Handwritten pages, tablature and special staves, and staves the description does not hold are left
// alone.
TEST_F(AppendagesTest, StavesAndPagesLeftAlone) {
    for (int what = 0; what < 4; ++what) {
        Head(200, 16);
        Dot(230, 90);
        if (what == 0) {
            RecogScale.HandwrittenPage = true;
        } else if (what == 1) {
            staves_[0].kind = kStaveTablature;
        } else if (what == 2) {
            staves_[0].kind = kStaveFewLines;
        } else {
            Mscript_Free();
        }
        ASSERT_TRUE(Run());
        EXPECT_EQ(notes_[0].dots, 0) << "case " << what;
        EXPECT_EQ(notes_[0].markCount, 0) << "case " << what;
        TearDown();
        SetUp();
    }
}

// A sharp drawn left of a head becomes its mark; a small head looks only 5 x trunc(0.6 gap) = 60 pixels
// to its left, a normal one 100.
TEST_F(AppendagesTest, AccidentalLeftOfTheHeadAndTheSmallNotesReach) {
    struct Case {
        int sharpX;
        bool small;
        bool found;
    };
    const Case cases[] = {{370, false, true}, {318, false, true}, {318, true, false}};
    for (const Case& c : cases) {
        Sharp(c.sharpX, 100);
        // A small note's windows are 0.6 gap square: its template is cut to that size.
        const int size = c.small ? 12 : 20;
        AddTemplate(kMarkSharp, c.sharpX - 1, 100 - size / 2, size, size);
        NoteRecord& n = Head(400, 16);
        n.small = c.small ? 1 : 0;
        n.confidence = 100;  // an uncertain note's far accidental is weighed against its neighbours
        ASSERT_TRUE(Run());
        const bool found = notes_[0].markCount > 0 && notes_[0].marks[0].code == kMarkSharp;
        EXPECT_EQ(found, c.found) << "sharp at " << c.sharpX << (c.small ? " small" : "");
        TearDown();
        SetUp();
    }
}

// A sharp close before its head, its best window a little right of its left stem: the left strip of the
// ink profile then reaches the right stem, which stands higher and fills more of the strip's rows than the
// left one. The space between the stems is still what the clear tests look at, and the sharp is the head's.
TEST_F(AppendagesTest, ASharpWhoseProfileStripsOverlapIsRead) {
    Sharp(300, 100);
    AddTemplate(kMarkSharp, 302, 90, 20, 20);
    NoteRecord& n = Head(327, 16);
    n.confidence = 100;
    ASSERT_TRUE(Run());
    ASSERT_GE(notes_[0].markCount, 1);
    EXPECT_EQ(notes_[0].marks[0].code, kMarkSharp);
}

// A compound accidental: the scan from the head meets its right part first; the natural or flat left
// of it opens the pair, and the note gets one mark spanning both.
TEST_F(AppendagesTest, CompoundAccidentalsSpanBothParts) {
    struct Case {
        const char* what;
        int16_t leftPart, rightPart;  // the class drawn, 0 for none
        int rightX, head;
        int16_t code;
        int left, right;
    };
    const Case cases[] = {
        {"natural + sharp", kMarkNatural, kMarkSharp, 343, 380, kMarkNaturalSharp, 319, 362},
        {"flat + flat", kMarkFlat, kMarkFlat, 340, 375, kMarkFlatFlat, 319, 359},
        {"natural + flat", kMarkNatural, kMarkFlat, 340, 375, kMarkNaturalFlat, 319, 359},
        {"a lone flat", 0, kMarkFlat, 340, 375, kMarkFlat, 339, 359},
        {"a lone sharp", 0, kMarkSharp, 343, 380, kMarkSharp, 342, 362},
    };
    for (const Case& c : cases) {
        // The templates come from drawings of their own, wiped before the note is read.
        Natural(560, 100);
        AddTemplate(kMarkNatural, 559, 90, 20, 20);
        Sharp(600, 100);
        AddTemplate(kMarkSharp, 599, 90, 20, 20);
        Flat(630, 100);
        AddTemplate(kMarkFlat, 629, 90, 20, 20);
        Clear(540, 60, 660, 140);
        Draw(c.leftPart, 320, 100);
        Draw(c.rightPart, c.rightX, 100);
        Head(c.head, 16).confidence = 100;
        ASSERT_TRUE(Run());
        ASSERT_GE(notes_[0].markCount, 1) << c.what;
        const NoteMark& m = notes_[0].marks[0];
        EXPECT_EQ(m.code, c.code) << c.what;
        EXPECT_NEAR(m.left, c.left, 2) << c.what;
        EXPECT_NEAR(m.right, c.right, 2) << c.what;
        TearDown();
        SetUp();
    }
}

// A chord's two flats a fourth apart: the upper note's flat stands close to the heads, the lower note's
// further left, its stem rising past the upper flat's bowl. The upper flat's mark ends under its bowl, and
// the lower note's search, which meets the upper flat's columns first, goes on to its own flat.
TEST_F(AppendagesTest, TheLowerFlatOfAChordLeftOfTheUpperOneIsTheLowerNotes) {
    Flat(630, 100);
    AddTemplate(kMarkFlat, 629, 90, 20, 20);
    Clear(540, 60, 660, 140);
    Flat(376, 100);
    Flat(364, 130);
    Head(400, 16).confidence = 100;
    Head(400, 13).confidence = 100;
    ASSERT_TRUE(Run());
    for (int i = 0; i < 2; ++i) {
        ASSERT_GE(notes_[i].markCount, 1) << "note " << i;
        EXPECT_EQ(notes_[i].marks[0].code, kMarkFlat) << "note " << i;
    }
    EXPECT_NEAR(notes_[0].marks[0].left, 375, 2);
    EXPECT_NEAR(notes_[1].marks[0].left, 363, 2);
    EXPECT_LE(notes_[0].marks[0].bottom, 112) << "the upper flat's mark reaches no further than its bowl";
}

// A chord's two sharps a fourth apart, set in two columns: the upper note's close to the heads, the lower
// note's further left, the upper sharp reaching down over the lower head's rows. The lower note's search
// meets the upper note's sharp first and goes on past it to its own.
TEST_F(AppendagesTest, TheLowerSharpOfAChordLeftOfTheUpperOneIsTheLowerNotes) {
    Sharp(600, 100);
    AddTemplate(kMarkSharp, 599, 90, 20, 20);
    Clear(540, 60, 660, 140);
    for (int k = 0; k < 5; ++k) {
        Fill(540, 60 + 20 * k, 660, 61 + 20 * k);
    }
    Sharp(376, 90);
    Sharp(355, 130);
    Head(400, 17).confidence = 100;
    Head(400, 13).confidence = 100;
    ASSERT_TRUE(Run());
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(notes_[i].markCount, 1) << "note " << i;
        EXPECT_EQ(notes_[i].marks[0].code, kMarkSharp) << "note " << i;
    }
    EXPECT_NEAR(notes_[0].marks[0].left, 375, 2);
    EXPECT_NEAR(notes_[1].marks[0].left, 354, 2);
}

// The lower sharp of such a chord stands more than a space from its head. On a doubtful head a sign that
// far goes, unless it is the chord's further column: the surely matched sign of a head with no other, with
// the sharp of another head of the chord, a third to a seventh away over the same columns, between it and
// the head.
TEST_F(AppendagesTest, AFarSignBehindTheSignOfAnotherHeadOfTheChordStays) {
    struct Case {
        const char* what;
        int otherX, otherPosition;
        bool otherSign;
        int16_t doubt;
        bool signOnTheHead;
        int16_t left;  // the head's one sign left, 0 none
    };
    const Case cases[] = {
        {"the other head's sharp between", 400, 17, true, -30, false, kMarkSharp},
        {"a seventh away", 400, 19, true, -30, false, kMarkSharp},
        {"the other head without a sign", 400, 17, false, -30, false, 0},
        {"the other head in the next column", 440, 17, true, -30, false, 0},
        {"an octave away", 400, 21, true, -30, false, 0},
        {"a sign read less surely", 400, 17, true, -14, false, 0},
        {"the head has a sign on its box", 400, 17, true, -30, true, kMarkNatural},
    };
    for (const Case& c : cases) {
        noteCount_ = 0;
        NoteRecord& other = Head(c.otherX, c.otherPosition);
        other.confidence = 100;
        if (c.otherSign) {
            AddMark(other, kMarkSharp, c.otherX - 25, c.otherX - 11, 60, 118);
        }
        NoteRecord& note = Head(400, 13);
        note.confidence = 60;
        if (c.signOnTheHead) {
            AddMark(note, kMarkNatural, note.left, note.right, note.top, note.bottom);
        }
        AddMark(note, kMarkSharp, 354, 368, 100, 158);
        note.marks[note.markCount - 1].doubt = c.doubt;
        DropFarAccidentals(notes_, &noteCount_);
        ASSERT_EQ(notes_[1].markCount, c.left != 0 ? 1 : 0) << c.what;
        if (c.left != 0) {
            EXPECT_EQ(notes_[1].marks[0].code, c.left) << c.what;
        }
    }
}

// A chord on a down stem with a second over the top of it, the second's lower head set left of the stem and
// the note a third under that head sharpened. The sharp stands left of the displaced head, over whose rows
// it reaches; the search from the note met that head at once and the note lost its sharp. The note's
// search now starts left of the head, and the displaced head, whose window holds only the sharp's upper
// end, takes none.
TEST_F(AppendagesTest, ASharpLeftOfAChordsHeadSetLeftOfTheStemIsTheNoteAThirdUnder) {
    Sharp(348, 110);
    AddTemplate(kMarkSharp, 347, 100, 20, 20);
    Head(377, 17).confidence = 100;  // left of the stem, which stands at 399..401
    Head(400, 18).confidence = 100;
    Head(400, 15).confidence = 100;
    Fill(399, 80, 401, 170);
    ASSERT_TRUE(Run());
    ASSERT_GE(notes_[2].markCount, 1);
    EXPECT_EQ(notes_[2].marks[0].code, kMarkSharp);
    EXPECT_NEAR(notes_[2].marks[0].left, 347, 2);
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < notes_[i].markCount; ++k) {
            EXPECT_NE(notes_[i].marks[k].code, kMarkSharp) << "note " << i;
        }
    }
}

// With the recognition display on, every dot band searched is outlined in colour 11, the band that found
// a dot among them; the notes come out exactly as with the display off.
TEST_F(AppendagesTest, TheDisplayShowsTheDotBandsAndChangesNothing) {
    const auto read = [this](RecordingDisplayPort* port) {
        Natural(560, 100);
        AddTemplate(kMarkNatural, 559, 90, 20, 20);
        Sharp(600, 100);
        AddTemplate(kMarkSharp, 599, 90, 20, 20);
        Clear(540, 60, 660, 140);
        Sharp(343, 100);
        Head(380, 16).confidence = 100;  // a sharp and one dot
        Dot(410, 90);
        Head(200, 15).dots = 2;  // in a space, two dots
        Dot(230, 110);
        Dot(246, 110);
        Head(470, 18);  // nothing beside it
        std::vector<NoteRecord> out;
        if (port == nullptr) {
            EXPECT_TRUE(Run());
        } else {
            DisplayOn on(port);
            EXPECT_TRUE(Run());
        }
        out.assign(notes_, notes_ + noteCount_);
        TearDown();
        SetUp();
        return out;
    };
    RGBColour savedTable[kColourTableSize];
    std::copy(std::begin(ColourTable), std::end(ColourTable), savedTable);
    ColourTable_Fill();
    const std::vector<NoteRecord> off = read(nullptr);
    RecordingDisplayPort port;
    const std::vector<NoteRecord> on = read(&port);
    std::copy(std::begin(savedTable), std::end(savedTable), ColourTable);

    ASSERT_EQ(on.size(), off.size());
    ASSERT_EQ(off.size(), 3u);
    EXPECT_EQ(off[0].dots, 1);
    EXPECT_EQ(off[0].marks[0].code, kMarkSharp);
    EXPECT_EQ(off[1].dots, 2);
    for (size_t i = 0; i < on.size(); ++i) {
        EXPECT_EQ(on[i].dots, off[i].dots) << "note " << i;
        ASSERT_EQ(on[i].markCount, off[i].markCount) << "note " << i;
        for (int k = 0; k < on[i].markCount; ++k) {
            const NoteMark &a = on[i].marks[k], &b = off[i].marks[k];
            EXPECT_TRUE(a.code == b.code && a.left == b.left && a.right == b.right && a.top == b.top &&
                        a.bottom == b.bottom && a.doubt == b.doubt && a.confidence == b.confidence)
                << "note " << i << " mark " << k;
        }
    }
    // The outlines as page boxes (display origin 0, scale 100: port y is the negated page row).
    struct Box {
        int left, top, right, bottom;
    };
    std::vector<Box> outlines;
    for (const DrawnRect& r : port.rects) {
        ASSERT_EQ(r.colour, -1) << "drawn with the pen";
        EXPECT_EQ(r.rgb.red, 221 * 257);
        EXPECT_EQ(r.rgb.green + r.rgb.blue, 0);
        outlines.push_back(Box{r.x, -r.y, r.x + r.width - 1, -r.y - r.height - 1});
    }
    for (size_t i = 0; i < 2; ++i) {
        const NoteMark& dots = off[i].marks[off[i].markCount - 1];
        ASSERT_EQ(dots.code, 31 + off[i].dots) << "note " << i;
        const bool shown = std::any_of(outlines.begin(), outlines.end(), [&](const Box& b) {
            return b.top <= dots.top && b.bottom >= dots.bottom && b.left <= dots.left &&
                   b.left >= off[i].right - 5 && b.right >= dots.right;
        });
        EXPECT_TRUE(shown) << "a band round note " << i << "'s dots, rows " << dots.top << ".."
                           << dots.bottom;
    }
    // The note without dots searched its bands too: the space above and the one below its line.
    const int besideEmpty =
        static_cast<int>(std::count_if(outlines.begin(), outlines.end(), [&](const Box& b) {
            return b.left >= off[2].right - 5 && b.left <= off[2].right;
        }));
    EXPECT_GE(besideEmpty, 2);
}

TEST_F(AppendagesTest, DotFinderNeedsSpaceAboveAndBelow) {
    struct Case {
        int y0, y1;
        bool found;
    };
    Dot(230, 90);
    // The dot alone; the box starting on the dot (no space above); the box cut through the dot.
    const Case cases[] = {{82, 98, true}, {87, 98, false}, {82, 90, false}, {200, 100, false}};
    for (const Case& c : cases) {
        int32_t left = 0, right = 0;
        SetStaffScale(staves_.data(), 0);
        EXPECT_EQ(DotFinder(Page(), 225, c.y0, 242, c.y1, 15, 17, &left, &right), c.found)
            << c.y0 << ".." << c.y1;
        if (c.found) {
            EXPECT_EQ(left, 230);
            EXPECT_EQ(right, 235);
            int32_t top = 0, bottom = 0;
            ASSERT_TRUE(DotFinder(Page(), 225, c.y0, 242, c.y1, 15, 17, &left, &right, &top, &bottom));
            EXPECT_EQ(top, 87);
            EXPECT_EQ(bottom, 92);
        }
    }
    int32_t left = 0, right = 0;
    EXPECT_FALSE(DotFinder(Page(), -50, -20, -10, -5, 15, 17, &left, &right));
    EXPECT_FALSE(DotFinder(Page(), 690, 250, 900, 400, 15, 17, &left, &right));
}

TEST_F(AppendagesTest, DotFinderTakesInkReachingInFromAboveForNoDot) {
    // The tail of a flag comes down into the window (rows 76-80 of it) a few rows above a dot whose top
    // row is a single pixel, as a dotted eighth's flag ends over its dot: the dot is found below the clear
    // rows. The tail alone is no dot, nor is a dot that the window's top row cuts.
    struct Case {
        const char* name;
        bool tail, dot;
        int y0;
        bool found;
    } const cases[] = {
        {"a tail over a dot", true, true, 76, true},
        {"the tail alone", true, false, 76, false},
        {"a dot the window cuts", false, true, 88, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bits_.assign(bits_.size(), 0);
        if (c.tail) {
            Fill(231, 60, 234, 80);
        }
        if (c.dot) {
            Fill(232, 87, 232, 87);
            Dot(230, 91);
        }
        const std::optional<DotBox> dot = FindDotIn(c.y0, 100);
        ASSERT_EQ(dot.has_value(), c.found);
        if (dot) {
            EXPECT_EQ(dot->top, 88);
            EXPECT_EQ(dot->bottom, 93);
        }
    }
}

TEST_F(AppendagesTest, DotFinderTakesADotThatAFlagsTailEndsOn) {
    // A flag's tail comes down from the window's top (rows 62-74, four pixels wide) and thins to its end
    // (rows 75-78, two pixels), as a dotted eighth's flag, stem up, ends on its dot high on the stave: the
    // dot under the tail's end, touching it or only beside it, is found; so it is under a stave line the
    // tail crosses. The tail alone, or ending on a stroke too tall for a dot, is none.
    struct Case {
        const char* name;
        bool line, beside;
        int dotBottom;
        bool found;
    } const cases[] = {
        {"a dot the tail ends on", false, false, 84, true},
        {"a dot the tail ends beside", false, true, 84, true},
        {"a dot the tail ends on, under a line", true, false, 84, true},
        {"the tail alone", false, false, 0, false},
        {"a stroke the tail ends on", false, false, 95, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bits_.assign(bits_.size(), 0);
        if (c.beside) {
            Fill(228, 62, 230, 78);
        } else {
            Fill(232, 62, 235, 74);
            Fill(233, 75, 234, 78);
        }
        if (c.line) {
            Fill(200, 62, 260, 63);
        }
        if (c.dotBottom > 0) {
            Fill(231, 79, 236, c.dotBottom);
        }
        const std::optional<DotBox> dot = FindDotIn(62, 100);
        ASSERT_EQ(dot.has_value(), c.found);
        if (dot) {
            EXPECT_TRUE(dot->left == 231 && dot->right == 236 && dot->top == 79 && dot->bottom == 84)
                << dot->left << ".." << dot->right << " x " << dot->top << ".." << dot->bottom;
        }
    }
}

TEST_F(AppendagesTest, DotFinderTakesADotPressedUnderACrossingCurve) {
    // A slur crosses the window (rows 70-73, columns 200-260) just over a dot, which hangs from its
    // underside (rows 74-80, columns 230-235, its top and bottom rows rounded off), as a long slur passes
    // over the dot of a note high on the stave. The dot is found. What else runs down out of the slur is
    // none: a steep stroke, the slur's end thinning, a stroke keeping its width, a block that does not
    // round out from its top.
    struct Case {
        const char* name;
        int shape;  // 0 none, 1 the dot, 2 a steep stroke, 3 a thinning end, 4 a stroke, 5 a square block
        bool found;
    } const cases[] = {
        {"a dot under the slur", 1, true}, {"the slur alone", 0, false}, {"a steep stroke", 2, false},
        {"a thinning end", 3, false},      {"a stroke", 4, false},       {"a square block", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bits_.assign(bits_.size(), 0);
        Fill(200, 70, 260, 73);
        switch (c.shape) {
            case 1:
                Fill(231, 74, 234, 74);
                Fill(230, 75, 235, 79);
                Fill(231, 80, 234, 80);
                break;
            case 2:
                for (int k = 0; k < 8; ++k) {
                    Fill(230 + k, 74 + k, 231 + k, 74 + k);
                }
                break;
            case 3:
                for (int k = 0; k < 6; ++k) {
                    Fill(230 + k / 2, 74 + k, 235 - k / 2, 74 + k);
                }
                break;
            case 4:
                Fill(232, 74, 234, 80);
                break;
            case 5:
                Fill(230, 74, 235, 79);
                break;
        }
        const std::optional<DotBox> dot = FindDotIn(62, 100);
        ASSERT_EQ(dot.has_value(), c.found);
        if (dot) {
            EXPECT_TRUE(dot->left == 230 && dot->right == 235 && dot->top == 74 && dot->bottom == 80)
                << dot->left << ".." << dot->right << " x " << dot->top << ".." << dot->bottom;
        }
    }
}

TEST_F(AppendagesTest, DotFinderTakesAThinSlantingStrokeForNoDot) {
    // A stroke two pixels wide slanting a column every two rows (rows 80-90, columns 230-237), as a slur's
    // tip stands: about as tall as a dot and as wide, but most of its rows clear. It is no dot; two dots of
    // a chord one over the other, with clear rows between them, and a dot under a line are still found.
    struct Case {
        const char* name;
        int shape;  // 0 the stroke, 1 two dots, 2 a dot under a line
        bool found;
    } const cases[] = {
        {"a slanting stroke", 0, false}, {"two dots of a chord", 1, true}, {"a dot under a line", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bits_.assign(bits_.size(), 0);
        switch (c.shape) {
            case 0:
                for (int r = 0; r <= 10; ++r) {
                    Fill(237 - r / 2 - 1, 80 + r, 237 - r / 2, 80 + r);
                }
                break;
            case 1:
                Dot(230, 72);
                Dot(230, 90);
                break;
            case 2:
                Fill(200, 70, 260, 71);
                Fill(231, 72, 234, 72);
                Fill(230, 73, 235, 77);
                Fill(231, 78, 234, 78);
                break;
        }
        EXPECT_EQ(FindDotIn(62, 100).has_value(), c.found);
    }
}

TEST_F(AppendagesTest, DotFinderTakesAStaveLinesRemainsOnAFlagsTailForNoDot) {
    // A page at 600 dots per inch (a unit of 6): a flag's tail comes down from the window's top (rows 62-65,
    // seven pixels wide, thinning to six), crosses a stave line whose remains stand three pixels wider
    // than the tail (rows 66-70) and runs on, bending left, to its end (rows 71-80). The remains are no dot's
    // widening, and the tail is none; a dot twenty pixels wide under the same tail is still found.
    struct Case {
        const char* name;
        bool dot;
    } const cases[] = {{"the tail through a line's remains", false}, {"a dot the tail ends on", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bits_.assign(bits_.size(), 0);
        Fill(250, 62, 257, 64);
        Fill(250, 65, 256, 65);
        if (c.dot) {
            Fill(240, 66, 259, 85);
        } else {
            Fill(247, 66, 256, 70);
            Fill(245, 71, 252, 78);
            Fill(245, 79, 249, 79);
            Fill(247, 80, 247, 80);
        }
        SetStaffScale(staves_.data(), 0);
        RecogScale.ScaleUnit = 6;
        int32_t left = 0, right = 0, top = 0, bottom = 0;
        const bool found = DotFinder(Page(), 225, 62, 262, 116, 31, 37, &left, &right, &top, &bottom);
        ASSERT_EQ(found, c.dot);
        if (found) {
            EXPECT_TRUE(left == 240 && right == 259 && top == 66 && bottom == 85)
                << left << ".." << right << " x " << top << ".." << bottom;
        }
    }
    SetStaffScale(staves_.data(), 0);
}

TEST_F(AppendagesTest, DotFinderTakesTheEndOfAThinStrokeThroughALineForNoDot) {
    // A breath mark over the top line: its round head (rows 47-54, running on past the window's right edge
    // as the window slides up to it) and its thin tail (two pixels wide), which runs down through the top
    // line (taken away from the page beside it) and on to its end, bending left and a pixel or two wider
    // (rows 64-66) just under the line, where the dot of a note on the fourth line would stand. The tail's
    // end is no dot, and the clear rows under it are the space above a dot further down. A dot the tail
    // ends on stands wider than the tail, and one under a tail shorter than the dot is tall keeps its thin
    // top rows: both are still found.
    struct Case {
        const char* name;
        bool longTail, tailEnd;
        int dotTop, dotBottom;  // the dot drawn, columns 230-235; none when dotTop is 0
        bool found;
    } const cases[] = {
        {"the end of a breath mark's tail", true, true, 0, 0, false},
        {"a dot under the tail's end", true, true, 70, 75, true},
        {"a dot a long tail ends on", true, false, 64, 69, true},
        {"a dot under a short tail", false, false, 64, 69, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bits_.assign(bits_.size(), 0);
        if (c.longTail) {
            Fill(232, 47, 246, 54);
            Fill(236, 55, 237, 61);
        }
        Fill(235, 62, 236, 63);
        if (c.tailEnd) {
            Fill(233, 64, 236, 64);
            Fill(232, 65, 234, 65);
            Fill(231, 66, 233, 66);
        }
        if (c.dotTop > 0) {
            Fill(230, c.dotTop, 235, c.dotBottom);
        }
        const std::optional<DotBox> dot = FindDotIn(46, 83);
        ASSERT_EQ(dot.has_value(), c.found);
        if (dot) {
            EXPECT_TRUE(dot->left == 230 && dot->right == 235 && dot->top == c.dotTop &&
                        dot->bottom == c.dotBottom)
                << dot->left << ".." << dot->right << " x " << dot->top << ".." << dot->bottom;
        }
    }
}

TEST_F(AppendagesTest, DotFinderTakesInkOverTheDotForNoDot) {
    // Ink over the note's own dot that is no dot: a tie's arc that runs into the window from its left edge
    // (rows 80-82) and thins to its end (rows 83-88), as a tie between two short notes ends just over the
    // top line; and the dot of a note a step above, which the window's first row cuts to one thin row (70)
    // and the rest (71-75), as two voices' dotted notes a third apart stack their dots. Alone, each is none;
    // the dot below it is found.
    struct Case {
        const char* name;
        bool arc;
        int y1, dotY, top, bottom;
    } const cases[] = {
        {"the end of a tie's arc", true, 104, 96, 93, 98},
        {"the cut dot of the note above", false, 100, 86, 83, 88},
    };
    for (const Case& c : cases) {
        for (const bool own : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (own ? ", the note's dot below" : " alone"));
            bits_.assign(bits_.size(), 0);
            if (c.arc) {
                Fill(215, 80, 236, 82);
                Fill(232, 83, 240, 83);
                Fill(236, 84, 240, 88);
            } else {
                Fill(232, 70, 233, 70);
                Fill(230, 71, 235, 75);
            }
            if (own) {
                Dot(230, c.dotY);
            }
            const std::optional<DotBox> dot = FindDotIn(70, c.y1);
            ASSERT_EQ(dot.has_value(), own);
            if (dot) {
                EXPECT_EQ(dot->top, c.top);
                EXPECT_EQ(dot->bottom, c.bottom);
            }
        }
    }
}

// A note on the first ledger line below (position 10, y 160) looks in the space below as well; the dot of
// an i in a lyric under it (a word the text reading found, clear of the stave's lines) is no dot of the
// note. A lone character, a number, a dropped text, a box reaching into the lines or one holding the head
// (music read as text) leaves the dot found, and so do a dot low in the word (read as a full stop), a
// dynamic's word (mf, sfz) whose box takes the dot in (none of its letters has a dot) and a word of marks
// without a letter.
TEST_F(AppendagesTest, DotOfALyricLetterUnderALowNote) {
    struct Case {
        const char16_t* word;
        int top;
        uint8_t kind;
        bool asLine;
        int dots;
        int baseline = 205;
    };
    const Case cases[] = {
        {nullptr, 0, 0, false, 1},
        {u"diminished", 176, 0, false, 0},
        {u"half-diminished", 176, 0, true, 0},
        {u"i", 176, 0, false, 1},
        {u"17", 176, 0, false, 1},
        {u"diminished", 176, 255, false, 1},
        {u"diminished", 130, 0, false, 1},
        {u"d.", 150, 0, false, 1},       // the head itself read as a letter
        {u"d.", 176, 0, false, 1, 186},  // a full stop: the dot stands low in the word
        {u"mf", 176, 0, false, 1},       // a dynamic's box taking in the dot: its letters have none
        {u"sfz", 176, 0, true, 1},
        {u"\u2018>", 176, 0, false, 1},       // the dot and an accent beside it: no letter among them
        {u"\u201C\u2014", 176, 0, true, 1},   // a quotation mark and a dash
        {u"\u00E0\u00E9", 176, 0, false, 0},  // accented letters are letters
    };
    for (const Case& c : cases) {
        Head(200, 10);
        Fill(192, 160, 232, 161);  // the ledger line
        Dot(236, 182);             // the i's dot, its stem below
        Fill(236, 188, 241, 210);
        TextItem text;
        TextLine line;
        AppendageWords words;
        if (c.word != nullptr) {
            auto fill = [&](auto& t) {
                for (int k = 0; c.word[k] != 0; ++k) {
                    t.text[k] = c.word[k];
                }
                t.kind = c.kind;
                t.left = 150, t.top = static_cast<int16_t>(c.top), t.right = 400, t.bottom = 215;
                t.baseline = static_cast<int16_t>(c.baseline);
            };
            if (c.asLine) {
                fill(line);
                words = AppendageWords{nullptr, 0, &line, 1};
            } else {
                fill(text);
                words = AppendageWords{&text, 1, nullptr, 0};
            }
        }
        ASSERT_TRUE(RecogniseAppenditures(Page(), staves_.data(), StaveCount(), notes_, &noteCount_, symbols_,
                                          &symbolCount_, 0, words));
        ASSERT_EQ(noteCount_, 1);
        const std::u16string word = c.word != nullptr ? c.word : u"";
        EXPECT_EQ(notes_[0].dots, c.dots) << std::string(word.begin(), word.end()) << " top " << c.top;
        TearDown();
        SetUp();
    }
}

// The text reading may take a note's dot and the flat of the next note for a word, a quotation mark and a
// b: the flat found on its ink by the accidental search is no letter, and the dot stays the note's. The
// same word over no sign is still a word whose letter the dot may be.
TEST_F(AppendagesTest, ADotReadWithTheNextNotesFlatAsAWordIsTheNotes) {
    for (const bool flat : {true, false}) {
        Head(200, 10);
        Fill(192, 160, 232, 161);  // the ledger line
        Dot(236, 182);
        NoteRecord& next = Head(290, 8, 4);
        if (flat) {
            AddMark(next, kMarkFlat, 262, 276, 172, 214);
        }
        TextItem text;
        const char16_t word[] = u"\u201Cb";
        for (int k = 0; word[k] != 0; ++k) {
            text.text[k] = word[k];
        }
        text.left = 236, text.top = 160, text.right = 274, text.bottom = 215, text.baseline = 215;
        const AppendageWords words{&text, 1, nullptr, 0};
        ASSERT_TRUE(RecogniseAppenditures(Page(), staves_.data(), StaveCount(), notes_, &noteCount_, symbols_,
                                          &symbolCount_, 0, words));
        ASSERT_GE(noteCount_, 1);
        EXPECT_EQ(notes_[0].dots, flat ? 1 : 0) << (flat ? "the b is the next note's flat" : "a word");
        TearDown();
        SetUp();
    }
}

// A dynamic set between the staves, by a head on a ledger line, lies within the head's accidental search,
// and the f of mf can match a flat. A sign whose middle lies in a word of dynamic letters alone, two or more,
// is the word's letter; a flat the text reading took for a b, a word with other letters, a lone f, a dropped
// text or a sign outside the box is not.
TEST_F(AppendagesTest, AnAccidentalInADynamicIsItsLetter) {
    struct Case {
        const char16_t* word;  // in a box of columns 100 to 160, rows 100 to 170
        uint8_t kind;
        bool asLine;
        int signLeft;  // the sign's box: rows 110 to 140, 14 columns wide
        bool expected;
    };
    const Case cases[] = {
        {u"mf", 0, false, 120, true},    {u"sfz", 0, true, 120, true},   {u"pp", 0, false, 150, true},
        {u"b", 0, false, 120, false},    {u"mfb", 0, false, 120, false}, {u"f", 0, false, 120, false},
        {u"mf", 255, false, 120, false}, {u"mf", 0, false, 160, false},
    };
    for (const Case& c : cases) {
        TextItem text;
        TextLine line;
        auto fill = [&](auto& t) {
            for (int k = 0; c.word[k] != 0; ++k) {
                t.text[k] = c.word[k];
            }
            t.kind = c.kind;
            t.left = 100, t.top = 100, t.right = 160, t.bottom = 170;
        };
        AppendageWords words;
        if (c.asLine) {
            fill(line);
            words = AppendageWords{nullptr, 0, &line, 1};
        } else {
            fill(text);
            words = AppendageWords{&text, 1, nullptr, 0};
        }
        const std::u16string word = c.word;
        EXPECT_EQ(AccidentalInDynamic(words, c.signLeft, c.signLeft + 14, 110, 140, 20.0), c.expected)
            << std::string(word.begin(), word.end()) << " sign at " << c.signLeft;
    }
}

// What the engine's description holds on a dot's own ink was read already, and the search leaves it; a
// dynamic under a low note whose box only reaches into the rows searched holds none of the dot's ink.
TEST_F(AppendagesTest, ADynamicBelowTheDotLeavesItTheNotes) {
    struct Case {
        const char* what;
        int left, top, right, bottom;  // the dynamic's box, none when right < left
        int dots;
    } const cases[] = {
        {"no dynamic", 0, 0, -1, 0, 1},
        {"a dynamic whose box reaches up into the rows searched", 190, 154, 236, 190, 1},
        {"a dynamic over the dot", 226, 140, 240, 170, 0},
    };
    for (const Case& c : cases) {
        Head(200, 10);
        Fill(192, 160, 232, 161);  // the ledger line
        Dot(230, 150);
        if (c.right >= c.left) {
            Mscript_AddDynamic(0, static_cast<uint8_t>(DynamicType::Dyn_p), c.left, c.top, c.right, c.bottom);
        }
        ASSERT_TRUE(Run());
        ASSERT_EQ(noteCount_, 1);
        EXPECT_EQ(notes_[0].dots, c.dots) << c.what;
        TearDown();
        SetUp();
    }
}

// A fermata or an articulation over the note whose box reaches down into the rows searched, short of the
// dot's own ink, leaves the dot to the note; one over the dot's ink holds it.
TEST_F(AppendagesTest, AMarkAboveTheDotLeavesItTheNote) {
    struct Case {
        const char* what;
        int16_t top, bottom;  // the fermata's rows over the note's columns
        int dots;
    } const cases[] = {
        {"a fermata ending just above the dot", 60, 86, 1},
        {"a fermata over the dot's rows", 80, 95, 0},
    };
    for (const Case& c : cases) {
        NoteRecord& n = Head(200, 16);
        NoteMark& m = n.marks[0];
        m.code = 144;
        m.left = 190;
        m.right = 240;
        m.top = c.top;
        m.bottom = c.bottom;
        n.markCount = 1;
        Dot(230, 90);
        ASSERT_TRUE(Run());
        ASSERT_EQ(noteCount_, 1);
        EXPECT_EQ(notes_[0].dots, c.dots) << c.what;
        TearDown();
        SetUp();
    }
}

// The record passes: compound accidentals seen from two notes of a chord, shared marks, dot counts of a
// chord, notes under another note's accidental.
TEST_F(AppendagesTest, RecordPasses) {
    auto mark = [](NoteRecord& n, int16_t code, int left, int right, int top, int bottom, int16_t doubt = 0) {
        NoteMark& m = n.marks[n.markCount++];
        m = NoteMark{};
        m.code = code;
        m.left = static_cast<int16_t>(left), m.right = static_cast<int16_t>(right);
        m.top = static_cast<int16_t>(top), m.bottom = static_cast<int16_t>(bottom);
        m.doubt = doubt;
    };
    // Two notes of a chord that both found the same natural-sharp pair: a natural and a sharp.
    Head(300, 16);
    Head(300, 18);
    mark(notes_[0], kMarkNaturalSharp, 260, 296, 70, 130);
    mark(notes_[1], kMarkNaturalSharp, 260, 296, 60, 120);
    SplitCompoundAccidentals(notes_, &noteCount_);
    EXPECT_EQ(notes_[0].marks[0].code, kMarkNatural);
    EXPECT_EQ(notes_[1].marks[0].code, kMarkSharp);

    // One accidental claimed by two notes a third apart: the more doubtful mark goes.
    noteCount_ = 0;
    Head(300, 16);
    Head(300, 18);
    mark(notes_[0], kMarkFlat, 270, 290, 70, 130, 8);
    mark(notes_[1], kMarkFlat, 271, 291, 60, 120, 2);
    MergeSharedAppendages(notes_, &noteCount_);
    EXPECT_EQ(notes_[0].markCount, 0);
    EXPECT_EQ(notes_[1].markCount, 1);

    // A dotted minim and its undotted chord partner: the mean 0.5 gives both one dot.
    noteCount_ = 0;
    Head(300, 16, 6).dots = 1;
    Head(300, 18, 6);
    for (int i = 0; i < 2; ++i) {
        notes_[i].stemLength[kStemUpRight] = 3;
    }
    AverageDotCount(notes_, &noteCount_, staves_.data(), StaveCount(), 0);
    EXPECT_EQ(notes_[0].dots, 1);
    EXPECT_EQ(notes_[1].dots, 1);

    // An uncertain note whose head lies under another note's accidental is no note.
    noteCount_ = 0;
    Head(300, 16);
    Head(270, 16).confidence = 60;
    mark(notes_[0], kMarkSharp, 268, 290, 70, 130);
    RemoveNotesOnAppendages(notes_, &noteCount_);
    EXPECT_EQ(noteCount_, 1);
    EXPECT_EQ(notes_[0].left, 300);

    // A sharp the engine gave no box of its own lies on its head: the chord's next head, overlapping that
    // head, is not under it.
    noteCount_ = 0;
    Head(300, 16);
    Head(300, 17).confidence = 60;
    mark(notes_[0], kMarkSharp, notes_[0].left, notes_[0].right, notes_[0].top, notes_[0].bottom);
    ASSERT_LT(notes_[1].top, notes_[0].top);
    ASSERT_GT(notes_[1].bottom, notes_[0].top);
    RemoveNotesOnAppendages(notes_, &noteCount_);
    EXPECT_EQ(noteCount_, 2);

    // Removing a mark moves the later ones down; an impossible index changes nothing.
    mark(notes_[0], kMarkFlat, 0, 1, 0, 1);
    mark(notes_[0], 149, 0, 1, 0, 1);
    NoteRecord_RemoveHead(notes_, 0, 0);
    ASSERT_EQ(notes_[0].markCount, 2);
    EXPECT_EQ(notes_[0].marks[0].code, kMarkFlat);
    NoteRecord_RemoveHead(notes_, 0, 7);
    NoteRecord_RemoveHead(notes_, 0, -1);
    EXPECT_EQ(notes_[0].markCount, 2);
}

// A sharp the engine gave no box of its own lies on its head. A minim over that head is a second reading of
// it and goes; a minim of another voice set beside the head, a second above it and touching its box, is no
// stem in the sharp and stays. A sharp with its own box takes a minim over it.
TEST_F(AppendagesTest, AMinimBesideAHeadIsNotInItsEnginesSharp) {
    struct Case {
        const char* what;
        int minimLeft;
        bool ownBox;
        bool stays;
    };
    const Case cases[] = {
        {"beside the head, touching its box", 323, false, true},
        {"over the head", 302, false, false},
        {"over a sharp with its own box", 270, true, false},
    };
    for (const Case& c : cases) {
        noteCount_ = 0;
        NoteRecord& n = Head(300, 16);
        n.confidence = 100;
        if (c.ownBox) {
            AddMark(n, kMarkSharp, 268, 290, 70, 130);
        } else {
            AddMark(n, kMarkSharp, n.left, n.right, n.top, n.bottom);
        }
        Head(c.minimLeft, 17, 6).confidence = 60;
        RemoveStemsInMarks(notes_, &noteCount_, staves_.data(), StaveCount(), 0);
        EXPECT_EQ(noteCount_, c.stays ? 2 : 1) << c.what;
    }
}

// A sharp the engine gave a black head with no box of its own stands in the space left of the head. The
// white between its strokes, read as an open head narrower than the black one and clear of it, goes; the
// other voice's open head set against the head, as wide as a head, stays, and so does what lies beyond the
// sign's reach or is black, or stands before an open head.
TEST_F(AppendagesTest, AnOpenHeadInTheSignTheEngineGaveAHeadGoes) {
    struct Case {
        const char* what;
        int left, right, position, value, markedValue;
        bool stays;
    };
    const Case cases[] = {
        {"a minim in the sharp, two steps up", 280, 296, 18, 6, 5, false},
        {"a semibreve in the sharp, on the head's step", 281, 297, 16, 7, 4, false},
        {"three steps down", 280, 296, 13, 6, 5, false},
        {"the other voice's minim a second up, touching the head", 276, 300, 17, 6, 5, true},
        {"a narrow minim touching the head", 282, 300, 17, 6, 5, true},
        {"a minim as wide as a head, clear of it", 274, 298, 17, 6, 5, true},
        {"four steps up", 280, 296, 20, 6, 5, true},
        {"more than a space and a half left of the head", 250, 266, 18, 6, 5, true},
        {"a black head in the sharp", 280, 296, 18, 5, 5, true},
        {"before an open head", 280, 296, 18, 6, 6, true},
    };
    for (const Case& c : cases) {
        noteCount_ = 0;
        NoteRecord& n = Head(300, 16, c.markedValue);
        n.confidence = 100;
        AddMark(n, kMarkSharp, n.left, n.right, n.top, n.bottom);
        NoteRecord& o = Head(c.left, c.position, c.value);
        o.right = static_cast<int16_t>(c.right);
        o.confidence = 98;
        RemoveNotesOnAppendages(notes_, &noteCount_);
        EXPECT_EQ(noteCount_, c.stays ? 2 : 1) << c.what;
    }
}

// A chord's sharp the engine named no ink for stands on its head's own box. The chord's next head up in
// that column, and its head a second below set beside it across the stem, have their short stems on that
// box's edge: they are the chord's, not stems in the sharp, and stay. A head a step off that overlaps the
// box, its stem on the box's edge as well, is a second reading of the sign and goes.
TEST_F(AppendagesTest, AChordsHeadsBesideTheEnginesSharpOnItsHeadKeepTheirStems) {
    struct Case {
        const char* what;
        int left, position;
        bool stemDown, stemRight;
        bool stays;
    };
    const Case cases[] = {
        {"a third up, in the column, stem up on the right", 300, 18, false, true, true},
        {"a second down, left across the stem, stem down on the right", 276, 15, true, true, true},
        {"a second down, overlapping the box, stem down on the right", 281, 15, true, true, false},
    };
    for (const Case& c : cases) {
        noteCount_ = 0;
        NoteRecord& n = Head(300, 16);
        n.confidence = 100;
        n.top -= 2;  // an engraved head reaches a little over its lines
        n.bottom += 2;
        AddMark(n, kMarkSharp, n.left, n.right, n.top, n.bottom);
        NoteRecord& o = Head(c.left, c.position);
        o.confidence = 60;
        o.stemDown = c.stemDown ? 1 : 0;
        o.stemRight = c.stemRight ? 1 : 0;
        o.stemLength[ChosenStemCorner(o)] = 2;
        // The stem's column on the marked head's box edge: the right one for the head above, the left one
        // for the heads below.
        SetStaffScale(staves_.data(), 0);
        const int edge = c.position > 16 ? n.right : n.left;
        o.stemShape[ChosenStemCorner(o)] = static_cast<int16_t>(o.right + 4 * ScaleUnit() - edge);
        RemoveStemsInMarks(notes_, &noteCount_, staves_.data(), StaveCount(), 0);
        EXPECT_EQ(noteCount_, c.stays ? 2 : 1) << c.what;
    }
}

// A short rest the stave's templates found on a note's accidental is that accidental: an eighth rest, and
// the shortest rests, which only the templates find (a sharp or a natural beside a beam matches a
// hundred-and-twenty-eighth rest's hooks). An accidental the engine gave no box of its own lies on its
// head, its ink in the space left of it. A rest clear of the accidental, a longer rest and a certain one
// stay.
TEST_F(AppendagesTest, ShortRestsOnAnAccidentalAreNoRests) {
    struct Case {
        const char* what;
        uint16_t kind;
        int left, right;
        bool ownBox;  // the sharp has a box of its own (270 to 290); else it lies on the head
        int16_t context;
        bool kept;
    } const cases[] = {
        {"an eighth rest on the sharp", kSymbolRestBase + 4, 268, 292, true, 0, false},
        {"a 128th rest on the sharp", kSymbolRestBase, 266, 296, true, 0, false},
        {"a 64th rest on the sharp", kSymbolRestBase + 1, 266, 296, true, 0, false},
        {"a 128th rest left of a head whose sharp has no box", kSymbolRestBase, 266, 296, false, 0, false},
        {"a 128th rest clear of the sharp", kSymbolRestBase, 220, 250, true, 0, true},
        {"a 128th rest two spaces left of a head whose sharp has no box", kSymbolRestBase, 240, 262, false, 0,
         true},
        {"a 32nd rest on the sharp", kSymbolRestBase + 2, 266, 296, true, 0, true},
        {"a certain 128th rest", kSymbolRestBase, 266, 296, true, 100, true},
    };
    for (const Case& c : cases) {
        noteCount_ = 0;
        NoteRecord& n = Head(300, 16);
        if (c.ownBox) {
            AddMark(n, kMarkSharp, 270, 290, 70, 130);
        } else {
            AddMark(n, kMarkSharp, n.left, n.right, n.top, n.bottom);
        }
        symbolCount_ = 1;
        symbols_[0] = SymbolRecord{};
        symbols_[0].kind = c.kind;
        symbols_[0].left = static_cast<int16_t>(c.left);
        symbols_[0].right = static_cast<int16_t>(c.right);
        symbols_[0].contextScore = c.context;
        RemoveRestsOnAppendages(symbols_, &symbolCount_, notes_, &noteCount_);
        EXPECT_EQ(symbolCount_, c.kept ? 1 : 0) << c.what;
    }
}

// A symbol in the columns of a note's accidental took that ink, and the accidental goes. The engine's natural
// on a head has the head's box: the other voice's minim rest set under the head (a semiquaver run over a held
// note and a rest) holds none of the natural's ink, and the natural stays, as it does by a semibreve rest
// left of the head. A bar line in the head's columns takes it, as a rest over a natural with its own box
// does; a rest clear of that box or on another stave takes nothing.
TEST_F(AppendagesTest, ARestUnderTheHeadTakesNoneOfItsAccidentalsInk) {
    constexpr uint16_t kMinimRest = kSymbolRestBase + 6;
    constexpr uint16_t kSemibreveRest = kSymbolRestBase + 7;
    struct Case {
        const char* what;
        uint16_t kind;
        int left, right;
        bool ownBox;  // the natural has a box of its own (272 to 290); else it lies on the head
        int staveInGroup;
        bool kept;
    } const cases[] = {
        {"a minim rest under the head whose natural has no box", kMinimRest, 301, 332, false, 0, true},
        {"a semibreve rest left of the head whose natural has no box", kSemibreveRest, 270, 301, false, 0,
         true},
        {"a bar line in the columns of the head whose natural has no box", kSymbolBarSingle, 310, 315, false,
         0, false},
        {"a rest over the natural's own box", kMinimRest, 276, 300, true, 0, false},
        {"a rest under the head, clear of the natural's own box", kMinimRest, 301, 332, true, 0, true},
        {"a bar line of the other stave in the head's columns", kSymbolBarSingle, 310, 315, false, 1, true},
    };
    for (const Case& c : cases) {
        noteCount_ = 0;
        NoteRecord& n = Head(300, 13);
        if (c.ownBox) {
            AddMark(n, kMarkNatural, 272, 290, 100, 160);
        } else {
            AddMark(n, kMarkNatural, n.left, n.right, n.top, n.bottom);
        }
        symbolCount_ = 1;
        symbols_[0] = SymbolRecord{};
        symbols_[0].kind = c.kind;
        symbols_[0].left = static_cast<int16_t>(c.left);
        symbols_[0].right = static_cast<int16_t>(c.right);
        symbols_[0].staveInGroup = static_cast<int16_t>(c.staveInGroup);
        RemoveAppendagesUnderSymbols(symbols_, &symbolCount_, notes_, &noteCount_);
        EXPECT_EQ(notes_[0].markCount, c.kept ? 1 : 0) << c.what;
        EXPECT_EQ(symbolCount_, 1) << c.what;
    }
}

// A chord's sharp that the engine gave its upper head, with no box of its own, stands in the space left of
// that head and reaches down past the head a third below: a flat that the search found there for the lower
// head is that sharp again, and goes. A sign of the lower head's own, set further left as a chord's signs
// are, a partner further off, and a head of another chord keep theirs.
TEST_F(AppendagesTest, AChordPartnerFindsNoSecondSignInTheEnginesSharp) {
    struct Case {
        const char* what;
        int partnerX, partnerPosition, flatLeft, flatRight;
        bool kept;
    } const cases[] = {
        {"a third below, the flat on the sharp's ink", 300, 14, 282, 298, false},
        {"a second below", 300, 15, 282, 298, false},
        {"the lower head's own sign, set a sign further left", 300, 14, 262, 278, true},
        {"a fifth below", 300, 12, 282, 298, true},
        {"a head of the next chord", 340, 14, 322, 338, true},
    };
    for (const Case& c : cases) {
        noteCount_ = 0;
        NoteRecord& upper = Head(300, 16);
        AddMark(upper, kMarkSharp, upper.left, upper.right, upper.top, upper.bottom);
        NoteRecord& lower = Head(c.partnerX, c.partnerPosition);
        lower.confidence = 97;
        AddMark(lower, kMarkFlat, c.flatLeft, c.flatRight, lower.top - 10, lower.bottom + 10);
        DropPartnersAccidentals(notes_, &noteCount_);
        EXPECT_EQ(notes_[1].markCount, c.kept ? 1 : 0) << c.what;
        EXPECT_EQ(notes_[0].markCount, 1) << c.what;
    }
}

// On a down stem the lower head of a second is set against the stem's left side, and the chord's signs stand
// left of it: the sharp the engine gave the upper head of the second, with no box of its own, is a space left
// of the displaced head, not of its own. A flat the search found there for the head a third under, or for
// the displaced head itself, is that sharp again and goes; a sign a column further left is the note's own,
// and a head of the chord before, clear of the sharp's head, moves nothing.
TEST_F(AppendagesTest, AChordsSignStandsLeftOfItsHeadSetLeftOfTheStem) {
    enum Holder { kThirdUnder, kDisplaced };
    struct Case {
        const char* what;
        int leftHeadX;
        Holder holder;
        int flatLeft, flatRight;
        bool kept;
    } const cases[] = {
        {"the head a third under, the flat on the sharp's ink", 277, kThirdUnder, 258, 276, false},
        {"the displaced head, the flat on the sharp's ink", 277, kDisplaced, 258, 276, false},
        {"the head a third under, its own sign a column further left", 277, kThirdUnder, 236, 252, true},
        {"the displaced head, its own sign a column further left", 277, kDisplaced, 236, 252, true},
        {"a head of the chord before, clear of the sharp's head", 262, kThirdUnder, 238, 256, true},
    };
    for (const Case& c : cases) {
        noteCount_ = 0;
        NoteRecord& upper = Head(300, 16);
        AddMark(upper, kMarkSharp, upper.left, upper.right, upper.top, upper.bottom);
        NoteRecord& left = Head(c.leftHeadX, 15);
        NoteRecord& under = Head(300, 14);
        NoteRecord& holder = c.holder == kThirdUnder ? under : left;
        holder.confidence = left.confidence = under.confidence = 97;
        AddMark(holder, kMarkFlat, c.flatLeft, c.flatRight, holder.top - 10, holder.bottom + 10);
        DropPartnersAccidentals(notes_, &noteCount_);
        EXPECT_EQ(holder.markCount, c.kept ? 1 : 0) << c.what;
        EXPECT_EQ(upper.markCount, 1) << c.what;
    }
}

// Random notes and marks under the sanitizers: heads at and beyond the page's edges, ten marks, any
// values; the stage never reads or writes outside its arrays or the page.
TEST_F(AppendagesTest, RandomRecordsStayInside) {
    AddTemplate(kMarkSharp, 300, 80, 20, 20);
    AddTemplate(kMarkFlat, 300, 80, 20, 20);
    AddTemplate(kMarkNatural, 300, 80, 20, 20);
    uint32_t seed = 99;
    auto next = [&](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % range);
    };
    for (int i = 0; i < 300; ++i) {
        Fill(next(700), next(260), next(700), next(260));
        i += 10;
    }
    for (int i = 0; i < 40; ++i) {
        NoteRecord& n = Head(next(760) - 30, next(40) - 5, next(9));
        n.left = static_cast<int16_t>(next(780) - 40);
        n.right = static_cast<int16_t>(n.left + next(40));
        n.top = static_cast<int16_t>(next(300) - 20);
        n.bottom = static_cast<int16_t>(n.top + next(30));
        n.dots = static_cast<int16_t>(next(4));
        n.small = static_cast<uint8_t>(next(2));
        n.doubt = static_cast<int16_t>(next(10) - 3);
        n.markCount = static_cast<int16_t>(next(11));
        for (int k = 0; k < n.markCount; ++k) {
            n.marks[k].code = static_cast<int16_t>(next(200));
            n.marks[k].left = static_cast<int16_t>(next(700));
            n.marks[k].right = static_cast<int16_t>(n.marks[k].left + next(30));
        }
        n.stemLength[next(4)] = static_cast<int16_t>(next(5));
    }
    for (int i = 0; i < 30; ++i) {
        SymbolRecord& r = symbols_[symbolCount_++];
        r = SymbolRecord{};
        r.kind = static_cast<uint16_t>(next(80));
        r.left = static_cast<int16_t>(next(760) - 30);
        r.right = static_cast<int16_t>(r.left + next(40));
        r.topCode = static_cast<int16_t>(next(16));
        r.bottomCode = static_cast<int16_t>(next(16));
        r.doubt = static_cast<int16_t>(next(10) - 5);
    }
    EXPECT_TRUE(Run());
    EXPECT_LE(noteCount_, 40);
}

}  // namespace

namespace {

// The accidental window of a note just after a breve on its position starts past the breve's right bar
// (the bar and the head's rim beside it read as a double sharp); a semibreve there, which has no stem, does
// not bound it.
TEST(AccidentalWindow, ABreveBeforeTheNoteEndsIt) {
    auto record = [](int16_t left, int16_t right, int32_t value) {
        NoteRecord n;
        n.left = left;
        n.right = right;
        n.position = 16;
        n.value = value;
        n.doubt = -12;
        return n;
    };
    for (const int32_t before : {8, 7}) {
        const NoteRecord notes[2] = {record(550, 590, before), record(646, 678, 7)};
        const int32_t count = 2;
        int32_t x0 = 546, x1 = 646;
        AccidentalWindowLimits(&x0, &x1, 1, notes, &count, 8.0);
        EXPECT_EQ(x0, before == 8 ? 591 : 546) << "value " << before;
        EXPECT_EQ(x1, 646) << "value " << before;
    }
}

// The window of a note in a chord ends before a head of the chord a third from it that is set left of the
// stem beside it: the note's accidental reaches over that head's rows and stands left of it. A head a fourth
// away leaves room under it, and a note before the chord or a head right of the note is not in the way.
TEST(AccidentalWindow, AChordsHeadLeftOfTheStemAThirdAwayEndsIt) {
    struct Case {
        const char* what;
        int16_t left, position;  // the other head, 24 wide; the note is at 400 on position 15
        int32_t x1;
    };
    const Case kCases[] = {
        {"a third over, left of the stem", 377, 17, 376},
        {"a third under, left of the stem", 377, 13, 376},
        {"a fourth over", 377, 18, 392},
        {"a note before the chord", 340, 17, 392},
        {"a head right of the note", 423, 17, 392},
    };
    for (const Case& c : kCases) {
        NoteRecord notes[2];
        for (NoteRecord& n : notes) {
            n.value = 5;
            n.doubt = -12;
        }
        notes[0].left = c.left;
        notes[0].right = static_cast<int16_t>(c.left + 24);
        notes[0].position = c.position;
        notes[1].left = 400;
        notes[1].right = 424;
        notes[1].position = 15;
        const int32_t count = 2;
        int32_t x0 = 300, x1 = 392;
        AccidentalWindowLimits(&x0, &x1, 1, notes, &count, 8.0);
        EXPECT_EQ(x1, c.x1) << c.what;
        EXPECT_EQ(x0, 300) << c.what;
    }
}

// The dot window of a note ends before the signs that the engine gave a later chord's heads without their
// ink: one column of about a gap and a quarter (h 10) for each such head, whatever its position, or of a
// gap for a lone natural, the narrowest sign. With a sign that has a box of its own, or none, the window
// ends at the later head.
TEST(DotWindow, TheSignsOnALaterChordsHeadsEndIt) {
    auto head = [](int16_t left, int16_t position) {
        NoteRecord n;
        n.left = left;
        n.right = static_cast<int16_t>(left + 27);
        n.top = static_cast<int16_t>(400 - 10 * position);
        n.bottom = static_cast<int16_t>(n.top + 20);
        n.position = position;
        n.value = 5;
        return n;
    };
    auto sign = [](NoteRecord& n, bool onItsHead, int16_t code = kMarkFlat) {
        NoteMark& m = n.marks[n.markCount++];
        m.code = code;
        m.left = onItsHead ? n.left : static_cast<int16_t>(n.left - 22);
        m.right = onItsHead ? n.right : static_cast<int16_t>(n.left - 4);
        m.top = n.top;
        m.bottom = n.bottom;
    };
    struct Case {
        const char* what;
        int signs;  // 0 none, 1 on the upper head, 2 on both, 3 a boxed sign on the upper head, 4 a natural
                    // on the upper head, 5 naturals on both
        int32_t end;
    };
    const Case cases[] = {
        {"a sign on one head", 1, 1674 - 25},    {"a natural on one head", 4, 1674 - 20},
        {"naturals on two heads", 5, 1674 - 50}, {"signs on two heads", 2, 1674 - 50},
        {"a sign with its own box", 3, 1674},    {"no sign", 0, 1674},
    };
    for (const Case& c : cases) {
        NoteRecord notes[3] = {head(1545, 24), head(1674, 24), head(1674, 21)};
        if (c.signs == 1 || c.signs == 2) {
            sign(notes[1], true);
        }
        if (c.signs == 2) {
            sign(notes[2], true);
        }
        if (c.signs == 3) {
            sign(notes[1], false);
        }
        if (c.signs == 4 || c.signs == 5) {
            sign(notes[1], true, kMarkNatural);
        }
        if (c.signs == 5) {
            sign(notes[2], true, kMarkNatural);
        }
        const int32_t count = 3;
        int32_t end = 1700;
        DotWindowLimit(&end, 0, notes, &count, 10.0);
        EXPECT_EQ(end, c.end) << c.what;
    }
}

}  // namespace
