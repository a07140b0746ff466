// The large-symbol stage on line-erased staves with hand-made template sets: where clef and clef-change
// templates may match, the position rule of templates, the one-match-per-place rule of the match table,
// the skip-ahead test, and damaged template files (class counts beyond the tables, a last group cut short).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "recognition/recog_state.h"
#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/template_files.h"
#include "stages/symbol_arrays.h"
#include "stages/symbols/big_symbol_cleanup.h"
#include "stages/symbols/big_symbols.h"
#include "stages/symbols/tests/symbol_test_page.h"
#include "stages/tests/recording_display_port.h"

namespace {

struct GroupInk {
    int code;
    int position = 15;  // any band
    int cls = 0;
    uint8_t flags3 = 0;
};

// Installs a hand-made 8 x 16 template block (and clean per-code tables) for a test, restoring the loaded
// store afterwards.
class BigSymbolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::make_unique<TemplateStoreRecord>(TemplateStore);
        TemplateStore = TemplateStoreRecord{};
        for (int i = 0; i < kTemplateShapes; ++i) {
            TemplateStore.blocks[i] = TemplateBlock{};
        }
    }
    void TearDown() override { TemplateStore = *saved_; }
    // Group 0 never matched, then one group of solid ink for each one described; the last group may be cut to
    // `lastSize` records as a damaged file would leave it.
    void Install(const std::vector<GroupInk>& groups, int lastSize = 8) {
        const int count = 8 * int(groups.size()) + lastSize;
        records_.assign(size_t(count) * 72, 0);
        for (int r = 0; r < 8; ++r) {
            records_[size_t(r) * 72] = 0xFF;
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            const int size = g + 1 == groups.size() ? lastSize : 8;
            for (int r = 0; r < size; ++r) {
                uint8_t* e = records_.data() + (8 * (g + 1) + size_t(r)) * 72;
                e[0] = uint8_t(groups[g].code);
                e[1] = uint8_t(groups[g].position | groups[g].cls << 4);
                e[3] = groups[g].flags3;
                std::memset(e + 8, 0xFF, 64);
            }
        }
        TemplateBlock* block = TemplateStore_Block(8, 16);
        block->records = records_.data();
        block->count = uint16_t(count);
    }
    std::vector<SymbolRecord> Run(SymbolTestPage& page) {
        std::vector<SymbolRecord> symbols(kMaxSymbols);
        int32_t count = 0, noteCount = 0;
        EXPECT_TRUE(RecogniseBigSymbols(page.Page(), page.staves.data(), int32_t(page.staves.size()), 0,
                                        symbols.data(), &count, 0, nullptr, &noteCount, 0));
        symbols.resize(size_t(count));
        return symbols;
    }
    std::unique_ptr<TemplateStoreRecord> saved_;
    std::vector<uint8_t> records_;
};

int CountKind(const std::vector<SymbolRecord>& symbols, int kind) {
    int n = 0;
    for (const SymbolRecord& s : symbols) {
        n += s.kind == kind ? 1 : 0;
    }
    return n;
}

TEST_F(BigSymbolsTest, ClefsMatchOnlyNearTheStaveStartAndClefChangesOnlyBeyond) {
    struct Case {
        int code;
        int blockX;
        int kind;  // the kind it ends as, 0 when nothing may match
    };
    const Case cases[] = {
        {2, 60, 2},
        {2, 600, 0},  // a treble clef template
        {82, 60, 0},
        {82, 600, 3},  // a clef-change template ends as the clef
    };
    for (const Case& c : cases) {
        Install({{c.code}});
        SymbolTestPage page(900, 300);
        page.AddStave(5, kStaveOrdinary, 100, false);
        page.Fill(c.blockX, 98, c.blockX + 59, 139);
        const auto symbols = Run(page);
        if (c.kind == 0) {
            EXPECT_TRUE(symbols.empty()) << "code " << c.code << " at " << c.blockX;
        } else {
            ASSERT_EQ(symbols.size(), 1u) << "code " << c.code << " at " << c.blockX;
            EXPECT_EQ(symbols[0].kind, c.kind);
            EXPECT_GE(symbols[0].left, c.blockX - 2);
            EXPECT_LE(symbols[0].left, c.blockX + 20);
        }
    }
}

TEST_F(BigSymbolsTest, APositionCodeLimitsATemplateToItsBand) {
    struct Case {
        int position;
        int found;
    };
    for (const Case& c : {Case{4, 1}, Case{8, 0}, Case{14, 1}, Case{15, 1}}) {
        Install({{36, c.position}});
        SymbolTestPage page(900, 300);
        page.AddStave(5, kStaveOrdinary, 100, false);
        page.Fill(400, 98, 459, 139);
        const auto symbols = Run(page);
        EXPECT_EQ(int(symbols.size()), c.found) << "position code " << c.position;
        for (const SymbolRecord& s : symbols) {
            EXPECT_EQ(s.topCode, 4);
            EXPECT_EQ(s.bottomCode, 8);
        }
    }
}

TEST_F(BigSymbolsTest, TablatureStavesTakeOnlyTimeSignaturesAndRests) {
    struct Case {
        int code;
        bool found;
    };
    for (const Case& c : {Case{36, true}, Case{43, true}, Case{67, true}, Case{2, false}, Case{16, false}}) {
        Install({{c.code}});
        SymbolTestPage page(900, 300);
        page.AddStave(6, kStaveTablature, 100, false);
        page.Fill(c.code == 2 ? 60 : 400, 98, (c.code == 2 ? 60 : 400) + 59, 139);
        EXPECT_EQ(CountKind(Run(page), c.code) > 0, c.found) << "code " << c.code;
    }
}

TEST_F(BigSymbolsTest, ALastGroupCutShortIsComparedOnlyOverItsRecords) {
    // Under the sanitizers a read past the two loaded records of the last group is caught.
    Install({{67}}, 2);
    SymbolTestPage page(900, 300);
    page.AddStave(5, kStaveOrdinary, 100, false);
    page.Fill(400, 98, 459, 139);
    EXPECT_EQ(CountKind(Run(page), 67), 1);
}

TEST_F(BigSymbolsTest, StavesTheStageLeavesAloneGetNothing) {
    Install({{36}});
    for (int16_t lines : {int16_t(7)}) {
        SymbolTestPage page(900, 300);
        page.AddStave(lines);
        page.Fill(400, 100, 459, 140);
        EXPECT_TRUE(Run(page).empty());
    }
    SymbolTestPage page(900, 300);
    page.AddStave(5, 3);
    page.Fill(400, 100, 459, 140);
    EXPECT_TRUE(Run(page).empty());
}

TEST_F(BigSymbolsTest, AFlatRegionAdmitsOnlyTheFlatRestCodes) {
    // A thin bar between the second and third lines, wide enough that every window inside it sees the
    // same; the templates are its own sample at the band's y, so only the flat-region rule decides.
    SymbolTestPage page(900, 300);
    page.AddStave(5, kStaveOrdinary, 100, false);
    page.Fill(400, 126, 459, 131);
    uint8_t sample[68] = {};
    Bitmap_SampleGrid(page.bits.data(), 405, 100, 40, 40, page.rowWords, 8, 16, 8, 4, 2, 1, sample);
    struct Case {
        int code, cls;
        bool found;
    };
    for (const Case& c : {Case{67, 0, true}, Case{68, 0, false}, Case{69, 0, false}, Case{70, 0, true},
                          Case{71, 0, true}, Case{2, 0, false}}) {
        Install({{c.code, 15, c.cls}});
        for (int r = 8; r < 16; ++r) {
            std::memcpy(records_.data() + size_t(r) * 72 + 8, sample + 2, 64);
        }
        EXPECT_EQ(CountKind(Run(page), c.code) > 0, c.found) << "code " << c.code << " class " << c.cls;
    }
}

TEST_F(BigSymbolsTest, WithTheDisplayOnTheNewSymbolsAreDrawnAndSixteenthRestsPainted) {
    // A clef block near the stave's start and a sixteenth-rest block further on, on a stave whose
    // symbol array already holds one record of another stave: only the two new ones are drawn.
    Install({{2}, {67}});
    SymbolTestPage page(900, 300);
    page.AddStave(5, kStaveOrdinary, 100, false);
    page.Fill(60, 98, 119, 139);
    page.Fill(600, 98, 659, 139);
    std::vector<SymbolRecord> symbols(kMaxSymbols);
    symbols[0].kind = 67;
    symbols[0].staveInGroup = 1;
    int32_t count = 1, noteCount = 0;
    RecordingDisplayPort port;
    {
        DisplayOn on(&port);
        EXPECT_TRUE(RecogniseBigSymbols(page.Page(), page.staves.data(), 1, 0, symbols.data(), &count, 0,
                                        nullptr, &noteCount, 0));
    }
    ASSERT_EQ(count, 3);
    ASSERT_EQ(port.rects.size(), 5u);
    // Drawn after the clean-up: each filled by its code and framed, then the rest painted over again.
    EXPECT_EQ(port.rects[0].colour, 7 + 2 % 9);
    EXPECT_EQ(port.rects[0].x, symbols[0].left);
    EXPECT_FALSE(port.rects[1].filled);
    EXPECT_EQ(port.rects[2].colour, 7 + 67 % 9);
    EXPECT_TRUE(port.rects[4].filled);
    EXPECT_EQ(port.rects[4].colour, kDisplayHighlightColour);
    EXPECT_EQ(port.rects[4].x, port.rects[2].x);

    // Off, the same read draws nothing.
    port.rects.clear();
    count = 0;
    EXPECT_TRUE(RecogniseBigSymbols(page.Page(), page.staves.data(), 1, 0, symbols.data(), &count, 0, nullptr,
                                    &noteCount, 0));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(port.rects.empty());
}

TEST_F(BigSymbolsTest, ACancelEndsTheSweepButTheCleanUpStillRuns) {
    Install({{67}});
    SymbolTestPage page(900, 300);
    page.AddStave(5, kStaveOrdinary, 100, false);
    page.Fill(400, 98, 459, 139);
    page.Fill(600, 135, 659, 145);  // a multi-bar rest's bar
    RecogState.stopRequested = true;
    std::vector<SymbolRecord> symbols(kMaxSymbols);
    int32_t count = 0, noteCount = 0;
    EXPECT_FALSE(RecogniseBigSymbols(page.Page(), page.staves.data(), 1, 0, symbols.data(), &count, 0,
                                     nullptr, &noteCount, 0));
    RecogState.stopRequested = false;
    ASSERT_EQ(count, 1);
    EXPECT_EQ(symbols[0].kind, kSymbolMultiRest);
}

TEST_F(BigSymbolsTest, AFullSymbolArrayEndsTheSweepQuietly) {
    Install({{67}});
    SymbolTestPage page(900, 300);
    page.AddStave(5, kStaveOrdinary, 100, false);
    for (int x = 100; x < 800; x += 100) {
        page.Fill(x, 98, x + 59, 139);
    }
    std::vector<SymbolRecord> symbols(kMaxSymbols);
    int32_t count = kMaxSymbols - 2, noteCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        symbols[size_t(i)].kind = 200;
        symbols[size_t(i)].staveInGroup = 3;
    }
    EXPECT_TRUE(RecogniseBigSymbols(page.Page(), page.staves.data(), 1, 0, symbols.data(), &count, 0, nullptr,
                                    &noteCount, 0));
    EXPECT_LE(count, kMaxSymbols);
    EXPECT_GT(count, kMaxSymbols - 2);
}

TEST(BigSymbolMatchTableTest, OneMatchPerCodeAndClassWithinOneAndAHalfHalfGaps) {
    BigSymbolMatchTable table;
    BigSymbols_ResetMatchTable(&table);
    std::vector<SymbolRecord> symbols(8);
    int32_t count = 0;
    auto add = [&](int kind) { symbols[size_t(count++)].kind = uint16_t(kind); };
    const float h = 10.0f;

    ASSERT_TRUE(BigSymbols_AcceptMatch(100, 92, &count, 36, 0, h, &table, symbols.data()));
    add(36);
    ASSERT_TRUE(BigSymbols_AcceptMatch(100, 92, &count, 40, 1, h, &table, symbols.data()));
    add(40);
    // Equal score nearby: the first stays.
    EXPECT_FALSE(BigSymbols_AcceptMatch(115, 92, &count, 36, 0, h, &table, symbols.data()));
    // Another class of the code is its own entry.
    EXPECT_TRUE(BigSymbols_AcceptMatch(115, 92, &count, 36, 1, h, &table, symbols.data()));
    add(36);
    // A better one nearby replaces the first: its record goes and the later indexes move down.
    EXPECT_TRUE(BigSymbols_AcceptMatch(110, 95, &count, 36, 0, h, &table, symbols.data()));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(symbols[0].kind, 40);
    EXPECT_EQ(table.entries[40][1].index, 0);
    EXPECT_EQ(table.entries[36][1].index, 1);
    EXPECT_EQ(table.entries[36][0].index, 2);
    add(36);
    // Beyond 1.5 half gaps a match stands on its own.
    EXPECT_TRUE(BigSymbols_AcceptMatch(126, 91, &count, 36, 0, h, &table, symbols.data()));
    // A new band forgets the places but keeps the scores.
    BigSymbols_ResetMatchTable(&table);
    EXPECT_EQ(table.entries[36][0].x, -100);
    EXPECT_EQ(table.entries[36][0].index, -1);
    EXPECT_EQ(table.entries[36][0].score, 91);
}

TEST(BigSymbolMatchTableTest, SkipAheadWhenEveryClassScoredHighJustBefore) {
    auto saved = std::make_unique<TemplateStoreRecord>(TemplateStore);
    struct Case {
        int classCount;  // from the file; above 3 counts as 3
        int classesSeen;
        int score;
        bool skips;
    };
    const Case cases[] = {
        {0, 1, 96, true}, {0, 1, 95, false}, {1, 1, 99, false},  {1, 2, 96, true},
        {3, 4, 97, true}, {9, 4, 97, true},  {255, 4, 96, true},
    };
    for (const Case& c : cases) {
        TemplateStore.kindValue[20] = uint16_t(c.classCount);
        BigSymbolMatchTable table;
        BigSymbols_ResetMatchTable(&table);
        for (int k = 0; k < 4; ++k) {
            table.entries[20][k].score = 0;
        }
        for (int k = 0; k < c.classesSeen; ++k) {
            table.entries[20][k].x = 100;
            table.entries[20][k].score = int16_t(c.score);
        }
        int32_t x = 110;
        EXPECT_EQ(BigSymbols_SkipIfAllClassesSeen(&x, 20, 10.0f, 96, &table, 30), c.skips)
            << c.classCount << " " << c.classesSeen << " " << c.score;
        EXPECT_EQ(x, c.skips ? 140 : 110);
        // A match after x or too far before it does not count.
        int32_t early = 99, late = 116;
        EXPECT_FALSE(BigSymbols_SkipIfAllClassesSeen(&early, 20, 10.0f, 96, &table, 30));
        EXPECT_FALSE(BigSymbols_SkipIfAllClassesSeen(&late, 20, 10.0f, 96, &table, 30));
    }
    TemplateStore = *saved;
}

}  // namespace
