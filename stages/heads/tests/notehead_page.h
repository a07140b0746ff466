// A drawn 300-dpi page for the notehead tests: one level five-line stave (gap 20, lines 2 pixels thick)
// with filled and open heads drawn as tilted ellipses, ledger lines where a head needs them, and an engine
// score description that holds the stave (empty), so that the evaluator may rate places on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/roots/roots.h"
#include "recognition/recog_state.h"
#include "recognition/templates/template_files.h"
#include "score/staves/stave_records.h"
#include "shell/reading_settings.h"
#include "stages/heads/notehead_search.h"
#include "stages/tests/engine_test_page.h"

// A record of the search's for the tests of the passes over records: its columns, position, value and style.
inline NoteRecord HeadRecord(int16_t left, int16_t right, int16_t position, int32_t value,
                             uint8_t style = 0) {
    NoteRecord n;
    n.left = left;
    n.right = right;
    n.position = position;
    n.value = value;
    n.headStyle = style;
    return n;
}

class NoteheadPageTest : public EngineTestPage {
protected:
    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 700;
    static constexpr int kTop = 300;
    static constexpr int kGap = 20;

    static void SetUpTestSuite() {
        Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
        NotationData_Load();
    }
    static void TearDownTestSuite() {
        TemplateFiles_Free();
        Roots_SetResources("");
    }

    void SetUp() override {
        MakePage({0});
        saved_ = ReadingSettings;
        RecogState.suppressProgress = true;
        RecogState.useParser = false;
        RecogState.stopRequested = false;
        rowBytes_ = 4 * ((kWidth + 31) / 32);
        bits_.assign(static_cast<size_t>(rowBytes_) * kHeight, 0);
        stave_ = {};
        stave_.leftX = 100;
        stave_.rightX = 1100;
        stave_.topY = kTop;
        stave_.bottomY = kTop + 4 * kGap;
        stave_.rightY = kTop;
        stave_.middleY = kTop;
        stave_.lines = 5;
        stave_.valueB = 2;
        stave_.system = 0;
        stave_.kind = kStaveOrdinary;
        DrawStave();
        // The stem measurement reads the page being read, which these tests do not set up.
        savedHooks_ = NoteheadStages;
        NoteheadStages.measureNoteStems = nullptr;
        notes_.assign(kNotesAllocated, NoteRecord{});
        count_ = 0;
    }
    void TearDown() override {
        ReadingSettings = saved_;
        NoteheadStages = savedHooks_;
        RecogState.stopRequested = false;
        EngineTestPage::TearDown();
    }

    void Set(int x, int y) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            bits_[static_cast<size_t>(y) * rowBytes_ + x / 8] |= static_cast<uint8_t>(1 << (x % 8));
    }
    // A line 2 pixels thick whose upper row is y - 1.
    void Rule(int x0, int x1, int y) {
        for (int x = x0; x <= x1; ++x) {
            Set(x, y - 1);
            Set(x, y);
        }
    }
    static int YOf(int position) { return kTop + (20 - position) * kGap / 2; }
    // The ledger lines from columns x0 to x1 out to the position, over the stave or under it.
    void LedgerLines(int x0, int x1, int position) {
        for (int p = 22; p <= position; p += 2)
            Rule(x0, x1, YOf(p));
        for (int p = 10; p >= position; p -= 2)
            Rule(x0, x1, YOf(p));
    }
    // Expects no slot but the rated one to hold a confidence.
    static void ExpectOnlySlotRated(const NoteheadSlot* slots, int rated) {
        for (int k = 0; k < kNoteheadSlots; ++k) {
            if (k != rated) {
                EXPECT_EQ(slots[k].confidence, 0) << "slot " << k;
            }
        }
    }
    // The highest confidence among the slots.
    static int BestConfidence(const std::vector<NoteheadSlot>& slots) {
        int best = 0;
        for (const NoteheadSlot& s : slots)
            best = std::max(best, s.confidence);
        return best;
    }

    // The stave's five lines.
    void DrawStave() {
        for (int k = 0; k < 5; ++k) {
            Rule(stave_.leftX, stave_.rightX, kTop + k * kGap);
        }
    }
    // The stave alone again: every other mark taken off the page.
    void ClearPage() {
        bits_.assign(bits_.size(), 0);
        DrawStave();
    }

    // The filled and the open head as the music font draws them at a gap of 20 pixels (copied from its
    // FreeType render at the size the template generator uses), 24 and 25 pixels wide, 20 high.
    static constexpr const char* kFilled[20] = {
        "............#######.....", "..........###########...", "........##############..",
        "......#################.", ".....##################.", "....####################",
        "...#####################", "..######################", ".######################.",
        ".######################.", ".######################.", "######################..",
        "######################..", "#####################...", "####################....",
        "###################.....", ".################.......", "..##############........",
        "...###########..........", ".....######.............."};
    static constexpr const char* kOpen[20] = {
        "..............########...", "..........##############.", ".......############..###.",
        "......##########......###", "....##########.........##", "...##########..........##",
        "...########............##", "..########............###", "..######.............####",
        ".######.............####.", ".#####............######.", ".###.............######..",
        "###............########..", "###...........########...", "##..........##########...",
        "##.........##########....", "###......##########......", ".###...###########.......",
        ".##############..........", "...#########............."};

    // A head whose left edge is x, centred on the position's row; ledger lines are drawn out to it.
    void Head(int x, int position, bool open) {
        const int top = YOf(position) - 10;
        for (int r = 0; r < 20; ++r) {
            const char* row = open ? kOpen[r] : kFilled[r];
            for (int c = 0; row[c] != 0; ++c) {
                if (row[c] == '#')
                    Set(x + c, top + r);
            }
        }
        LedgerLines(x - 5, x + 29, position);
    }

    NoteheadPage Page() const { return {bits_.data(), rowBytes_, kWidth, kHeight}; }

    // The band of scan position p at column x, as the stave scan builds it: between two lines, or centred
    // on a line; sampled every 2 pixels, lines 2 thick.
    NoteheadBand BandAt(int x, int p) const {
        NoteheadBand b;
        b.x = x;
        b.y0 = Stave_YOfStep(&stave_, 1, 0, x, p);
        b.y1 = Stave_YOfStep(&stave_, 1, 0, x, p + 2);
        b.W = kGap;
        b.t = 2;
        b.p = p;
        b.V = 2;
        return b;
    }

    // Rates the columns x0 to x1 over the band of the position's scan, as the stave scan does, into one slot:
    // rate(page, band, line, slot) is one of the search's evaluators.
    template <typename Rate>
    NoteheadSlot RateColumns(int x0, int x1, int position, Rate rate) const {
        NoteheadSlot slot;
        const int p = 30 - position;
        for (int x = x0; x <= x1; ++x) {
            rate(Page(), BandAt(x, p), Stave_PositionOnLine(p, stave_), &slot);
        }
        return slot;
    }

    bool Run() {
        const int32_t count = 1;
        return RecogniseNoteheads(Page(), &stave_, &count, 0, notes_.data(), &count_, 0, 0);
    }

    std::vector<NoteRecord> Live() const {
        std::vector<NoteRecord> live;
        for (int32_t i = 0; i < count_; ++i) {
            if (notes_[i].doubt <= kDoubtValid)
                live.push_back(notes_[i]);
        }
        return live;
    }

    std::vector<uint8_t> bits_;
    int32_t rowBytes_ = 0;
    StaveRecord stave_{};
    std::vector<NoteRecord> notes_;
    int32_t count_ = 0;
    ReadingSettingsRecord saved_;
    NoteheadHooks savedHooks_;
};
