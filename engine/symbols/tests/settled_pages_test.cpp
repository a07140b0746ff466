// Real engraved pages read through the engine's whole page pipeline (the probe's settled lines: what
// ambiguity resolution kept, the symbols left in the table, the links of the settled graph and the stave
// finder's braces). Each page runs once, shared by its checks; every figure is printed as well as checked.
// The pages come from the public MusicXML test suite by tools/refgen/fss_test_pages.sh and
// tools/staff_test_pages/make_staff_test_pages.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/graph/object_graph.h"
#include "engine/tests/engine_probe_run.h"

namespace {

struct Symbol {
    int stave, left, top, right, bottom, code, cost, anchor, index;
};

struct Link {
    int kindA, indexA, kindB, indexB, cost;
};

struct Kept {
    int stave, left, top, right, bottom, kind, index;
};

struct Brace {
    int upper, lower, joined;
};

struct Settled {
    std::vector<Symbol> symbols;  // in stave, then column order
    std::vector<Link> links;
    std::vector<Kept> kept;
    std::vector<Brace> braces;

    const Symbol* SymbolAt(int index) const {
        for (const Symbol& s : symbols)
            if (s.index == index)
                return &s;
        return nullptr;
    }
    const Kept* KeptAt(int kind, int index) const {
        for (const Kept& k : kept)
            if (k.kind == kind && k.index == index)
                return &k;
        return nullptr;
    }
    // The objects of the given kind linked to (kind, index).
    std::vector<int> Linked(int kind, int index, int otherKind) const {
        std::vector<int> found;
        for (const Link& l : links) {
            if (l.kindA == kind && l.indexA == index && l.kindB == otherKind)
                found.push_back(l.indexB);
            if (l.kindB == kind && l.indexB == index && l.kindA == otherKind)
                found.push_back(l.indexA);
        }
        return found;
    }
    std::vector<const Symbol*> Where(bool (*wanted)(int)) const {
        std::vector<const Symbol*> found;
        for (const Symbol& s : symbols)
            if (wanted(s.code))
                found.push_back(&s);
        return found;
    }
};

// One pipeline run a page for the whole test program.
const Settled& Page(const std::string& page) {
    static std::map<std::string, Settled> pages;
    auto it = pages.find(page);
    if (it != pages.end()) {
        return it->second;
    }
    Settled& s = pages[page];
    for (const engine_probe::Line& l : engine_probe::ProbeLines(page, "settled")) {
        std::vector<int> f;
        for (size_t i = 1; i < l.size(); ++i)
            f.push_back(std::atoi(l[i].c_str()));
        if (l[0] == "symbol" && f.size() >= 9) {
            s.symbols.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
        } else if (l[0] == "link" && f.size() >= 12) {
            s.links.push_back({f[5], f[6], f[8], f[9], f[11]});
        } else if (l[0] == "kept" && f.size() >= 7) {
            s.kept.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
        } else if (l[0] == "brace" && f.size() >= 7) {
            s.braces.push_back({f[0], f[5], f[6]});
        }
    }
    std::sort(s.symbols.begin(), s.symbols.end(), [](const Symbol& a, const Symbol& b) {
        return std::tie(a.stave, a.left) < std::tie(b.stave, b.left);
    });
    return s;
}

const std::string kSymbolPages = "engine/symbols/tests/data/";
const std::string kStavePages = "engine/staves/tests/data/";

std::vector<int> Codes(const std::vector<const Symbol*>& symbols) {
    std::vector<int> codes;
    for (const Symbol* s : symbols)
        codes.push_back(s->code);
    return codes;
}

std::string Joined(const std::vector<int>& codes) {
    std::string text;
    for (int c : codes)
        text += (text.empty() ? "" : " ") + std::to_string(c);
    return text;
}

// The length of the longest common subsequence: how many of the expected readings were read, in order.
size_t InOrder(const std::vector<int>& read, const std::vector<int>& expected) {
    std::vector<std::vector<size_t>> best(read.size() + 1, std::vector<size_t>(expected.size() + 1, 0));
    for (size_t i = 1; i <= read.size(); ++i)
        for (size_t j = 1; j <= expected.size(); ++j)
            best[i][j] = read[i - 1] == expected[j - 1] ? best[i - 1][j - 1] + 1
                                                        : std::max(best[i - 1][j], best[i][j - 1]);
    return best[read.size()][expected.size()];
}

TEST(SettledPages, ClefsOf12aInOrder) {
    const std::vector<int> read =
        Codes(Page(kSymbolPages + "12a.tif").Where([](int code) { return code >= 80 && code <= 82; }));
    std::printf("12a clefs: %s\n", Joined(read).c_str());
    // G C C F (percussion: no clef symbol) G F F G on the first line; the second opens with a reminder of
    // the G clef, then C C C G F (tablature and no clef: nothing) G.
    const std::vector<int> expected = {80, 82, 82, 81, 80, 81, 81, 80, 80, 82, 82, 82, 80, 81, 80};
    EXPECT_EQ(read, expected);
}

TEST(SettledPages, TimeSignaturesOf11aInOrder) {
    const std::vector<int> read = Codes(Page(kSymbolPages + "11a.tif").Where([](int code) {
        return code == 490 || code == 491 || (code > 1000 && code < 2000);
    }));
    std::printf("11a time signatures: %s\n", Joined(read).c_str());
    // 4/4 twice: once in the piece, once as the reminder at the end of the first line.
    const std::vector<int> expected = {491, 490, 1021, 1031, 1022, 1032, 1042, 1042, 1052, 1033, 1063, 1123};
    EXPECT_EQ(read, expected);
}

TEST(SettledPages, RestsAndTheirDotsOf02a) {
    const Settled& page = Page(kSymbolPages + "02a.tif");
    const auto rest = [](int code) { return (code >= 40 && code <= 46) || (code >= 700 && code <= 726); };
    const auto dot = [](int code) { return code == 150; };
    // Bar 4 (second line): half to 32nd rests; bar 5 (third line) the same dotted.
    std::vector<int> plain, dotted;
    for (const Symbol* s : page.Where(rest)) {
        if (s->stave == 1)
            plain.push_back(s->code);
        if (s->stave == 2)
            dotted.push_back(s->code);
    }
    std::printf("02a rests, bar 4: %s; bar 5: %s\n", Joined(plain).c_str(), Joined(dotted).c_str());
    EXPECT_EQ(InOrder(plain, {42, 43, 44, 45}), 4u);
    EXPECT_EQ(InOrder(dotted, {702, 703, 704}), 3u);
    // The semiquaver and demisemiquaver rests of bar 5 keep their dots too, though each dot stands a space
    // or more above the rest's middle row: in the space of the top hook, where it is measured from.
    EXPECT_EQ(InOrder(dotted, {702, 703, 704, 705, 706}), 5u);
    int linked = 0;
    for (const Symbol* r : page.Where(rest)) {
        if (r->code < 700)
            continue;
        // A rest keeps the graph kind it was found as; its dots change only its code.
        const int kind = r->code < 700 ? r->code : 40 + r->code % 10;
        const std::vector<int> dots = page.Linked(kind, r->index, 150);
        ASSERT_EQ(dots.size(), 1u) << "rest " << r->code << " at " << r->left;
        const Symbol* d = page.SymbolAt(dots[0]);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(dot(d->code));
        EXPECT_GT(d->left, r->right - 1);
        EXPECT_LT(d->left - r->right, 20);
        linked += r->stave == 2 && r->code >= 702 && r->code <= 706 ? 1 : 0;
    }
    std::printf("02a bar 5: %d of the dotted minim to demisemiquaver rests linked to their dots\n", linked);
    EXPECT_EQ(linked, 5);
}

TEST(SettledPages, StemsAndAccidentalsOf01a) {
    const Settled& page = Page(kStavePages + "01a.tif");
    int stems = 0, onOneHead = 0;
    for (const Kept& k : page.kept) {
        if (k.kind != kMocgStem)
            continue;
        ++stems;
        int heads = 0;
        for (int h : page.Linked(kMocgStem, k.index, kMocgNotehead))
            heads += page.KeptAt(kMocgNotehead, h) != nullptr ? 1 : 0;
        onOneHead += heads == 1 ? 1 : 0;
    }
    std::printf("01a: %d stems kept, %d on exactly one head\n", stems, onOneHead);
    EXPECT_EQ(stems, 108);
    EXPECT_EQ(onOneHead, 108);

    // The accidentals as the page draws them: the piece's 76 less its eight naturals (on notes that need
    // none, so the engraving leaves them out) and the repeated sharp of the last bar; its second sharp
    // stands in parentheses as a reminder.
    std::vector<int> drawn(32, 90);
    drawn.insert(drawn.end(), 32, 91);
    drawn.insert(drawn.end(), {93, 94, 90});
    const auto accidental = [](int code) { return code >= 90 && code <= 96; };
    std::vector<int> read;
    int joined = 0;
    const auto accidentals = page.Where(accidental);
    for (const Symbol* a : accidentals) {
        read.push_back(a->code);
        // Joined to one head, at its anchor's row, to its right.
        const std::vector<int> heads = page.Linked(a->code, a->index, kMocgNotehead);
        if (heads.size() != 1)
            continue;
        const Kept* h = page.KeptAt(kMocgNotehead, heads[0]);
        joined += h != nullptr && h->left >= a->right - 5 && h->left - a->right < 60 && a->anchor >= h->top &&
                          a->anchor < h->bottom
                      ? 1
                      : 0;
    }
    const size_t right = InOrder(read, drawn);
    std::printf(
        "01a accidentals: %zu read, %zu of the %zu drawn read right in order (%.1f %%; %.1f %% of the "
        "piece's 76), %d joined to their head\n",
        read.size(), right, drawn.size(), 100.0 * right / drawn.size(), 100.0 * right / 76, joined);
    EXPECT_GE(right * 100, drawn.size() * 95);
    EXPECT_EQ(joined, int(accidentals.size()));
}

TEST(SettledPages, BraceJoinsThePianoStavesOf43a) {
    const Settled& piano = Page(kSymbolPages + "43a.tif");
    ASSERT_EQ(piano.braces.size(), 1u);
    std::printf("43a brace %d\n", piano.braces[0].joined);
    EXPECT_EQ(piano.braces[0].joined, 1);
}

TEST(SettledPages, NoBraceBetweenThePartsOf41aAndTheirKeys) {
    const Settled& parts = Page(kStavePages + "41a.tif");
    // The four parts stand in one system joined by its bar lines, but no brace joins them.
    ASSERT_EQ(parts.braces.size(), 3u);
    for (const Brace& b : parts.braces)
        EXPECT_EQ(b.joined, 0) << "staves " << b.upper << " and " << b.lower;
    std::vector<int> keys;
    for (const Symbol* k : parts.Where([](int code) { return code >= 500 && code <= 517; }))
        keys.push_back(k->stave * 1000 + k->code);
    std::printf("41a braces %d %d %d; keys (stave * 1000 + code): %s\n", parts.braces[0].joined,
                parts.braces[1].joined, parts.braces[2].joined, Joined(keys).c_str());
    EXPECT_EQ(keys, (std::vector<int>{501, 1501, 2501, 3501}));
}

}  // namespace
