// Readings with the shipped references: glyph pictures of the generator (tests/data) classified alone,
// broken into two atoms, flagged with their hooks, and stacked into a time signature on a stave.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_folder.h"
#include "engine/edge_features.h"
#include "engine/engine_driver.h"
#include "engine/graph/object_graph.h"
#include "engine/heap_arena.h"
#include "engine/maths/integer_maths.h"
#include "engine/music_references.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/tests/objects_test_support.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/symbols/symbol_atoms.h"
#include "engine/symbols/symbol_classifier.h"
#include "engine/symbols/symbol_recognition.h"

namespace {

// A P1 picture cut to its ink.
struct Glyph {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

Glyph ReadGlyph(const char* name) {
    std::ifstream in(std::string(TESSARELLE_SOURCE_DIR) + "/engine/symbols/tests/data/" + name);
    std::string token, text;
    std::getline(in, token);
    std::vector<std::string> words;
    while (std::getline(in, text))
        if (!text.empty() && text[0] != '#')
            words.push_back(text);
    std::istringstream head(words.at(0));
    int w = 0, h = 0;
    head >> w >> h;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (words.at(size_t(y + 1))[size_t(x)] == '1')
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    Glyph g;
    g.width = x1 - x0 + 1;
    g.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            g.pixels.push_back(words[size_t(y + 1)][size_t(x)] == '1');
    return g;
}

class SymbolReadingsTest : public ObjectsTest {
protected:
    void SetUp() override {
        Data_SetFolder((std::string(TESSARELLE_SOURCE_DIR) + "/resources/Velnor").c_str());
        Heap_Init();
        Imath_InitTables();
        Edgefeat_Init();
        ASSERT_EQ(Muslref_Load(), nullptr);
    }
    void TearDown() override {
        ObjectsTest::TearDown();
        Data_SetFolder("");
    }
};

// The atom of the glyph's columns [x0, x1) placed with its top-left corner at (top, left).
int32_t AtomOf(const Glyph& g, int x0, int x1, int32_t top, int32_t left) {
    const int w = x1 - x0;
    uint32_t* bits = nullptr;
    EXPECT_TRUE(Heap_AllocZeroOf(bits, (int64_t(w) * g.height + 31) / 32 * 4));
    for (int y = 0; y < g.height; ++y)
        for (int x = x0; x < x1; ++x)
            if (g.At(x, y)) {
                const int64_t b = int64_t(y) * w + (x - x0);
                bits[b >> 5] |= 1u << (b & 31);
            }
    return Fssatoms_Add(top, left + x0, g.height, w, bits, -1, -1, -1, 0);
}

TEST_F(SymbolReadingsTest, GlyphsReadAsTheirCodes) {
    Scale_SetSpace(20 * 1024);
    struct Case {
        const char* file;
        int32_t code;
    };
    for (const Case& c : {Case{"code90.pbm", 90}, Case{"code403.pbm", 403}, Case{"code404.pbm", 404},
                          Case{"code63.pbm", 63}}) {
        const Glyph g = ReadGlyph(c.file);
        const MclassifResult r = Mclassif_Match(g.pixels.data(), g.width, g.height, -1);
        ASSERT_GE(r.count, 1) << c.file;
        EXPECT_EQ(r.codes[0], c.code) << c.file;
        EXPECT_LT(r.costs[0], 1024) << c.file;
    }
    // A flag of three hooks counts them, up and down alike.
    const Glyph flag = ReadGlyph("code63.pbm");
    EXPECT_EQ(Mclassif_CountHooks(flag.pixels.data(), flag.width, flag.height, true, -1), 3);
    // An image far too large for every reference reads nothing.
    const std::vector<uint8_t> block(400 * 400, 1);
    EXPECT_EQ(Mclassif_Match(block.data(), 400, 400, -1).count, 0);
}

TEST_F(SymbolReadingsTest, ASharpBrokenInTwoAtomsReadsAsOneSharp) {
    const Glyph sharp = ReadGlyph("code90.pbm");
    LoadPlainPage(TestPicture(400, 300), 20 * 1024);
    const int half = sharp.width / 2;
    const int32_t atoms[2] = {AtomOf(sharp, 0, half, 100, 200), AtomOf(sharp, half, sharp.width, 100, 200)};
    Fssrecog_Cluster(atoms, 2);
    ASSERT_GE(Fixsym_Count(), 1);
    EXPECT_EQ(Fixsym_Type(0), 90);
    const EngineBox b = Fixsym_Box(0);
    EXPECT_EQ(b.left, 200);
    EXPECT_EQ(b.right, 200 + sharp.width);
    EXPECT_EQ(b.top, 100);
    EXPECT_EQ(b.bottom, 100 + sharp.height);
    EXPECT_NE(Mocg_FindNode(90, 0), nullptr);
    // Every reading of the part is a symbol, each associated with the others.
    for (int32_t i = 1; i < Fixsym_Count(); ++i) {
        const EngineBox o = Fixsym_Box(i);
        EXPECT_EQ(o.left, b.left);
        EXPECT_EQ(Mocg_CostTo(Mocg_FindNode(Fixsym_Type(i), i), Mocg_FindNode(90, 0)), -1);
    }
}

// A sharp and a natural stand on two uprights, one each side, and a flat on one at its left; where a
// neighbour took a sharp's stroke, the other is still aside. The wavy line that rolls a chord, cut from a
// page as the classifier meets it, has its one upright down its middle: it came nearest a sharp's
// references, and reads as neither a sharp nor a natural.
TEST_F(SymbolReadingsTest, AnArpeggioLineReadsAsNoSharp) {
    Scale_SetSpace(20 * 1024);
    struct Case {
        const char* file;
        bool middle;
        int32_t code;
    };
    for (const Case& c :
         {Case{"code90.pbm", false, 90}, Case{"code92.pbm", false, 92}, Case{"code91.pbm", false, 91},
          Case{"sharp-without-its-right-stroke.pbm", false, 90}}) {
        const Glyph g = ReadGlyph(c.file);
        EXPECT_EQ(Mclassif_OneMiddleUpright(g.pixels.data(), g.width, g.height), c.middle) << c.file;
        const MclassifResult r = Mclassif_Match(g.pixels.data(), g.width, g.height, -1);
        ASSERT_GE(r.count, 1) << c.file;
        EXPECT_EQ(r.codes[0], c.code) << c.file;
    }
    const Glyph line = ReadGlyph("arpeggio-line.pbm");
    EXPECT_TRUE(Mclassif_OneMiddleUpright(line.pixels.data(), line.width, line.height));
    const MclassifResult r = Mclassif_Match(line.pixels.data(), line.width, line.height, -1);
    for (int k = 0; k < r.count; ++k) {
        EXPECT_NE(r.codes[k], 90) << "reading " << k;
        EXPECT_NE(r.codes[k], 92) << "reading " << k;
    }
    // A bare upright in the middle of nothing else is one too; a blank picture has none.
    std::vector<uint8_t> bar(9 * 30, 0);
    for (int y = 0; y < 30; ++y)
        bar[size_t(y * 9 + 4)] = 1;
    EXPECT_TRUE(Mclassif_OneMiddleUpright(bar.data(), 9, 30));
    const std::vector<uint8_t> blank(20 * 20, 0);
    EXPECT_FALSE(Mclassif_OneMiddleUpright(blank.data(), 20, 20));
}

// Two figures stacked into a time signature on a stave (lines at 100, 120, ..., 180; the figures fill its
// upper and lower halves), classified as the classifier's candidates come: without their stave lines.
MclassifResult StackedSignature(const Glyph& upper, const Glyph& lower, int32_t* anchor) {
    TestPicture p(1400, 300);
    DrawStave(p, {100, 1300, 100});
    const int left = 600;
    const auto draw = [&](const Glyph& g, int top) {
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.At(x, y))
                    p.Set(top + y, left + x);
    };
    draw(upper, 100 + (40 - upper.height) / 2);
    draw(lower, 141 + (40 - lower.height) / 2);
    LoadStavePage(p);
    Findstav_EraseLines();
    const int right = left + std::max(upper.width, lower.width);
    EXPECT_TRUE(Mclassif_IsTimeSigShape(0, left, 100, right, 181));
    std::vector<uint8_t> image;
    for (int y = 100; y < 181; ++y)
        for (int x = left; x < right; ++x)
            image.push_back(uint8_t(Onebpp_GetPixel(Onebpp_Page().block, y, x)));
    return Mclassif_Classify(image.data(), left, 100, right, 181, anchor);
}

TEST_F(SymbolReadingsTest, ThreeOverFourOnAStaveReadsAsATimeSignature) {
    int32_t anchor = 0;
    const MclassifResult r = StackedSignature(ReadGlyph("code403.pbm"), ReadGlyph("code404.pbm"), &anchor);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.codes[0], 1032);
    EXPECT_LT(r.costs[0], 2 * 1024 / 3);  // a third of the two numerals' costs together
    EXPECT_EQ(anchor, 140);
}

}  // namespace

namespace {

void DrawGlyph(TestPicture& p, const Glyph& g, int top, int left) {
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.At(x, y))
                p.Set(top + y, left + x);
}

// The page's components found and the whole step run on them, at a space of 20 pixels.
void RunTheStep(const TestPicture& p) {
    LoadPlainPage(p, 20 * 1024);
    Onebpp_SaveCopy();
    Concomp_Init();
    Concomp_Label(1000, 900, 1600);
    Onebpp_RestoreCopy();
    Fssrecog_Run();
}

// A quaver rest hanging from a stave line on a grey scan keeps two rows of the swollen line over its tip: two
// percent of a space too tall for one of its references and too far from the other, it read as nothing, and
// the bar lost its rest. Its rows within the line's reach are cut away and it reads as the rest it is, in
// the box below the line. The same picture away from every line is left unread, and so is one hanging from a
// line that reads as no rest without those rows either (a flag's hooks under a line). A quaver rest from the
// second line to the fourth, a row of each line kept, was taken for a sharp at three times a rest's cost and
// the bar lost its rest: it too is read as the rest without the rows. A sharp hanging from the line keeps its
// own reading, which costs less than any rest the cut shape makes.
TEST_F(SymbolReadingsTest, AShortRestThatTookRowsOfItsLineIsReadWithoutThem) {
    // Lines of 3 rows from rows 100, 116, 133, 149 and 166: the page's stave space of 16.5 px.
    TestPicture p(1400, 300);
    for (const int top : {100, 116, 133, 149, 166}) {
        DrawStave(p, {100, 1300, top, 1, 16, 3});
    }
    LoadStavePage(p);
    const Glyph rest = ReadGlyph("quaver-rest-under-a-blurred-line.pbm");
    const Glyph flag = ReadGlyph("code63.pbm");
    const Glyph lineToLine = ReadGlyph("quaver-rest-from-line-to-line.pbm");
    const Glyph sharp = ReadGlyph("code90.pbm");
    const int32_t line = Findstav_LineY(0, 1, 600);
    struct Case {
        const char* what;
        const Glyph& glyph;
        int32_t top;
        int32_t code;  // 0: no symbol
        int32_t symbolTop;
    };
    const Case cases[] = {
        {"rest hanging from the line", rest, line + 1, 44, line + 3},
        {"rest away from the lines", rest, 240, 0, 0},
        {"flag hanging from the line", flag, line + 1, 0, 0},
        {"rest from the second line to the fourth", lineToLine, line + 1, 44, line + 3},
        {"sharp hanging from the line", sharp, line + 1, 0, 0},
    };
    for (const Case& c : cases) {
        const int32_t before = Fixsym_Count();
        const int32_t atom = AtomOf(c.glyph, 0, c.glyph.width, c.top, 600);
        Fssrecog_Cluster(&atom, 1);
        std::vector<int32_t> rests;
        for (int32_t i = before; i < Fixsym_Count(); ++i) {
            if (Fixsym_Type(i) >= 43 && Fixsym_Type(i) <= 47) {
                rests.push_back(i);
            }
        }
        if (c.code == 0) {
            EXPECT_TRUE(rests.empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(rests.empty()) << c.what;
        EXPECT_EQ(Fixsym_Type(rests[0]), c.code) << c.what;
        EXPECT_EQ(Fixsym_Box(rests[0]).top, c.symbolTop) << c.what;
        EXPECT_EQ(Fixsym_Box(rests[0]).bottom, c.top + c.glyph.height) << c.what;
    }
}

// The pedal mark "Ped." ends in a dot on its baseline, which small print may set touching the d: the one
// shape, cut from a page set at 14 points, is then wider than the mark's references and read as nothing.
// The columns at its right inked only in its lowest rows, no wider than half a space, are cut away and the
// mark read again. Without the dot it reads as the mark; a sharp with a dot against it reads as no mark.
TEST_F(SymbolReadingsTest, APedalMarksDotTouchingItIsReadAsTheMark) {
    LoadPlainPage(TestPicture(600, 300), 14846);
    const Glyph touching = ReadGlyph("pedal-mark-dot-touching.pbm");
    Glyph undotted = touching;
    undotted.width = touching.width - 6;
    undotted.pixels.clear();
    for (int y = 0; y < touching.height; ++y) {
        for (int x = 0; x < undotted.width; ++x) {
            undotted.pixels.push_back(touching.At(x, y));
        }
    }
    const Glyph sharp = ReadGlyph("code90.pbm");
    Glyph dottedSharp = sharp;
    dottedSharp.width = sharp.width + 5;
    dottedSharp.pixels.clear();
    for (int y = 0; y < sharp.height; ++y) {
        for (int x = 0; x < dottedSharp.width; ++x) {
            dottedSharp.pixels.push_back(x < sharp.width ? sharp.At(x, y) : (y >= sharp.height - 5 ? 1 : 0));
        }
    }
    struct Case {
        const char* what;
        const Glyph& glyph;
        bool pedalRead;
    };
    const Case cases[] = {
        {"the mark with its dot touching it", touching, true},
        {"the mark without its dot", undotted, true},
        {"a sharp with a dot against it", dottedSharp, false},
    };
    int32_t left = 20;
    for (const Case& c : cases) {
        const int32_t before = Fixsym_Count();
        const int32_t atom = AtomOf(c.glyph, 0, c.glyph.width, 100, left);
        Fssrecog_Cluster(&atom, 1);
        bool pedalRead = false;
        for (int32_t i = before; i < Fixsym_Count(); ++i) {
            pedalRead = pedalRead || Fixsym_Type(i) == kFixtypePedalEngage;
        }
        EXPECT_EQ(pedalRead, c.pedalRead) << c.what;
        left += 110;
    }
}

// The whole step on a page: a sharp and a bar wider than any cluster may be.
TEST_F(SymbolReadingsTest, TheStepReadsThePagesPiecesAndLeavesOutTheWidest) {
    const Glyph sharp = ReadGlyph("code90.pbm");
    TestPicture p(600, 300);
    DrawGlyph(p, sharp, 100, 100);
    DrawBox(p, 200, 200, 204, 200 + 130);  // 130 px: wider than six spaces of 20 px
    RunTheStep(p);
    ASSERT_EQ(Fssatoms_Count(), 2);
    ASSERT_GE(Fixsym_Count(), 1);
    for (int32_t i = 0; i < Fixsym_Count(); ++i)
        EXPECT_LT(Fixsym_Box(i).bottom, 200) << "a symbol of the wide bar: " << Fixsym_Type(i);
    EXPECT_EQ(Fixsym_Type(0), 90);
    EXPECT_EQ(Fixsym_Box(0).left, 100);
}

// Two sharps set close and joined by a bar of ink, as blur joins symbols set against each other: the one
// component reads as nothing, and is read as its two pieces when the column between them holds at most
// half a space of ink (a bar of 10 rows at a space of 20 pixels; thinner joints the heads' split pass
// already cuts). Joined by a bar most of a space thick, the pair stays one unread component.
TEST_F(SymbolReadingsTest, TwoTouchingSymbolsAreReadApartAtAThinJoint) {
    const Glyph sharp = ReadGlyph("code90.pbm");
    TestPicture p(700, 300);
    const int gap = 6, thin = 100, thick = 400;  // the pairs' left ends
    for (const int left : {thin, thick}) {
        const int second = left + sharp.width + gap;
        DrawGlyph(p, sharp, 100, left);
        DrawGlyph(p, sharp, 100, second);
        const int joint = left == thin ? 10 : 16, middle = 100 + sharp.height / 2;
        DrawBox(p, middle, left + sharp.width - 2, middle + joint, second + 2);
    }
    RunTheStep(p);
    int apart = 0, joined = 0;
    for (int32_t i = 0; i < Fixsym_Count(); ++i) {
        if (Fixsym_Type(i) == 90) {
            (Fixsym_Box(i).left < thick ? apart : joined) += 1;
        }
    }
    EXPECT_EQ(apart, 2);
    EXPECT_EQ(joined, 0);
}

}  // namespace

namespace {

TEST_F(SymbolReadingsTest, TheBraceTestKnowsABraceFromOtherTallShapes) {
    Scale_SetSpace(20 * 1024);
    const Glyph brace = ReadGlyph("code800.pbm");
    EXPECT_TRUE(Mclassif_IsBrace(brace.pixels.data(), brace.width, brace.height));
    // A plain bar of the same height, and sizes outside the test's range, are no brace.
    const std::vector<uint8_t> bar(size_t(6 * brace.height), 1);
    EXPECT_FALSE(Mclassif_IsBrace(bar.data(), 6, brace.height));
    EXPECT_FALSE(Mclassif_IsBrace(brace.pixels.data(), 1, 7));
    const std::vector<uint8_t> wide(251 * 20, 1);
    EXPECT_FALSE(Mclassif_IsBrace(wide.data(), 251, 20));
    // A sharp is no brace either.
    const Glyph sharp = ReadGlyph("code90.pbm");
    EXPECT_FALSE(Mclassif_IsBrace(sharp.pixels.data(), sharp.width, sharp.height));
}

}  // namespace

namespace {

// Figures side by side with the columns of paper between them, as a count over a multi-bar rest is set.
Glyph SideBySide(const std::vector<Glyph>& figures, int paper) {
    Glyph row;
    for (const Glyph& f : figures) {
        row.height = std::max(row.height, f.height);
    }
    for (size_t i = 0; i < figures.size(); ++i) {
        row.width += figures[i].width + (i > 0 ? paper : 0);
    }
    row.pixels.assign(size_t(row.width) * row.height, 0);
    int left = 0;
    for (const Glyph& f : figures) {
        const int top = row.height - f.height;  // on one baseline
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                row.pixels[size_t((top + y) * row.width + left + x)] = f.At(x, y);
        left += f.width + paper;
    }
    return row;
}

// The columns [x0, x1) of a glyph.
Glyph Columns(const Glyph& g, int x0, int x1) {
    Glyph part;
    part.width = x1 - x0;
    part.height = g.height;
    for (int y = 0; y < g.height; ++y)
        for (int x = x0; x < x1; ++x)
            part.pixels.push_back(g.At(x, y));
    return part;
}

// The twelve's one: its columns up to the first column of paper between its figures.
Glyph TwelvesOne(const Glyph& twelve) {
    int oneEnd = twelve.width / 3;
    for (int x = 1; x < twelve.width - 1; ++x) {
        bool paper = true;
        for (int y = 0; y < twelve.height && paper; ++y)
            paper = twelve.At(x, y) == 0;
        if (paper) {
            oneEnd = x;
            break;
        }
    }
    return Columns(twelve, 0, oneEnd);
}

// The time figures the tests read, drawn by the reference generator, and the one cut from the twelve.
struct TimeFigures {
    Glyph two = ReadGlyph("code402.pbm"), three = ReadGlyph("code403.pbm"), four = ReadGlyph("code404.pbm"),
          five = ReadGlyph("code405.pbm"), twelve = ReadGlyph("code412.pbm");
    Glyph one = TwelvesOne(twelve);
};

TEST_F(SymbolReadingsTest, NumbersReadInTheTimeFigures) {
    Scale_SetSpace(20 * 1024);
    const TimeFigures f;
    const Glyph &three = f.three, &four = f.four, &five = f.five, &twelve = f.twelve, &one = f.one;
    const Glyph sharp = ReadGlyph("code90.pbm");
    struct Case {
        const char* what;
        Glyph picture;
        int32_t number;
    };
    const Case cases[] = {
        {"3", three, 3},
        {"34: no teen", SideBySide({three, four}, 6), -1},
        {"12, its figures apart", twelve, 12},
        {"13, its figures touching", SideBySide({one, three}, 0), 13},
        {"14, its figures apart", SideBySide({one, four}, 4), 14},
        {"15, its figures apart", SideBySide({one, five}, 4), 15},
        {"15, its figures touching", SideBySide({one, five}, 0), 15},
        {"11, its figures apart", SideBySide({one, one}, 4), 11},
        {"11, its figures touching", SideBySide({one, one}, 0), 11},
        {"45: no teen", SideBySide({four, five}, 4), -1},
        {"a sharp", sharp, -1},
        {"3 beside a sharp", SideBySide({three, sharp}, 6), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mclassif_ReadNumber(c.picture.pixels.data(), c.picture.width, c.picture.height, -1),
                  c.number)
            << c.what;
    }
    const std::vector<uint8_t> paper(30 * 40, 0);
    EXPECT_EQ(Mclassif_ReadNumber(paper.data(), 30, 40, -1), -1);

    // Blurred by a telephone, a one's flag grows as wide as its stem and stands it past three fifths of
    // the figure, where a four's upright stands: its shape tells it from a four.
    Scale_SetSpace(28 * 1024);
    const Glyph photographed = ReadGlyph("fifteen-photographed.pbm");
    EXPECT_EQ(Mclassif_ReadNumber(photographed.pixels.data(), photographed.width, photographed.height, -1),
              15);
    const Glyph fortyFive = SideBySide({four, five}, 4);
    EXPECT_EQ(Mclassif_ReadNumber(fortyFive.pixels.data(), fortyFive.width, fortyFive.height, -1), -1);
    EXPECT_EQ(Mclassif_ReadNumber(nullptr, 30, 40, -1), -1);
}

// The figures have no one of their own: a one over a figure is read by its shape, a narrow stem between
// its flag and its foot. The figures that have references keep their readings; a stroke without the
// one's flag is no one.
TEST_F(SymbolReadingsTest, AnUpperOneIsReadByItsShape) {
    Scale_SetSpace(20 * 1024);
    const TimeFigures f;
    const Glyph &two = f.two, &three = f.three, &four = f.four, &five = f.five, &twelve = f.twelve,
                &one = f.one;
    // Two specks of dirt in the one's middle rows, left of its stem, as on speckled paper.
    Glyph speckled = one;
    for (const double at : {0.6, 0.7}) {
        speckled.pixels[size_t(int(at * speckled.height) * speckled.width + 1)] = 1;
    }
    struct Case {
        const char* what;
        const Glyph& upper;
        const Glyph& lower;
        int32_t code;  // 1000 + 10 x the upper number + the lower number's power of two
    };
    const Case cases[] = {
        {"1/4", one, four, 1012},  {"1/4, specks beside the one", speckled, four, 1012},
        {"1/2", one, two, 1011},   {"3/4", three, four, 1032},
        {"4/4", four, four, 1042}, {"5/4", five, four, 1052},
        {"2/4", two, four, 1022},  {"12/4", twelve, four, 1122},
    };
    for (const Case& c : cases) {
        int32_t anchor = 0;
        const MclassifResult r = StackedSignature(c.upper, c.lower, &anchor);
        ASSERT_GE(r.count, 1) << c.what;
        EXPECT_EQ(r.codes[0], c.code) << c.what;
        ObjectsTest::TearDown();
        SetUp();
    }
    // A bare upright stroke as tall as the one, without its flag (a bar line's piece between two stave
    // lines, with a tie's end below it), is no one.
    Glyph stroke;
    stroke.width = 5;
    stroke.height = one.height;
    stroke.pixels.assign(size_t(stroke.width * stroke.height), 1);
    int32_t anchor = 0;
    const MclassifResult r = StackedSignature(stroke, four, &anchor);
    EXPECT_TRUE(r.count == 0 || r.codes[0] != 1012) << "read as 1/4";
}

// A 2/4 set in another music font and scanned grey (two-over-four-grey-scan-bravura.pbm): its heavy 2 comes
// just past the limit of the nearest reference figure, and the signature read as nothing. With its lower
// figure read, the upper figure is the nearest upper numeral within a tenth past its limit. A sharp over a
// four comes near no numeral and stays no signature.
TEST_F(SymbolReadingsTest, AHeavyUpperFigureOverAFigureThatReadsIsTheNearestNumeral) {
    // The picture as the classifier met it, its top two rows under the stave's top line as on the page.
    const Glyph scanned = ReadGlyph("two-over-four-grey-scan-bravura.pbm");
    TestPicture p(1400, 300);
    for (const int line : {100, 121, 142, 162, 183}) {  // the page's space of 20.75 px
        DrawStave(p, {100, 1300, line, 1, 21, 3});
    }
    LoadStavePage(p);
    const int left = 600, top = 103, right = left + scanned.width, bottom = top + scanned.height;
    ASSERT_TRUE(Mclassif_IsTimeSigShape(0, left, top, right, bottom));
    int32_t anchor = 0;
    const MclassifResult r = Mclassif_Classify(scanned.pixels.data(), left, top, right, bottom, &anchor);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.codes[0], 1022);

    const MclassifResult sharp = StackedSignature(ReadGlyph("code90.pbm"), ReadGlyph("code404.pbm"), &anchor);
    EXPECT_TRUE(sharp.count == 0 || !Fixtype_IsTimeSig(sharp.codes[0])) << sharp.codes[0];
}

}  // namespace
