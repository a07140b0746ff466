// Handwritten symbols from a fake parser: the records each result makes, the whole-system bar lines, the
// completion of a transcribed bar, and the conversions the handwriting layout shares.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "stages/handwritten_symbols.h"
#include "stages/symbols/big_symbols.h"

namespace {

// What the fake parser answers, per stave.
struct FakeStave {
    std::vector<ParserClef> clefs;
    std::vector<ParserKeySignature> keys;
    std::vector<ParserBarline> barlines;
    std::vector<ParserRest> rests;
    // Index of a rest that is counted but refused when asked for; -1 refuses none.
    int failingRest = -1;
};
// Keyed by page stave. Looking up a stave that no test filled creates an empty entry, so such a
// stave counts zero of everything.
std::map<int32_t, FakeStave> g_fake;
// Holds just the bars that have a line; a bar up to g_lastBar with no entry here exists but has
// none.
std::map<int32_t, ParserBarline> g_barsWithLines;
int32_t g_lastBar = 0;
std::map<int32_t, std::u16string> g_partNames;

// Gives the n-th record, or false for an index outside the list, with the output left untouched.
template <typename T>
bool Get(const std::vector<T>& v, int32_t n, T* out) {
    if (n < 0 || n >= static_cast<int32_t>(v.size())) {
        return false;
    }
    *out = v[static_cast<size_t>(n)];
    return true;
}

// The callbacks capture nothing and read the globals above at each call, so a test may change the
// answers after the source is installed.
HandwrittenResultSource FakeSource() {
    HandwrittenResultSource s;
    s.countSymbols = [](void*, int32_t stave, ParserSymbolCounts* c) {
        *c = ParserSymbolCounts{};
        const FakeStave& f = g_fake[stave];
        c->clefs = static_cast<int32_t>(f.clefs.size());
        c->keySignatures = static_cast<int32_t>(f.keys.size());
        c->barlines = static_cast<int32_t>(f.barlines.size());
        c->rests = static_cast<int32_t>(f.rests.size());
    };
    s.getClef = [](void*, int32_t stave, int32_t n, ParserClef* out) {
        return Get(g_fake[stave].clefs, n, out);
    };
    s.getKeySignature = [](void*, int32_t stave, int32_t n, ParserKeySignature* out) {
        return Get(g_fake[stave].keys, n, out);
    };
    s.getBarline = [](void*, int32_t stave, int32_t n, ParserBarline* out) {
        return Get(g_fake[stave].barlines, n, out);
    };
    s.getRest = [](void*, int32_t stave, int32_t n, ParserRest* out) {
        return n != g_fake[stave].failingRest && Get(g_fake[stave].rests, n, out);
    };
    // Three answers: -1 past the last bar, which ends a walk through the bars; 0 for a bar without
    // a line, which lets the walk go on; 1 with the line filled in.
    s.barLineOfBar = [](int32_t bar, ParserBarline* out) {
        if (bar > g_lastBar) {
            return -1;
        }
        const auto found = g_barsWithLines.find(bar);
        if (found == g_barsWithLines.end()) {
            return 0;
        }
        *out = found->second;
        return 1;
    };
    // The returned text belongs to the map entry, so it is good only while g_partNames keeps that
    // entry unchanged. A part without a name gives null.
    s.partInstrumentName = [](int32_t part) -> const char16_t* {
        const auto found = g_partNames.find(part);
        return found == g_partNames.end() ? nullptr : found->second.c_str();
    };
    return s;
}

LongRect Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    LongRect b;
    b.left = left;
    b.top = top;
    b.right = right;
    b.bottom = bottom;
    return b;
}

class HandwrittenSymbolsTest : public ::testing::Test {
protected:
    // The globals outlive each test, so they are emptied here before the fake source is installed;
    // otherwise one test's staves or bars would show up in the next.
    void SetUp() override {
        g_fake.clear();
        g_barsWithLines.clear();
        g_partNames.clear();
        g_lastBar = 0;
        HandwrittenResults = FakeSource();
        // A system of three five-line staves and a system of one.
        for (int i = 0; i < 4; ++i) {
            StaveRecord s{};
            s.leftX = 50;
            s.rightX = 1500;
            // Tops fall at 100, 300, 500 and 700, each stave 80 high; page staves 0 to 2 form the
            // first system and page stave 3 the second.
            s.topY = s.rightY = static_cast<int16_t>(100 + 200 * i);
            s.bottomY = static_cast<int16_t>(s.topY + 80);
            s.lines = 5;
            s.system = i < 3 ? 0 : 1;
            s.indexInSystem = static_cast<int16_t>(i < 3 ? i + 1 : 1);
            staves.push_back(s);
        }
    }
    void TearDown() override { HandwrittenResults = HandwrittenResultSource{}; }

    int32_t StaveCount() const { return static_cast<int32_t>(staves.size()); }
    std::vector<uint16_t> Kinds() const {
        std::vector<uint16_t> k;
        for (int32_t i = 0; i < count; ++i) {
            k.push_back(symbols[static_cast<size_t>(i)].kind);
        }
        return k;
    }

    std::vector<StaveRecord> staves;
    // Full size from the start, so a test can set count close to kMaxSymbols and still stay within
    // real storage when it checks what happens as the array fills.
    std::vector<SymbolRecord> symbols = std::vector<SymbolRecord>(kMaxSymbols);
    int32_t count = 0;
};

// A numeric signature becomes one symbol per digit, its kind the character code less 16: '1' is
// 49, so 33. For 12/8 the two upper digits take codes 4 to 8 and the lower one 8 to 12, while all
// three keep the whole signature's box.
TEST_F(HandwrittenSymbolsTest, TimeSignatures) {
    ParserTimeSignature t;
    t.numerator = 12;
    t.denominator = 8;
    t.box = Box(100, 110, 120, 170);
    t.confidence = 90;
    EXPECT_TRUE(AddTimeSignatureSymbols(t, staves.data(), symbols.data(), &count, 0, 0, true));
    ASSERT_EQ(count, 3);
    const int16_t codes[3][2] = {{4, 8}, {4, 8}, {8, 12}};
    const uint16_t kinds[3] = {'1' - 16, '2' - 16, '8' - 16};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(symbols[i].kind, kinds[i]);
        EXPECT_EQ(symbols[i].topCode, codes[i][0]);
        EXPECT_EQ(symbols[i].bottomCode, codes[i][1]);
        EXPECT_EQ(symbols[i].left, 100);
        EXPECT_EQ(symbols[i].right, 120);
        EXPECT_EQ(symbols[i].originFlag, 1);
        EXPECT_EQ(symbols[i].doubt, 5);
    }

    struct Case {
        uint8_t type;
        uint16_t numerator;
        uint16_t denominator;
        int32_t before;
        std::vector<uint16_t> kinds;
    };
    // Types 1 and 2 make a single symbol whatever the numbers say; type 0 spells the digits out.
    // With nine places free, the ten digits of 65535/65535 add nothing at all, and the call still
    // returns true, so the result alone does not tell that a signature was dropped.
    const Case cases[] = {
        {1, 0, 0, 0, {42}},
        {2, 0, 0, 0, {43}},
        {0, 3, 4, 0, {'3' - 16, '4' - 16}},
        // Ten digits fit only when all ten do.
        {0, 65535, 65535, kMaxSymbols - 10, {38, 37, 37, 35, 37, 38, 37, 37, 35, 37}},
        {0, 65535, 65535, kMaxSymbols - 9, {}},
        {1, 0, 0, kMaxSymbols, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.type} << " " << c.numerator << "/" << c.denominator);
        ParserTimeSignature s;
        s.type = c.type;
        s.numerator = c.numerator;
        s.denominator = c.denominator;
        // Wiped so that a kind left behind by an earlier case cannot satisfy this one.
        for (auto& r : symbols) {
            r = SymbolRecord{};
        }
        count = c.before;
        EXPECT_TRUE(AddTimeSignatureSymbols(s, staves.data(), symbols.data(), &count, 0, 0, false));
        ASSERT_EQ(count - c.before, static_cast<int32_t>(c.kinds.size()));
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            EXPECT_EQ(symbols[static_cast<size_t>(c.before) + i].kind, c.kinds[i]);
            EXPECT_EQ(symbols[static_cast<size_t>(c.before) + i].originFlag, 0);
        }
    }
}

// The line is given for the middle stave, yet each stave of its system gets a symbol. The last two
// arguments are the stave's number in its group and on the page; their difference is the group's
// first page stave: 1 - 1 = 0 here, 3 - 0 = 3 for the lone stave below.
TEST_F(HandwrittenSymbolsTest, BarLinesGoOnEveryStaveOfTheSystem) {
    ParserBarline b;
    b.type = 0;
    b.subType = 5;
    b.box = Box(900, 300, 904, 380);
    b.confidence = 95;
    EXPECT_TRUE(AddBarlineSymbols(b, staves.data(), StaveCount(), symbols.data(), &count, 1, 1));
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(symbols[i].kind, 57);
        EXPECT_EQ(symbols[i].staveInGroup, i);
        EXPECT_EQ(symbols[i].topCode, 4);
        EXPECT_EQ(symbols[i].bottomCode, 12);
    }
    // The array fills up before the third stave.
    count = kMaxSymbols - 2;
    // Unlike the digits of a time signature, a bar line is not all or nothing: two staves get
    // theirs, the third finds no room, and the call reports false with those two kept.
    EXPECT_FALSE(AddBarlineSymbols(b, staves.data(), StaveCount(), symbols.data(), &count, 1, 1));
    EXPECT_EQ(count, kMaxSymbols);
    // The lone stave of the second system gets one.
    count = 0;
    EXPECT_TRUE(AddBarlineSymbols(b, staves.data(), StaveCount(), symbols.data(), &count, 0, 3));
    EXPECT_EQ(count, 1);
}

// Clef kinds run one above the type up to type 7, then skip 9, so type 8 gives 10; type 10, past
// the end of the run, gives 2, the same as type 1. For bar lines of type 0 the sub type picks the
// kind, and sub types without a kind of their own fall back to 48, as do type 4 and a null line.
TEST_F(HandwrittenSymbolsTest, KindConversions) {
    const int32_t clefKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 2};
    for (int32_t type = 0; type <= 10; ++type) {
        EXPECT_EQ(ClefTypeToSymbolKind(type), clefKinds[type]) << type;
    }
    struct Case {
        uint8_t type;
        uint8_t subType;
        int32_t kind;
    };
    for (const Case& c : {Case{0, 0, 48}, Case{0, 2, 54}, Case{0, 3, 48}, Case{0, 4, 55}, Case{0, 5, 57},
                          Case{0, 9, 48}, Case{1, 0, 51}, Case{2, 0, 50}, Case{3, 0, 52}, Case{4, 0, 48}}) {
        ParserBarline b;
        b.type = c.type;
        b.subType = c.subType;
        EXPECT_EQ(BarlineObjectBaseKind(&b), c.kind) << int{c.type} << " " << int{c.subType};
    }
    EXPECT_EQ(BarlineObjectBaseKind(nullptr), 48);
}

// The kind of a starting repeat depends on what follows it. From bar 2 the walk passes bars
// without lines and plain lines; in the first case it passes 3, 4 and 5, meets the matching repeat
// at 6 and gives 51. A line of another type or with the other repeat value stops it, as does the
// end of the part after bar 8, and the base kind 48 stays.
TEST_F(HandwrittenSymbolsTest, StartRepeatLooksForItsEnd) {
    ParserBarline start;
    start.repeat = 2;
    ParserBarline plain;
    ParserBarline endRepeat;
    endRepeat.repeat = 2;
    ParserBarline otherSide;
    otherSide.repeat = 1;
    ParserBarline thick;
    thick.type = 1;
    struct Case {
        const char* name;
        std::map<int32_t, ParserBarline> bars;
        int32_t kind;
    };
    const Case cases[] = {
        {"closing repeat after bars without lines and plain lines", {{4, plain}, {6, endRepeat}}, 51},
        {"another type first", {{3, thick}, {6, endRepeat}}, 48},
        {"the other side first", {{3, otherSide}, {6, endRepeat}}, 48},
        {"no closing repeat in the part", {{3, plain}}, 48},
    };
    g_lastBar = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_barsWithLines = c.bars;
        EXPECT_EQ(BarlineObjectKind(&start, 2), c.kind);
    }
    EXPECT_EQ(BarlineObjectKind(&plain, 2), 48);
    // The stand-in parser knows no bars: the walk ends at once.
    HandwrittenResults = HandwrittenResultSource{};
    EXPECT_EQ(BarlineObjectKind(&start, 2), 48);
}

// Sign 1 means sharps, 2 flats and 0 neither. The shift comes from the two parts' instrument
// names, so parts 0 and 2, both flutes, leave the key alone. Going to the clarinet adds two
// sharps: three flats become one flat, and no signature becomes two sharps. Coming back takes the
// two away, and the sign has to return to 0 along with the count.
TEST_F(HandwrittenSymbolsTest, KeysBetweenTransposingParts) {
    g_partNames = {{0, u"Flute"}, {1, u"Piccolo"}, {2, u"Flute"}, {3, u"Clarinet"}};
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        uint8_t sign;
        uint8_t count;
        uint8_t wantSign;
        uint8_t wantCount;
    };
    const Case cases[] = {
        {"same part", 3, 3, 2, 3, 2, 3},
        {"equal transpositions", 0, 2, 2, 3, 2, 3},
        {"an octave apart", 0, 1, 1, 4, 1, 4},
        {"concert C for a B-flat clarinet", 0, 3, 0, 0, 1, 2},
        {"clarinet's D back to concert C", 3, 0, 1, 2, 0, 0},
        {"concert E-flat for the clarinet", 0, 3, 2, 3, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParserKeySignature k;
        k.sign = c.sign;
        k.count = c.count;
        TransposeKeySignature(&k, c.from, c.to);
        EXPECT_EQ(k.sign, c.wantSign);
        EXPECT_EQ(k.count, c.wantCount);
    }
}

// Symbols come out as clefs, keys, rests, then bar lines, whatever order the lists were filled in.
// A key without a sign makes no symbol, whereas a rest of unknown value still makes one, of kind
// 0. Numbers too large are cut to a limit: nine sharps to 7, 2000 bars to 1023. The single bar
// line accounts for the last three symbols, one for each stave of the system.
TEST_F(HandwrittenSymbolsTest, StaveResultsInParserOrder) {
    FakeStave& f = g_fake[1];
    ParserClef clef;
    clef.type = 7;
    clef.variant = 1;
    clef.box = Box(60, 300, 80, 380);
    f.clefs = {clef};
    ParserKeySignature none;
    ParserKeySignature flats;
    flats.sign = 2;
    flats.count = 3;
    flats.box = Box(90, 300, 110, 380);
    ParserKeySignature tooMany = flats;
    tooMany.sign = 1;
    tooMany.count = 9;
    f.keys = {none, flats, tooMany};
    ParserRest multi;
    multi.multiBar = 1;
    multi.barsOrValue = 2000;
    ParserRest crotchet;
    crotchet.barsOrValue = 5;
    crotchet.dots = 1;
    crotchet.attachment = 2;
    crotchet.box = Box(400, 320, 410, 360);
    ParserRest odd;
    odd.barsOrValue = 12;
    f.rests = {multi, crotchet, odd};
    ParserBarline line;
    line.box = Box(1400, 300, 1402, 380);
    f.barlines = {line};

    EXPECT_TRUE(AddHandwrittenSymbols(staves.data(), StaveCount(), symbols.data(), &count, 1, 1));
    EXPECT_EQ(Kinds(), (std::vector<uint16_t>{8, 16, 17, 74, 69, 0, 48, 48, 48}));
    EXPECT_EQ(symbols[0].value, 1);
    EXPECT_EQ(symbols[1].value, 3);
    EXPECT_EQ(symbols[2].value, 7);
    EXPECT_EQ(symbols[3].value, 1023);
    EXPECT_EQ(symbols[4].value, 1);
    // The attachment becomes a mark on the rest's own record, placed by the rest's box, and not a
    // symbol of its own.
    ASSERT_EQ(symbols[4].markCount, 1);
    EXPECT_EQ(symbols[4].marks[0].kind, 144);
    EXPECT_EQ(symbols[4].marks[0].left, 400);
    EXPECT_EQ(symbols[4].marks[0].stave, 1);
    EXPECT_EQ(symbols[4].marks[0].doubt, -5);

    // A rest the parser cannot give ends the stave's step; what was added stays.
    f.failingRest = 1;
    // Rest 1 is refused, so rest 2 is not tried and the bar lines, which come after the rests, are
    // not added either.
    count = 0;
    EXPECT_FALSE(AddHandwrittenSymbols(staves.data(), StaveCount(), symbols.data(), &count, 1, 1));
    EXPECT_EQ(Kinds(), (std::vector<uint16_t>{8, 16, 17, 74}));
    // The stand-in parser has nothing for any stave.
    HandwrittenResults = HandwrittenResultSource{};
    count = 0;
    EXPECT_TRUE(AddHandwrittenSymbols(staves.data(), StaveCount(), symbols.data(), &count, 1, 1));
    EXPECT_EQ(count, 0);
}

// Fields not set here keep the record's defaults.
SymbolRecord Record(uint16_t kind, int16_t stave, int16_t left, int16_t right) {
    SymbolRecord r;
    r.kind = kind;
    r.staveInGroup = stave;
    r.left = left;
    r.right = right;
    return r;
}

// The page image is all zeros, so the one clef can only have come from the parser, through the
// hook set here. The hook table and the scale settings are global and are put back before the
// checks.
TEST_F(HandwrittenSymbolsTest, AHandwrittenPageTakesItsStaveSymbolsFromTheParser) {
    ParserClef clef;
    clef.type = 7;
    clef.box = Box(60, 300, 80, 380);
    g_fake[1].clefs = {clef};
    const BigSymbolHooks saved = BigSymbolStages;
    BigSymbolStages.addHandwrittenSymbols = AddHandwrittenSymbols;
    RecogScale.HandwrittenPage = true;
    const std::vector<uint8_t> paper(size_t(1600 / 8) * 1000);
    // A row of 1600 pixels takes 200 bytes, or fifty 32-bit words; the second field is that word
    // count less one, 49.
    const BitPage page{paper.data(), 1600 / 32 - 1, 1600, 1000};
    int32_t noteCount = 0;
    const bool read = RecogniseBigSymbols(page, staves.data(), StaveCount(), 1, symbols.data(), &count, 1,
                                          nullptr, &noteCount, 0);
    RecogScale = RecognitionScaleSettings{};
    BigSymbolStages = saved;
    EXPECT_TRUE(read);
    EXPECT_EQ(Kinds(), (std::vector<uint16_t>{8}));
    EXPECT_EQ(symbols[0].staveInGroup, 1);
}

// Completion closes a bar only where its symbols do not already end it. In the first case a line
// on stave 0 alone is enough, and staves 1 and 2 get none.
TEST_F(HandwrittenSymbolsTest, BarCompletion) {
    // The bar ends with a bar line: no second one.
    symbols[0] = Record(8, 0, 60, 80);
    symbols[1] = Record(48, 0, 1200, 1202);
    count = 2;
    BuildHandwrittenGroupSymbols(symbols.data(), &count, staves.data(), 0, StaveCount(), nullptr, nullptr,
                                 nullptr, false, 1500);
    EXPECT_EQ(count, 2);

    // A rest reaching past the staves' end: the closing line stands a unit beyond it, on every stave.
    symbols[0] = Record(69, 1, 1490, 1510);
    count = 1;
    BuildHandwrittenGroupSymbols(symbols.data(), &count, staves.data(), 0, StaveCount(), nullptr, nullptr,
                                 nullptr, false, 1500);
    ASSERT_EQ(count, 4);
    for (int k = 0; k < 3; ++k) {
        // ScaleUnit answers for the stave chosen last, so each stave has to be selected before its
        // expected position is worked out.
        SetStaffScale(staves.data(), k);
        EXPECT_EQ(symbols[1 + k].kind, 48);
        EXPECT_EQ(symbols[1 + k].staveInGroup, k);
        EXPECT_EQ(symbols[1 + k].left, 1510 + ScaleUnit());
        EXPECT_EQ(symbols[1 + k].right, 1512 + ScaleUnit());
        EXPECT_EQ(symbols[1 + k].bottomCode, 12);
        EXPECT_EQ(symbols[1 + k].doubt, 0);
    }

    // An empty bar: the line closes each stave at its right end.
    count = 0;
    BuildHandwrittenGroupSymbols(symbols.data(), &count, staves.data(), 0, StaveCount(), nullptr, nullptr,
                                 nullptr, false, 1500);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(symbols[0].left, 1500);
}

// A stave counts as filled if it has a note or a rest, so only stave 2 needs the bar rest. The
// rest's middle is halfway between the right edge of stave 1's rest, 320, and the clef at 1300:
// 810, giving 809 to 811. Three symbols, two keys, one rest and three closing lines make nine; the
// clef does not close the bar.
TEST_F(HandwrittenSymbolsTest, BarCompletionAddsRestsAndKeys) {
    // Stave 0 has a note, stave 1 a rest; stave 2 is empty. A clef near the bar's end sets the end zone.
    NoteRecord note;
    note.staveInGroup = 0;
    const int32_t noteCount = 1;
    symbols[0] = Record(66, 1, 300, 320);
    symbols[1] = Record(2, 0, 1300, 1320);
    ParserKeySignature key;
    key.sign = 1;
    key.count = 2;
    key.box = Box(100, 100, 130, 180);
    symbols[2] = Record(17, 1, 120, 140);  // stave 1 has the key already
    count = 3;
    BuildHandwrittenGroupSymbols(symbols.data(), &count, staves.data(), 0, StaveCount(), &note, &noteCount,
                                 &key, true, 1500);
    // Keys on staves 0 and 2, the one-bar rest on stave 2 midway between the rest and the clef, the line.
    ASSERT_EQ(count, 9);
    EXPECT_EQ(symbols[3].kind, 17);
    EXPECT_EQ(symbols[3].staveInGroup, 0);
    EXPECT_EQ(symbols[4].kind, 17);
    EXPECT_EQ(symbols[4].staveInGroup, 2);
    EXPECT_EQ(symbols[4].value, 2);
    const SymbolRecord& rest = symbols[5];
    EXPECT_EQ(rest.kind, 74);
    EXPECT_EQ(rest.staveInGroup, 2);
    EXPECT_EQ(rest.value, 1);
    EXPECT_EQ(rest.left, (1300 + 320) / 2 - 1);
    EXPECT_EQ(rest.right, (1300 + 320) / 2 + 1);
    EXPECT_EQ(rest.originFlag, 1);
    EXPECT_EQ(symbols[6].kind, 48);

    // A double end line anywhere: no rests.
    symbols[0] = Record(57, 0, 700, 702);
    symbols[1] = Record(48, 0, 1400, 1402);
    count = 2;
    BuildHandwrittenGroupSymbols(symbols.data(), &count, staves.data(), 0, StaveCount(), nullptr, nullptr,
                                 nullptr, true, 1500);
    EXPECT_EQ(count, 2);
}

// With two staves left in the system, a key found on one stave is copied to the other unless that
// one has a key overlapping it. The key at 500 to 520 has no partner and is copied with its
// position; those at 100 to 130 and 105 to 125 overlap, so neither is copied although their kinds
// differ.
TEST_F(HandwrittenSymbolsTest, GrandStaffSharesItsKeys) {
    staves.resize(2);
    symbols[0] = Record(16, 0, 100, 130);
    symbols[1] = Record(18, 1, 500, 520);
    symbols[2] = Record(17, 1, 105, 125);  // overlaps the first: stave 0 keeps only its own
    count = 3;
    BuildHandwrittenGroupSymbols(symbols.data(), &count, staves.data(), 0, StaveCount(), nullptr, nullptr,
                                 nullptr, false, 1500);
    // The copy of the lone key of stave 1; the bar ends with a key, so no closing line.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(symbols[3].kind, 18);
    EXPECT_EQ(symbols[3].staveInGroup, 0);
    EXPECT_EQ(symbols[3].left, 500);
}

}  // namespace
