// The whole page pipeline, ambiguity resolution included, on pages that are not music and on real engraved
// pages. The bad pages (no ink, all ink, half random ink, one stave handed over) must end without a stop
// or a sanitizer finding;
// on the real pages (300 dpi renders) the noteheads the resolution keeps are aligned with the notes the
// pages' MusicXML shows, and each page prints how precise they are and how many notes they still find.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_driver.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/tests/head_page_figures.h"
#include "engine/objects/tests/objects_test_support.h"
#include "engine/page/staff_space_scale.h"
#include "engine/resolution/ambiguity_resolution.h"

namespace {

enum class Ink { None, All, Half };

struct BadPage {
    const char* name;
    Ink ink;
};

class SettledBadPageTest : public ::testing::TestWithParam<BadPage> {
protected:
    void TearDown() override { EngineFreeAll(true); }
};

TEST_P(SettledBadPageTest, ThePagePipelineEndsWithoutAStop) {
    // 1,000 x 400 rather than the finders' 1,000 x 1,000: the ledger finder alone spends half a minute
    // over a whole page of random ink under the sanitizers, and the resolution meets the same kinds of
    // object on the smaller page.
    TestPicture p(1000, 400);
    std::mt19937 random(12345);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (GetParam().ink == Ink::All || (GetParam().ink == Ink::Half && (random() & 1))) {
                p.Set(y, x);
            }
        }
    }
    DrawStave(p, {50, 950, 150});
    ASSERT_EQ(EngineInit(), 0);
    ASSERT_EQ(EngineLoadPageImage(p.bytes.data(), p.width, p.height, 0), nullptr);
    try {
        ImportFlatStave(50, 950, 151, 20, 3);
        // Over half random ink the notehead and stem finders take minutes under the sanitizers (the
        // finders' own bad-page tests run them); without them the graph still holds every ledger line the
        // page gives, tens of thousands, for the resolution to prune.
        struct Restore {
            EnginePipelineStages all = EngineStages;
            ~Restore() { EngineStages = all; }
        } restore;
        if (GetParam().ink == Ink::Half) {
            EngineStages.Findhead_Find = nullptr;
            EngineStages.Findstem_Find = nullptr;
        }
        EXPECT_EQ(EngineReadPage(1.0f, nullptr, nullptr), 0);
        EXPECT_TRUE(Ambig_IsFinalMode()) << "the resolution ran to its last stage";
    } catch (const EngineFatalStop& stop) {
        ADD_FAILURE() << "fatal stop " << stop.Tag() << " at " << stop.SourceFile() << ":" << stop.Line();
    }
    std::printf("%s: %d objects kept\n", GetParam().name, Mocg_LiveCount());
}

INSTANTIATE_TEST_SUITE_P(Pages, SettledBadPageTest,
                         ::testing::Values(BadPage{"NoInk", Ink::None}, BadPage{"AllInk", Ink::All},
                                           BadPage{"HalfInk", Ink::Half}),
                         [](const ::testing::TestParamInfo<BadPage>& info) { return info.param.name; });

// The noteheads the resolution kept, in reading order (stave by stave, left to right, a chord from its
// lowest notehead up); unlike the finder's figures nothing is merged, so a notehead kept twice counts
// against the precision.
std::vector<head_pages::Head> KeptHeads(const std::string& page) {
    std::vector<head_pages::Head> heads;
    for (const engine_probe::Line& l : engine_probe::ProbeLines(page, "settled")) {
        if (l.size() >= 12 && l[0] == "kept" && l[6] == "2") {
            auto f = [&l](int i) { return std::atoi(l[i].c_str()); };
            heads.push_back({f(1), f(2), f(4), f(9), f(10), 0, f(11), 0});
        }
    }
    std::sort(heads.begin(), heads.end(), [](const head_pages::Head& a, const head_pages::Head& b) {
        if (a.stave != b.stave) {
            return a.stave < b.stave;
        }
        if (a.right <= b.left || b.right <= a.left) {
            return a.left < b.left;
        }
        return a.position > b.position;
    });
    return heads;
}

class SettledRealPages : public ::testing::TestWithParam<head_pages::Page> {};

TEST_P(SettledRealPages, KeepsTheNoteheadsTheMusicShowsAndLittleElse) {
    const std::vector<head_pages::Head> kept = KeptHeads(GetParam().image);
    const std::vector<head_pages::Note> shown = head_pages::ShownNotes(GetParam().notes);
    const auto pairs = head_pages::Align(kept, shown);
    std::string misses;
    std::vector<bool> matched(kept.size(), false);
    for (const auto& [i, j] : pairs) {
        matched[i] = true;
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!matched[i]) {
            misses += "kept notehead at stave " + std::to_string(kept[i].stave) + ", column " +
                      std::to_string(kept[i].left) + ", position " + std::to_string(kept[i].position) +
                      " matches no note\n";
        }
    }
    const double precision = kept.empty() ? 0 : double(pairs.size()) / double(kept.size());
    const double recall = shown.empty() ? 1 : double(pairs.size()) / double(shown.size());
    std::printf(
        "%s after resolution: %zu notes, %zu noteheads kept, %zu matched: precision %.3f, recall %.3f\n",
        GetParam().image, shown.size(), kept.size(), pairs.size(), precision, recall);
    EXPECT_GE(precision, 0.97) << misses;
    EXPECT_GE(recall, 0.97) << misses;
}

INSTANTIATE_TEST_SUITE_P(Pages, SettledRealPages, ::testing::ValuesIn(head_pages::kPages),
                         head_pages::PageName);

// 42a, two voices on one stave (tools/resolution_test_pages/): six up-stems of the upper voice and six
// down-stems of the lower one, beside each other where the voices sound together. Both voices keep their
// stems and their noteheads.
TEST(SettledTwoVoices, BothVoicesKeepTheirStems) {
    struct Kept {
        int column, row;
    };
    struct Box {
        int left, top, right, bottom;
    };
    std::vector<Kept> stems;
    std::vector<Box> heads;
    for (const engine_probe::Line& l :
         engine_probe::ProbeLines("engine/resolution/tests/data/42a.tif", "settled")) {
        if (l.size() >= 9 && l[0] == "kept" && l[6] == "1") {
            stems.push_back({std::atoi(l[2].c_str()), std::atoi(l[3].c_str())});
        } else if (l.size() >= 12 && l[0] == "kept" && l[6] == "2") {
            auto f = [&l](int i) { return std::atoi(l[i].c_str()); };
            heads.push_back({f(2), f(3), f(4), f(5)});
        }
    }
    int up = 0, down = 0;
    std::string report;
    for (const Kept& s : stems) {
        int top = INT32_MAX, bottom = INT32_MIN;
        for (const Box& h : heads) {
            if (h.left - 10 <= s.column && s.column <= h.right + 10) {
                top = std::min(top, h.top);
                bottom = std::max(bottom, h.bottom);
            }
        }
        up += s.row < top ? 1 : 0;
        down += top <= bottom && s.row > bottom ? 1 : 0;
        report +=
            "stem at column " + std::to_string(s.column) + ", middle row " + std::to_string(s.row) + "\n";
    }
    std::printf("42a after resolution: %zu noteheads, %zu stems (%d up, %d down)\n", heads.size(),
                stems.size(), up, down);
    EXPECT_EQ(heads.size(), 12u);
    EXPECT_EQ(up, 6) << report;
    EXPECT_EQ(down, 6) << report;
}

}  // namespace
