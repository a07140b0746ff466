// The column sweep on drawn bar lines: staves of gap 20 (a stave 80 pixels high, unit 3, exact unit 3.2),
// the engine's description built by hand where a repeat must be confirmed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "recognition/reading/user_cancel.h"
#include "stages/barlines/column_barlines.h"
#include "stages/symbol_arrays.h"
#include "stages/tests/engine_test_page.h"

namespace {

struct InkRun {
    int left, width;
};

class ColumnBarlinesTest : public EngineTestPage {
protected:
    void TearDown() override {
        MainPageBuffer.pictureInfo.width = 0;
        MainPageBuffer.pictureInfo.height = 0;
        MainPageBuffer.resolution = 0;
        EngineTestPage::TearDown();
    }
    // The description's staves and a page of the same size with their lines drawn.
    void Make(const std::vector<int>& systems, uint16_t kind = kStaveOrdinary) {
        MakePage(systems);
        for (StaveRecord& s : staves_) {
            s.kind = kind;
            s.valueB = 2;
            s.linkA = s.linkB = -1;
        }
        width_ = 700;
        height_ = kFirstTop + kStaveStep * static_cast<int>(systems.size()) + 60;
        rowBytes_ = 4 * ((width_ + 31) / 32);
        bits_.assign(size_t(rowBytes_ * height_), 0);
        // The description marks the columns of the page being read.
        MainPageBuffer.pictureInfo.width = width_;
        MainPageBuffer.pictureInfo.height = height_;
        for (const StaveRecord& s : staves_) {
            for (int k = 0; k < 5; ++k) {
                Fill(s.leftX, s.topY + 20 * k, s.rightX, s.topY + 20 * k + 1);
            }
        }
        for (int i = 0; i < static_cast<int>(systems.size()); ++i) {
            Mscript_NewBar(systems[i], 0);
        }
    }
    void Fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                bits_[size_t(y * rowBytes_ + x / 8)] |= uint8_t(1 << (x % 8));
            }
        }
    }
    // Dark runs across the whole height of stave i.
    void Draw(int stave, const std::vector<InkRun>& runs) {
        const StaveRecord& s = staves_[size_t(stave)];
        for (const InkRun& r : runs) {
            Fill(r.left, s.topY, r.left + r.width - 1, s.bottomY + 1);
        }
    }
    bool Sweep(int stave, bool checkEngine) {
        const BitPage page{bits_.data(), rowBytes_ / 4 - 1, width_, height_};
        return FindBarlinesByColumns(page, rowBytes_, staves_.data(), StaveCount(), stave, symbols_, &count_,
                                     stave, checkEngine);
    }
    std::string Found() const {
        std::string out;
        for (int i = 0; i < count_; ++i) {
            out += std::to_string(symbols_[i].kind) + ":" + std::to_string(symbols_[i].left) + "-" +
                   std::to_string(symbols_[i].right) + " ";
        }
        return out;
    }

    int width_ = 0, height_ = 0, rowBytes_ = 0;
    std::vector<uint8_t> bits_;
    SymbolRecord symbols_[kSymbolsAllocated];
    int32_t count_ = 0;
};

TEST_F(ColumnBarlinesTest, ScaleOfTheTestStave) {
    Make({0});
    SetStaffScale(staves_.data(), 0);
    EXPECT_EQ(ScaleUnit(), 3);
    EXPECT_EQ(HalfScaleUnit(), 2);
    EXPECT_FLOAT_EQ(ScaleUnitExact(), 3.2f);
}

// Without the engine (tablature) every kind is added; one run's kind follows its width.
TEST_F(ColumnBarlinesTest, TablatureRunsByWidth) {
    struct Case {
        std::vector<InkRun> runs;
        std::string found;
    };
    const Case cases[] = {
        {{{300, 12}}, "48:300-312 "},
        {{{300, 13}}, "54:300-313 "},
        {{{300, 32}}, ""},  // a beam or a block of text
        {{{300, 3}, {309, 10}}, "51:300-319 "},
        {{{300, 10}, {316, 3}}, "50:300-319 "},
        {{{300, 3}, {309, 3}}, "54:300-312 "},
        {{{300, 3}, {309, 3}, {318, 3}}, "52:300-318 "},
    };
    for (const Case& c : cases) {
        Make({0}, kStaveTablature);
        Draw(0, c.runs);
        count_ = 0;
        EXPECT_TRUE(Sweep(0, false));
        EXPECT_EQ(Found(), c.found) << "first run at " << c.runs[0].left << " width " << c.runs[0].width;
        EngineFreeAll(true);
    }
}

// With the engine trusted, only repeats it confirms are added, and a thin-thick pair at the right end of
// the page's last stave is a final bar line.
TEST_F(ColumnBarlinesTest, NormalStaveAddsConfirmedRepeatsOnly) {
    struct Case {
        std::vector<InkRun> runs;
        int stave;
        bool confirmed;
        std::string found;
    };
    const Case cases[] = {
        {{{300, 3}, {309, 10}}, 0, true, "51:300-319 "},
        {{{300, 10}, {316, 3}}, 0, true, "50:300-319 "},
        {{{300, 3}, {309, 3}}, 0, true, "54:300-312 "},
        {{{300, 3}, {309, 3}, {318, 3}}, 0, true, "52:300-318 "},
        {{{300, 3}}, 0, true, ""},  // the description's own bar lines come from elsewhere
        {{{300, 3}, {309, 10}}, 0, false, ""},
        {{{640, 3}, {649, 10}}, 1, true, "55:640-659 "},
        {{{640, 3}, {649, 10}}, 0, true, "51:640-659 "},  // not the page's last stave
    };
    for (const Case& c : cases) {
        Make({0, 1});
        Draw(c.stave, c.runs);
        if (c.confirmed) {
            const InkRun& last = c.runs.back();
            CloseBar(c.stave, 0, c.runs[0].left, last.left + last.width - 1);
        }
        count_ = 0;
        EXPECT_TRUE(Sweep(c.stave, true));
        EXPECT_EQ(Found(), c.found) << "stave " << c.stave << " first run at " << c.runs[0].left;
        EngineFreeAll(true);
    }
}

// A scan binarised from grey may leave one thin line of a double bar line half as wide again as the other
// (five pixels and three, the unit 3.2): the pair is still a double bar line, as a repeat's thick line is
// at least two units wide. One of seven pixels before or after a thin line makes a repeat.
TEST_F(ColumnBarlinesTest, TwoThinLinesOfUnequalWidthAreADoubleBarLine) {
    struct Case {
        std::vector<InkRun> runs;
        std::string found;
    } const cases[] = {
        {{{300, 5}, {309, 3}}, "54:300-312 "},
        {{{300, 3}, {307, 5}}, "54:300-312 "},
        {{{300, 7}, {313, 3}}, "50:300-316 "},
        {{{300, 3}, {309, 7}}, "51:300-316 "},
    };
    for (const Case& c : cases) {
        Make({0, 1});
        Draw(0, c.runs);
        const InkRun& last = c.runs.back();
        CloseBar(0, 0, c.runs[0].left, last.left + last.width - 1);
        count_ = 0;
        EXPECT_TRUE(Sweep(0, true));
        EXPECT_EQ(Found(), c.found) << "runs " << c.runs[0].width << " and " << last.width;
        EngineFreeAll(true);
    }
}

// A stem across the stave beside a bar line darkens its columns as a second line would, and the pair read
// as a double bar line, which ends the piece there for the passes after. Where the description holds the
// stem's chord, the bar line is the description's own single one, and a final bar line after an up stem is
// read from its own thin line; a semibreve, which has no stem, leaves a double bar line beside it one.
TEST_F(ColumnBarlinesTest, AStemBesideABarLineIsNoSecondLine) {
    struct Case {
        const char* what;
        std::vector<InkRun> runs;
        NoteShape shape;
        bool stemUp;
        int stemX;
        std::string found;
    };
    const Case cases[] = {
        {"an up stem before a single bar line", {{290, 3}, {299, 3}}, NoteShape::Solid, true, 291, ""},
        {"a down stem after a single bar line", {{300, 3}, {309, 3}}, NoteShape::Minim, false, 310, ""},
        {"an up stem before a final bar line",
         {{290, 3}, {299, 3}, {308, 10}},
         NoteShape::Solid,
         true,
         291,
         "51:299-318 "},
        {"a down stem after a final bar line",
         {{300, 3}, {309, 10}, {339, 3}},
         NoteShape::Minim,
         false,
         339,
         "51:300-319 "},
        {"a semibreve beside a double bar line",
         {{300, 3}, {309, 3}},
         NoteShape::SBreve,
         true,
         301,
         "54:300-312 "},
    };
    for (const Case& c : cases) {
        Make({0});
        Draw(0, c.runs);
        ScoreChord chord;
        Mscript_InitChord(chord);
        chord.notes[0].shape = static_cast<uint8_t>(c.shape);
        chord.virtualstem = c.shape == NoteShape::SBreve ? 1 : 0;
        chord.stemup = c.stemUp ? 1 : 0;
        // The box runs from the down stem's column to the up stem's, the head between them.
        chord.boxLeft = c.stemUp ? c.stemX - 22 : c.stemX;
        chord.boxRight = c.stemUp ? c.stemX : c.stemX + 22;
        chord.boxTop = 40, chord.boxBottom = 150;
        Mscript_AddChords(0, 0, &chord, 1);
        const InkRun& last = c.runs.back();
        CloseBar(0, 0, c.runs[0].left, last.left + last.width - 1);
        count_ = 0;
        EXPECT_TRUE(Sweep(0, true));
        EXPECT_EQ(Found(), c.found) << c.what;
        EngineFreeAll(true);
    }
}

// Columns the description occupies are passed over with the state kept: ink under an engine symbol
// between the two runs of an end repeat would otherwise read as a second run and make three.
TEST_F(ColumnBarlinesTest, MaskedColumnsKeepTheState) {
    for (bool masked : {false, true}) {
        Make({0});
        Draw(0, {{300, 3}, {304, 2}, {309, 10}});
        if (masked) {
            ScoreClef clef{};
            clef.x = 305, clef.y = 100;
            const ObjectRef o = Object(304, 70, 306, 130);
            clef.objtype = o.type, clef.objindex = o.index;
            Mscript_AddClef(0, 0, clef);
        }
        CloseBar(0, 0, 300, 318);
        count_ = 0;
        EXPECT_TRUE(Sweep(0, true));
        EXPECT_EQ(Found(), masked ? "51:300-319 " : "52:300-309 ") << (masked ? "masked" : "open");
        EngineFreeAll(true);
    }
}

// Dotted, dashed, short and tick bar lines on a five-line stave become single bar lines; marks that only
// look like them (repeat dots, a dot column beside a head, a stroke going on above the stave, a block too
// wide for a bar line, a head on the top line) stay the other stages' to read. The stave's lines lie at 60 +
// 20k, two rows thick.
TEST_F(ColumnBarlinesTest, BrokenBarLinesOnANormalStave) {
    struct Box {
        int x0, y0, x1, y1;
    };
    auto dots = [](int x, int size, std::vector<int> spaces) {
        std::vector<Box> boxes;
        for (int j : spaces) {
            const int middle = 60 + 20 * j + 11;
            boxes.push_back({x, middle - size / 2, x + size - 1, middle - size / 2 + size - 1});
        }
        return boxes;
    };
    std::vector<Box> dashed;
    for (int k = 0; k < 5; ++k) {
        dashed.push_back({300, 60 + 20 * k - 5, 302, 60 + 20 * k + 6});
    }
    std::vector<Box> besideHead = dots(300, 6, {0, 1, 2, 3});
    besideHead.push_back({280, 88, 293, 94});
    std::vector<Box> onAbove = dots(300, 6, {0, 1, 2, 3});
    onAbove.push_back({302, 20, 303, 71});
    // Specks of two pixels each, as a noisy scan leaves them: two in the spaces beside the dots, one
    // above the stave, past a dash's reach.
    std::vector<Box> speckled = dots(300, 6, {0, 1, 2, 3});
    speckled.insert(speckled.end(), {{290, 75, 290, 76}, {312, 110, 313, 110}, {301, 45, 302, 45}});
    std::vector<Box> besideBlot = dots(300, 6, {0, 1, 2, 3});
    besideBlot.push_back({290, 74, 292, 76});
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        std::string found;
    };
    const Case cases[] = {
        {"dotted", dots(300, 6, {0, 1, 2, 3}), "48:300-305 "},
        {"dashed", dashed, "48:300-302 "},
        {"short", {{300, 80, 302, 121}}, "48:300-302 "},
        {"solid, the description's", {{300, 60, 302, 141}}, ""},
        {"repeat dots", dots(300, 6, {1, 2}), ""},
        {"dots beside a head", besideHead, ""},
        {"a stroke going on above the stave", onAbove, ""},
        {"too wide", dots(300, 12, {0, 1, 2, 3}), ""},
        {"dotted, among specks", speckled, "48:300-305 "},
        {"dotted, beside a blot of nine pixels", besideBlot, ""},
        {"a tick across the top line", {{300, 50, 302, 71}}, "48:300-302 "},
        {"a tick beside a head in the top space", {{300, 50, 302, 71}, {310, 64, 330, 77}}, ""},
        {"a tick beside a speck", {{300, 50, 302, 71}, {310, 90, 311, 90}}, "48:300-302 "},
        {"a stroke from far above, a stem", {{300, 20, 302, 71}}, ""},
        {"a stroke that stops at the top line", {{300, 50, 302, 61}}, ""},
        {"a note on the top line", {{290, 52, 313, 67}}, ""},
    };
    for (const Case& c : cases) {
        Make({0});
        for (const Box& b : c.boxes) {
            Fill(b.x0, b.y0, b.x1, b.y1);
        }
        count_ = 0;
        EXPECT_TRUE(Sweep(0, true));
        EXPECT_EQ(Found(), c.found) << c.what;
        EngineFreeAll(true);
    }
}

// Impossible staves, a stave off the page and a full array add nothing and never read outside the page.
TEST_F(ColumnBarlinesTest, BadInputAddsNothing) {
    Make({0}, kStaveTablature);
    Draw(0, {{300, 12}});
    EXPECT_TRUE(Sweep(-1, false));
    EXPECT_TRUE(Sweep(5, false));
    EXPECT_EQ(count_, 0);
    count_ = kMaxSymbols;
    EXPECT_TRUE(Sweep(0, false));
    EXPECT_EQ(count_, kMaxSymbols);
    count_ = 0;
    staves_[0].topY = -200;
    staves_[0].bottomY = -120;
    staves_[0].leftX = -50;
    staves_[0].rightX = 30000;
    EXPECT_TRUE(Sweep(0, false));
    staves_[0].topY = static_cast<int16_t>(height_ - 10);
    staves_[0].bottomY = static_cast<int16_t>(height_ + 70);
    EXPECT_TRUE(Sweep(0, false));
    // A normal stave reaching past the page: the search for broken bar lines stays inside it too.
    staves_[0].kind = kStaveOrdinary;
    for (const int top : {-40, height_ - 50}) {
        staves_[0].topY = static_cast<int16_t>(top);
        staves_[0].bottomY = static_cast<int16_t>(top + 80);
        EXPECT_TRUE(Sweep(0, true));
    }
}

// A one-line stave looks a second time with a narrow band, so that a short line through it alone counts.
TEST_F(ColumnBarlinesTest, OneLineStaveNarrowBand) {
    Make({0}, kStaveFewLines);
    staves_[0].lines = 1;
    staves_[0].bottomY = staves_[0].topY;
    staves_[0].measuredSpacing = 20.0;
    bits_.assign(bits_.size(), 0);
    Fill(40, 60, 660, 61);
    // A stroke 2 gaps high through the line: too short for the wide band of 3 gaps alone.
    Fill(300, 40, 302, 80);
    MainPageBuffer.resolution = 300;
    EXPECT_TRUE(Sweep(0, false));
    // Only a column that leaves the light state takes the narrow look: the run is read from its first
    // column to the next, where the wide band alone no longer counts it dark.
    EXPECT_EQ(Found(), "48:300-301 ");
}

}  // namespace

namespace {

// Random ink and staves reaching past the page's edges, under the sanitizers.
TEST_F(ColumnBarlinesTest, RandomInkStaysInsideThePage) {
    uint32_t seed = 3;
    auto next = [&](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % range);
    };
    for (uint16_t kind : {kStaveOrdinary, kStaveTablature, kStaveFewLines}) {
        Make({0, 0, 1}, kind);
        for (int i = 0; i < 200; ++i) {
            const int x = next(690), y = next(height_ - 10);
            Fill(x, y, x + next(10), y + next(10));
        }
        for (StaveRecord& s : staves_) {
            s.lines = static_cast<int16_t>(kind == kStaveFewLines ? 1 + next(2) : 5);
            s.leftX = static_cast<int16_t>(next(100) - 50);
            s.rightX = static_cast<int16_t>(600 + next(400));
            s.topY = static_cast<int16_t>(next(height_ + 100) - 50);
            s.bottomY = static_cast<int16_t>(s.topY + (s.lines - 1) * 20);
            s.measuredSpacing = 20.0;
        }
        for (int stave = 0; stave < StaveCount(); ++stave) {
            count_ = 0;
            EXPECT_TRUE(Sweep(stave, kind == kStaveOrdinary));
            EXPECT_LE(count_, kMaxSymbols);
        }
        EngineFreeAll(true);
    }
}

}  // namespace
