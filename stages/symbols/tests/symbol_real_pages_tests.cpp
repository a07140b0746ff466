// Clefs, time signatures, rests, articulations and flag and beam counts on real engraved pages: the tops
// of six pieces of the public MusicXML test suite and a choir's system set by LilyPond at 300 dpi, and the
// top of 11a set by MuseScore in the Bravura font (tools/symbol_test_pages/make_symbol_test_pages.sh),
// each read whole by read_dump, whose records of each
// stave group before it is written are compared with what LilyPond set. Things are found by their place
// on the page (x within a few pixels of where LilyPond set them), so a failure names the page, the stave
// group and the place.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

namespace {

// How far from the expected x a record may start and still be the one meant.
constexpr int kSlack = 30;

bool IsClef(const DumpSymbol& s) {
    return s.kind >= 1 && s.kind <= 15;
}
bool IsRest(const DumpSymbol& s) {
    return s.kind >= 64 && s.kind <= 71;
}
bool IsDigit(const DumpSymbol& s) {
    return s.kind >= 32 && s.kind <= 41;
}
bool IsArticulation(int code) {
    return code >= 144 && code <= 159;
}

// A clef expected near x: its kind and octave variant (-1: the variant is not checked), on the given stave of
// the group (-1: any).
struct ExpectedClef {
    size_t group;
    int x;
    int kind;
    int variant;
    const char* what;
    int stave = -1;
};

// A time signature read as digits stacked on the stave near x, the numerator from the top line (position 4)
// and the denominator from the middle line (position 8).
struct StackedDigits {
    size_t group;
    int x;
    const char* numerator;  // digit kinds are 32 + the digit
    const char* denominator;
};

class SymbolRealPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ReadDump_Built()) {
            return;
        }
        ReadDumpRunner runner("symbol-pages");
        ASSERT_TRUE(runner.Ready());
        std::map<std::string, std::string> paths;
        for (const char* page : {"12a", "11a", "02a", "03a", "61h", "32a", "choir", "11a-modern",
                                 "12a-modern", "12a-musescore", "41c-thin", "71f-16", "71f-26"}) {
            paths[page] = ReadDump_SourceDir() + "/stages/symbols/tests/data/" + page + ".tif";
        }
        for (const auto& [page, dump] : runner.DumpPages(paths)) {
            pages_[page] = ReadDump_Parse(dump);
        }
    }
    void SetUp() override {
        if (pages_.empty()) {
            GTEST_SKIP() << "read_dump is not built";
        }
    }
    static const DumpGroup* Group(const std::string& page, size_t group) {
        const DumpPage& p = pages_[page];
        return group < p.size() ? &p[group] : nullptr;
    }
    // Kinds of the group's symbols that pass `keep`, left to right, as "kind@left".
    template <typename Keep>
    static std::string Kinds(const DumpGroup& g, Keep keep) {
        std::vector<DumpSymbol> kept;
        for (const DumpSymbol& s : g.symbols) {
            if (keep(s)) {
                kept.push_back(s);
            }
        }
        std::stable_sort(kept.begin(), kept.end(),
                         [](const DumpSymbol& a, const DumpSymbol& b) { return a.left < b.left; });
        std::string text;
        for (const DumpSymbol& s : kept) {
            text += std::to_string(s.kind) + "@" + std::to_string(s.left) + " ";
        }
        return text;
    }
    static void ExpectStackedDigits(const std::string& page, std::initializer_list<StackedDigits> cases);
    static void ExpectClefs(const std::string& page, std::initializer_list<ExpectedClef> cases);
    // The live notes of the group that start near x.
    static std::vector<DumpNote> NotesAt(const DumpGroup& g, int x) {
        std::vector<DumpNote> out;
        for (const DumpNote& n : g.notes) {
            if (n.doubt <= 5 && std::abs(n.left - x) <= kSlack) {
                out.push_back(n);
            }
        }
        return out;
    }

    static std::map<std::string, DumpPage> pages_;
};
std::map<std::string, DumpPage> SymbolRealPages::pages_;

// 12a: the clef of each bar. Treble clefs read as kind 2, bass clefs 8, alto 5 and tenor 6, at the system's
// start and as changes inside it; the figure 8 under a clef gives it the octave variant 1, over it 2.
TEST_F(SymbolRealPages, ClefsReadAsTheirKinds) {
    ExpectClefs("12a", {
                           {0, 312, 2, 0, "bar 1 treble"},
                           {0, 607, 5, 0, "bar 2 alto"},
                           {0, 848, 6, 0, "bar 3 tenor"},
                           {0, 1090, 8, 0, "bar 4 bass"},
                           {0, 1577, 2, 1, "bar 6 treble 8 below"},
                           {0, 1815, 8, 1, "bar 7 bass 8 below"},
                           {0, 2057, 8, 0, "bar 8 bass"},
                           {1, 1087, 2, 2, "bar 13 treble 8 above"},
                           {1, 1323, 8, 2, "bar 14 bass 8 above"},
                           {1, 2043, 2, 0, "bar 17 treble"},
                       });
}

// 71f at 16 points: the long word sung to the last system's first note reaches back under its clef, and
// the loops of its letters are no octave figure; every system's clef is a plain treble clef.
TEST_F(SymbolRealPages, AWordUnderTheClefIsNoOctaveFigure) {
    ExpectClefs("71f-16", {
                              {0, 309, 2, 0, "system 1"},
                              {1, 131, 2, 0, "system 2"},
                              {2, 131, 2, 0, "system 3"},
                              {3, 131, 2, 0, "system 4, Neapolitan under the clef"},
                          });
}

// The last two systems of 71f at 26 points: the same word's first letter stands under the clef's middle and
// the word is read without it; the clef is still a plain treble clef.
TEST_F(SymbolRealPages, AWordMissingTheLetterUnderTheClefIsNoOctaveFigure) {
    ExpectClefs("71f-26", {
                              {0, 140, 2, 0, "system 7, Neapolitan under the clef"},
                              {1, 140, 2, 0, "system 8"},
                          });
}

// 12a as MuseScore sets it: the figure of its bass clefs stands inside the stave, the figure's waist on the
// fourth line.
TEST_F(SymbolRealPages, MuseScoresBassClefFigureInsideTheStave) {
    ExpectClefs("12a-musescore", {
                                     {0, 704, 8, 0, "bar 4 bass"},
                                     {0, 955, 2, 1, "bar 6 treble 8 below"},
                                     {0, 1115, 8, 1, "bar 7 bass 8 below"},
                                     {0, 1232, 8, 0, "bar 8 bass"},
                                     {0, 2208, 8, 2, "bar 14 bass 8 above"},
                                 });
}

// 12a set in the heavier modern design, whose octave clefs set the figure against the sign: they read as
// clefs with their figure, the bass clef's figure below standing on the bottom line.
TEST_F(SymbolRealPages, OctaveClefsInTheModernDesign) {
    ExpectClefs("12a-modern", {
                                  {0, 134, 2, 0, "bar 1 treble"},
                                  {0, 745, 8, 0, "bar 4 bass"},
                                  {0, 1007, 2, 1, "bar 6 treble 8 below"},
                                  {0, 1186, 8, 1, "bar 7 bass 8 below"},
                                  {0, 2186, 2, 2, "bar 13 treble 8 above"},
                                  {1, 135, 8, 2, "bar 14 bass 8 above"},
                              });
}

// 41c printed thin (blurred by a pixel and cut at 38 % grey): the strokes of its small staves, ten pixels
// a space, are a pixel thinner and the quarter rests have lost their top hook's hairline. The rest that
// each of the 28 staves holds in bar 1 is still read.
TEST_F(SymbolRealPages, QuarterRestsOfSmallStavesInThinPrint) {
    const DumpGroup* g = Group("41c-thin", 0);
    ASSERT_NE(g, nullptr);
    std::set<int> staves;
    for (const DumpSymbol& s : g->symbols) {
        if (s.kind == 69 && std::abs(s.left - 944) <= kSlack) {
            staves.insert(s.stave);
        }
    }
    EXPECT_EQ(staves.size(), 28u) << Kinds(*g, [](const DumpSymbol& s) { return s.kind == 69; });
}

void SymbolRealPages::ExpectClefs(const std::string& page, std::initializer_list<ExpectedClef> cases) {
    for (const ExpectedClef& c : cases) {
        const DumpGroup* g = Group(page, c.group);
        ASSERT_NE(g, nullptr) << page << " has no stave group " << c.group;
        int found = 0, variant = -1;
        for (const DumpSymbol& s : g->symbols) {
            if (IsClef(s) && std::abs(s.left - c.x) <= kSlack && (c.stave < 0 || s.stave == c.stave)) {
                found = s.kind;
                variant = s.value;
            }
        }
        EXPECT_EQ(found, c.kind) << page << " group " << c.group << " " << c.what << " at x " << c.x
                                 << "; clefs: " << Kinds(*g, IsClef);
        if (c.variant >= 0) {
            EXPECT_EQ(variant, c.variant) << page << " group " << c.group << " " << c.what << " at x " << c.x;
        }
    }
}

// choir: the system of a four-part choir, the tenor's treble clef an octave down with its figure touching
// the sign, which neither the templates nor the engine read as a clef: the figure tells it.
TEST_F(SymbolRealPages, ATenorsClefReadsAnOctaveDown) {
    ExpectClefs("choir", {
                             {0, 312, 2, 0, "soprano", 0},
                             {0, 312, 2, 0, "alto", 1},
                             {0, 312, 2, 1, "tenor", 2},
                             {0, 312, 8, 0, "bass", 3},
                         });
}

void SymbolRealPages::ExpectStackedDigits(const std::string& page,
                                          std::initializer_list<StackedDigits> cases) {
    for (const StackedDigits& c : cases) {
        const DumpGroup* g = Group(page, c.group);
        ASSERT_NE(g, nullptr) << page;
        std::string top, bottom;
        for (const DumpSymbol& s : g->symbols) {
            if (!IsDigit(s) || std::abs(s.left - c.x) > kSlack) {
                continue;
            }
            const std::string digit(1, char('0' + s.kind - 32));
            if (s.topCode == 4 && s.bottomCode == 8) {
                top += digit;
            } else if (s.topCode == 8 && s.bottomCode == 12) {
                bottom += digit;
            } else {
                ADD_FAILURE() << page << " group " << c.group << " digit " << digit << " at x " << s.left
                              << " spans positions " << s.topCode << " to " << s.bottomCode;
            }
        }
        EXPECT_EQ(top, c.numerator) << page << " group " << c.group << " at x " << c.x;
        EXPECT_EQ(bottom, c.denominator) << page << " group " << c.group << " at x " << c.x;
    }
}

// 11a: cut and common time as their signs; every other signature as stacked digits.
TEST_F(SymbolRealPages, TimeSignaturesAsSignsOrStackedDigits) {
    const DumpGroup* first = Group("11a", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Kinds(*first, [](const DumpSymbol& s) { return s.kind == 42 || s.kind == 43; }),
              "43@399 42@716 ");
    ExpectStackedDigits("11a", {
                                   {0, 1054, "2", "2"},
                                   {0, 1389, "3", "2"},
                                   {0, 1752, "2", "4"},
                                   {0, 2020, "3", "4"},
                                   {0, 2319, "4", "4"},
                                   {1, 222, "4", "4"},
                                   {1, 632, "5", "4"},
                                   {1, 1181, "3", "8"},
                                   {1, 1478, "6", "8"},
                                   {1, 1859, "12", "8"},
                               });
}

// 11a as a notation program sets it in the heavier modern design (Bravura), whose bold digits the
// engraved ones alone do not read: the 3/8 was read as no signature, and its bar took the 5/4 before it.
TEST_F(SymbolRealPages, TimeSignaturesInTheModernDesign) {
    ExpectStackedDigits("11a-modern", {
                                          {0, 894, "2", "2"},
                                          {0, 1263, "3", "2"},
                                          {0, 1771, "2", "4"},
                                          {0, 2011, "3", "4"},
                                          {0, 2326, "4", "4"},
                                          {1, 211, "4", "4"},
                                          {1, 645, "5", "4"},
                                          {1, 1170, "3", "8"},
                                          {1, 1409, "6", "8"},
                                          {1, 1756, "12", "8"},
                                      });
}

// 02a bars 4 and 5: the half to the 128th rest, plain and dotted, in order. The 64th and the 128th rest
// stand where nothing else is read (the heads found in their hooks give way to them): the 64th's hooks
// match at the middle of the stave, the 128th's top hook a gap higher.
TEST_F(SymbolRealPages, RestsFromHalfTo128thInOrder) {
    struct Case {
        size_t group;
        int x64th, x128th;
    };
    for (const Case& c : {Case{1, 1611, 1801}, Case{2, 1619, 1813}}) {
        const DumpGroup* g = Group("02a", c.group);
        ASSERT_NE(g, nullptr);
        std::string kinds;
        for (const DumpSymbol& s : g->symbols) {
            kinds += IsRest(s) && s.left < 1900 ? std::to_string(s.kind) + " " : "";
        }
        EXPECT_EQ(kinds, "70 69 68 67 66 65 64 ") << "02a group " << c.group << ": " << Kinds(*g, IsRest);
        for (const DumpSymbol& s : g->symbols) {
            if ((s.kind == 65 || s.kind == 64) && s.left < 1900) {
                EXPECT_NEAR(s.left, s.kind == 65 ? c.x64th : c.x128th, kSlack) << "02a group " << c.group;
            }
        }
        for (const DumpNote& n : g->notes) {
            EXPECT_FALSE(n.doubt <= 5 && n.left > 1550 && n.left < 1900)
                << "02a group " << c.group << ": a head at x " << n.left << " in a rest's hooks";
        }
    }
}

// 32a bars 1 to 4: fermatas over the first and third notes and under the second, just over its lyric; accent,
// strong accent (set across the top line, also read as a one-letter chord symbol), staccato and tenuto;
// tenuto with staccato and staccatissimo; nothing on the last two notes, and no marcato where an angled
// fermata or a cross stands.
TEST_F(SymbolRealPages, ArticulationsOnTheirNotes) {
    struct Case {
        size_t group;
        int x;
        std::vector<int> codes;  // the note's articulation codes, in the order found
        const char* what;
    };
    const Case cases[] = {
        {0, 476, {144}, "bar 1 fermata"},
        {0, 701, {144}, "bar 1 fermata below, over a lyric"},
        {0, 927, {144}, "bar 1 normal fermata"},
        {0, 1153, {}, "bar 1 angled fermata"},
        {0, 2126, {}, "bar 2 cross above"},
        {1, 238, {152}, "bar 3 accent"},
        {1, 495, {153}, "bar 3 strong accent across the top line"},
        {1, 751, {149}, "bar 3 staccato"},
        {1, 1007, {155}, "bar 3 tenuto"},
        {1, 1337, {149, 155}, "bar 4 tenuto with staccato"},
        {1, 1593, {150}, "bar 4 staccatissimo"},
        {1, 1849, {}, "bar 4 third note"},
        {1, 2105, {}, "bar 4 last note"},
    };
    for (const Case& c : cases) {
        const DumpGroup* g = Group("32a", c.group);
        ASSERT_NE(g, nullptr);
        const std::vector<DumpNote> notes = NotesAt(*g, c.x);
        ASSERT_EQ(notes.size(), 1u) << "32a group " << c.group << " note at x " << c.x;
        std::vector<int> codes;
        for (const DumpNoteMark& m : notes[0].marks) {
            if (IsArticulation(m.code)) {
                codes.push_back(m.code);
            }
        }
        EXPECT_EQ(codes, c.codes) << "32a group " << c.group << " " << c.what << " at x " << c.x;
    }
}

// 03a bars 2, 4 and 6: quaver to 128th notes carry one to five flag strokes (values 4 down to 0), plain,
// dotted and double-dotted.
TEST_F(SymbolRealPages, FlagStrokesFromOneToFive) {
    const int starts[] = {1550, 1456, 1462};  // the quaver of each system
    for (size_t group = 0; group < 3; ++group) {
        const DumpGroup* g = Group("03a", group);
        ASSERT_NE(g, nullptr);
        std::string values;
        int x = starts[group];
        for (int k = 0; k < 5; ++k) {
            const DumpNote* next = nullptr;
            for (const DumpNote& n : g->notes) {
                if (n.doubt <= 5 && n.left >= x - kSlack && (next == nullptr || n.left < next->left)) {
                    next = &n;
                }
            }
            if (next == nullptr) {
                break;
            }
            values += std::to_string(next->value) + " ";
            x = next->left + 2 * kSlack;
        }
        EXPECT_EQ(values, "4 3 2 1 0 ") << "03a group " << group << " from x " << starts[group];
    }
}

// 61h: 28 quavers, 22 with their own flag and 6 in beamed pairs, each with one stroke.
TEST_F(SymbolRealPages, FlaggedAndBeamedQuaversCountOne) {
    const DumpGroup* g = Group("61h", 0);
    ASSERT_NE(g, nullptr);
    int quavers = 0;
    std::string others;
    for (const DumpNote& n : g->notes) {
        if (n.doubt > 5) {
            continue;
        }
        if (n.value == 4) {
            ++quavers;
        } else {
            others += std::to_string(n.value) + "@" + std::to_string(n.left) + " ";
        }
    }
    EXPECT_EQ(quavers, 28);
    EXPECT_EQ(others, "");
}

}  // namespace
