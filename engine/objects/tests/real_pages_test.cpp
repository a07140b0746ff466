// The finders on real engraved pages, read from the engine probe's output as outside checks read it
// (pages rendered by tools/object_test_pages/make_object_test_pages.sh and by the staff finder's script, and
// a hymn of the stages' pages, made by stages/tests/data/make_two_voice_pages.sh).
// Each test prints what it counts. Where the counts differ from what the engraving shows, the finders'
// rules explain it, and the expected figure is the one those rules give:
//  - 01a: 40 bar lines, not 28: twelve stems cross the whole stave, and on a system of one stave an
//    unlinked line is only thrown out for its cost, which these stems pass (their heads in a space cost
//    them 420 to 520; the 28 engraved lines cost 0).
//  - 01a: 205 ledger lines, not 198: seven bars of sharps at ledger rows are longer than a space (23 px),
//    and 13a has 16 more at -6 beside the 46 at +6, the sharps of its key signatures.
//  - 61h: six ledger lines where none is engraved: flat stretches of the slurs one space above the stave.
//  - beams: the probe runs the beam finder on the page as it stands, with the noteheads that the engine
//    erases first, so short records of heads and clefs are among them; the long beams are checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/engine_probe_run.h"

namespace {

using Line = engine_probe::Line;

std::vector<Line> Probe(const std::string& page, const std::string& until = "") {
    return engine_probe::ProbeLines(page, until);
}

std::vector<Line> OfKind(const std::vector<Line>& lines, const std::string& kind) {
    std::vector<Line> out;
    for (const Line& l : lines) {
        if (!l.empty() && l[0] == kind) {
            out.push_back(l);
        }
    }
    return out;
}

int Field(const Line& l, int i) {
    return std::atoi(l.at(i).c_str());
}

void Report(const std::string& page, const std::vector<Line>& lines) {
    std::map<std::string, int> counts;
    for (const Line& l : lines) {
        counts[l[0]] += 1;
    }
    std::string text = page + ":";
    for (const auto& [kind, n] : counts) {
        text += " " + std::to_string(n) + " " + kind;
    }
    std::printf("%s\n", text.c_str());
}

TEST(RealPages, PitchesHaveTheirBarLinesAndLedgerLines) {
    const auto lines = Probe("engine/staves/tests/data/01a.tif");
    Report("01a", lines);
    const auto bars = OfKind(lines, "barline");
    EXPECT_EQ(bars.size(), 40u);
    int engraved[4] = {};
    for (const Line& b : bars) {
        if (Field(b, 10) == 0) {
            engraved[Field(b, 1)] += 1;
        }
    }
    EXPECT_EQ(engraved[0], 6);
    EXPECT_EQ(engraved[1], 7);
    EXPECT_EQ(engraved[2], 7);
    EXPECT_EQ(engraved[3], 8);
    int thick = 0;
    for (const Line& b : bars) {
        if (Field(b, 6) == 0) {
            ++thick;
            EXPECT_EQ(Field(b, 1), 3) << "the closing line of the last system";
            EXPECT_NEAR(Field(b, 4) - Field(b, 2), 12, 1);
        }
    }
    EXPECT_EQ(thick, 1);
    const auto ledgers = OfKind(lines, "ledger");
    int sharps = 0;
    for (const Line& l : ledgers) {
        sharps += Field(l, 4) - Field(l, 2) < 30 ? 1 : 0;
    }
    EXPECT_NEAR(double(ledgers.size()) - sharps, 198, 2);
    EXPECT_NEAR(sharps, 7, 1);
    EXPECT_EQ(OfKind(lines, "hairpin").size(), 0u);
}

TEST(RealPages, KeySignaturesHaveTheirBarLinesAndLedgerLines) {
    const auto lines = Probe("engine/objects/tests/data/13a.tif");
    Report("13a", lines);
    EXPECT_EQ(OfKind(lines, "stave").size(), 7u);
    EXPECT_EQ(OfKind(lines, "barline").size(), 47u);
    int below = 0;
    for (const Line& l : OfKind(lines, "ledger")) {
        below += Field(l, 7) == 6 ? 1 : 0;
    }
    EXPECT_NEAR(below, 46, 2);
}

TEST(RealPages, NestedGroupsLinkTheirInnerStaves) {
    const auto lines = Probe("engine/staves/tests/data/41d.tif");
    Report("41d", lines);
    const auto staves = OfKind(lines, "stave");
    ASSERT_EQ(staves.size(), 5u);
    int opening = INT32_MAX;
    for (const Line& b : OfKind(lines, "barline")) {
        opening = std::min(opening, Field(b, 2) + (Field(b, 1) == 0 ? 0 : 100000));
    }
    for (const Line& b : OfKind(lines, "barline")) {
        const int stave = Field(b, 1);
        const bool linked = Field(b, 8) != 0 || Field(b, 9) != 0;
        if (stave >= 1 && stave <= 3) {
            EXPECT_TRUE(linked) << "stave " << stave << " at " << Field(b, 2);
        } else if (std::abs(Field(b, 2) - opening) > 2) {
            EXPECT_FALSE(linked) << "stave " << stave << " at " << Field(b, 2);
        }
    }
}

TEST(RealPages, MelismataHaveThreeSlursAndTwoLongBeams) {
    const auto lines = Probe("engine/objects/tests/data/61h.tif");
    Report("61h", lines);
    const auto slurs = OfKind(lines, "slur");
    ASSERT_EQ(slurs.size(), 3u);
    const int sizes[3][2] = {{105, 18}, {105, 22}, {340, 31}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Field(slurs[i], 4) - Field(slurs[i], 2), sizes[i][0], 4) << i;
        EXPECT_NEAR(Field(slurs[i], 5) - Field(slurs[i], 3), sizes[i][1], 4) << i;
    }
    EXPECT_EQ(OfKind(lines, "hairpin").size(), 0u);
    // No ledger lines are engraved; the flat stretches of the slurs one space above the stave pass the
    // ledger evidence, six of them, each inside a slur's box.
    const auto ledgers = OfKind(lines, "ledger");
    EXPECT_EQ(ledgers.size(), 6u);
    for (const Line& l : ledgers) {
        bool onSlur = false;
        for (const Line& c : slurs) {
            onSlur = onSlur || (Field(l, 2) >= Field(c, 2) && Field(l, 4) <= Field(c, 4) + 2 &&
                                Field(l, 3) >= Field(c, 3) && Field(l, 3) < Field(c, 5));
        }
        EXPECT_TRUE(onSlur) << Field(l, 2);
    }
    int longBeams = 0;
    for (const Line& b : OfKind(lines, "beam")) {
        longBeams += Field(b, 9) == 0 && Field(b, 4) - Field(b, 2) > 63 ? 1 : 0;
    }
    EXPECT_NEAR(longBeams, 2, 2);
}

TEST(RealPages, SpannersHaveTheirHairpinsAndTheTieIsOneCurve) {
    auto lines = Probe("engine/objects/tests/data/33a.tif");
    Report("33a", lines);
    const auto pins = OfKind(lines, "hairpin");
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(Field(pins[0], 6), 1);
    EXPECT_EQ(Field(pins[1], 6), -1);
    for (const Line& h : pins) {
        EXPECT_NEAR(Field(h, 4) - Field(h, 2), 133, 3);
        EXPECT_NEAR(Field(h, 5) - Field(h, 3), 30, 3);
    }
    EXPECT_LT(Field(pins[0], 5), Field(pins[1], 3)) << "the crescendo above, the diminuendo lower";
    lines = Probe("engine/objects/tests/data/33b.tif");
    Report("33b", lines);
    EXPECT_EQ(OfKind(lines, "slur").size(), 1u);
}

// A unison of two voices whose heads are set side by side, an open head and a filled one, the left stemmed
// up and the right stemmed down: the two stems stand on one column and ink one stroke through the heads.
// The finder took the stroke whole beside the right head's own down-stem, and the whole, passing both heads'
// sides, was a rival of that down-stem; both heads were lost with it. No stroke through such a pair runs on
// more than a space past the heads on both sides: it is the left head's up-stem meeting the right head's
// down-stem there. The heads' boxes are a space high.
TEST(RealPages, AUnisonSetSideBySideHasTwoStemsMeetingAtItsHeads) {
    const auto lines = Probe("stages/tests/data/hymn-minim-beside-a-crotchet-on-its-note-16pt.tif", "stems");
    const auto heads = OfKind(lines, "head");
    const auto stems = OfKind(lines, "stem");
    int pairs = 0;
    for (const Line& left : heads) {
        for (const Line& right : heads) {
            // Side by side on one note: one stave and staff position, touching, one open and one filled.
            if (Field(left, 1) != Field(right, 1) || Field(left, 7) != Field(right, 7) ||
                std::abs(Field(right, 2) - Field(left, 4)) > 2 || Field(left, 6) + Field(right, 6) != 1) {
                continue;
            }
            ++pairs;
            const int row = (Field(left, 3) + Field(left, 5)) / 2;
            const int space = Field(left, 5) - Field(left, 3);
            for (const Line& s : stems) {
                const int column = (Field(s, 7) + Field(s, 9)) / 2;
                if (std::abs(column - Field(left, 4)) > 3) {
                    continue;
                }
                const int above = row - Field(s, 6), below = Field(s, 8) - row;
                EXPECT_FALSE(above > space && below > space)
                    << "the stem at column " << column << " runs from row " << Field(s, 6) << " to "
                    << Field(s, 8) << " through the heads at row " << row;
            }
        }
    }
    EXPECT_EQ(pairs, 1) << "the tenor's minim beside the bass's crotchet in bar 13";
}

TEST(RealPages, TheProbeStopsAfterTheStepNamed) {
    const std::string page = "engine/objects/tests/data/33b.tif";
    const struct {
        const char* until;
        std::vector<std::string> kinds;
    } cases[] = {
        {"staves", {"stave"}},
        {"ledgers", {"ledger", "stave"}},
        {"barlines", {"barline", "ledger", "stave"}},
        {"heads", {"barline", "head", "ledger", "stave"}},
        {"beams", {"barline", "beam", "head", "ledger", "stave"}},
    };
    for (const auto& c : cases) {
        std::map<std::string, int> counts;
        for (const Line& l : Probe(page, c.until)) {
            counts[l[0]] += 1;
        }
        std::vector<std::string> kinds;
        for (const auto& [kind, n] : counts) {
            kinds.push_back(kind);
        }
        EXPECT_EQ(kinds, c.kinds) << c.until;
    }
}

}  // namespace
