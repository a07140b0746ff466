// The notehead search on a drawn stave: one live record per head at its position, the staves it leaves
// alone or scans only in part, the small-note setting, the full note array, cancelling, and a stave that
// runs to the edges of the page.
#include <gtest/gtest.h>

#include <algorithm>

#include "assembly/stave_group_lookups.h"
#include "stages/heads/tests/notehead_page.h"

namespace {

class NoteheadSearch : public NoteheadPageTest {
protected:
    struct Drawn {
        int x, position;
        bool open;
    };
    // Filled and open heads at every position from two ledger lines below the stave to two above it.
    std::vector<Drawn> DrawScale() {
        std::vector<Drawn> drawn;
        for (int p = 8, x = 200; p <= 24; ++p, x += 50) {
            drawn.push_back({x, p, p % 3 == 0});
            Head(x, p, p % 3 == 0);
        }
        return drawn;
    }
    // A sharp as the engraver draws it at a gap of 20: two upright strokes, the left one lower, and two thick
    // beams rising to the right, the white between them about as large as an open head's.
    void Sharp(int x, int yc) {
        for (int r = -28; r <= 28; ++r) {
            for (int c = 4; c <= 6; ++c) {
                Set(x + c, yc + r + 2);
                Set(x + c + 10, yc + r - 2);
            }
        }
        for (int c = 0; c < 22; ++c) {
            const int rise = c * 7 / 22 - 3;
            for (int k = 0; k < 8; ++k) {
                Set(x + c, yc - 15 - rise + k);
                Set(x + c, yc + 7 - rise + k);
            }
        }
    }
    // The time signature 31/8 as the engraver sets it at a gap of 20 (cut from a 300-dpi page, stave lines
    // left out): for each of the stave's four spaces, top down, the 18 rows between its lines.
    void ThirtyOneEighths(int x) {
        static constexpr const char* kRows[72] = {
            ".....#################.................##########",
            "....#####.......#######...............###########",
            "...#####.........#######..............###########",
            "..######.........########............############",
            "..######..........########...........############",
            ".#########........########..........#############",
            ".#########........########..........#############",
            ".##########.......#########........##############",
            ".#########........#########........##############",
            "..########........#########........##...#########",
            "...######.........########........###...#########",
            "....####..........########........##....#########",
            "..................########.......###....#########",
            "..................########.......##.....#########",
            ".................########.......###.....#########",
            ".................#######........##......#########",
            "................#######........###......#########",
            "......################.........###......#########",
            ".................########...............#########",
            "..................########..............#########",
            "..................#########.............#########",
            "..................#########.............#########",
            "....###...........#########.............#########",
            "..#######.........##########............#########",
            ".#########........##########............#########",
            "##########........##########............#########",
            "###########.......##########............#########",
            "###########.......##########............#########",
            "###########.......#########.............##########",
            "##########........#########............###########",
            ".#######.........#########.............###########",
            ".#######.........#########.............###########",
            "..######.........########.............#############",
            "...#####........########.............###############",
            "....######.....########.............#################",
            "......###############............#######################",
            "....................#################",
            "...................######.........#####",
            "..................######............####",
            ".................#######.............####",
            "................#######..............####",
            "...............########...............####",
            "...............########...............####",
            "...............########...............####",
            "..............#########...............####",
            "..............##########..............####",
            "..............###########.............####",
            "...............############...........###",
            "...............#############.........####",
            "...............###############.......###",
            "................################....####",
            "................##################.####",
            ".................#####################",
            "..................####################",
            ".................####.###################",
            "................####....##################",
            "...............####.......################",
            "..............####..........###############",
            "..............####............#############",
            "..............###..............#############",
            ".............####................###########",
            ".............####.................##########",
            ".............####..................#########",
            ".............####..................#########",
            ".............####..................#########",
            "..............###..................########",
            "..............####.................########",
            "..............####.................#######",
            "...............####...............########",
            "................####..............#######",
            ".................#####...........#######",
            "...................#####.......#######",
        };
        for (int r = 0; r < 72; ++r) {
            const int y = kTop + 1 + r + 2 * (r / 18);
            for (int c = 0; kRows[r][c] != 0; ++c) {
                if (kRows[r][c] == '#')
                    Set(x + c, y);
            }
        }
    }
};

TEST_F(NoteheadSearch, FindsEveryDrawnHeadOnceAtItsPositionAndNothingElse) {
    const std::vector<Drawn> drawn = DrawScale();
    EXPECT_TRUE(Run());
    const std::vector<NoteRecord> live = Live();
    for (const Drawn& d : drawn) {
        int found = 0;
        for (const NoteRecord& n : live) {
            if (n.left < d.x + 24 && n.right > d.x) {
                ++found;
                EXPECT_EQ(n.position, d.position) << "head at x " << d.x;
                EXPECT_EQ(n.value, d.open ? 6 : 5) << "head at x " << d.x;
                EXPECT_EQ(n.support, 6);
                EXPECT_EQ(n.origin, 1);
                EXPECT_EQ(n.small, 0);
                EXPECT_EQ(n.staveInGroup, 0);
                EXPECT_EQ(n.space, kGap);
                EXPECT_EQ(n.topLineY, kTop);
            }
        }
        EXPECT_EQ(found, 1) << "head at x " << d.x << ", position " << d.position;
    }
    EXPECT_EQ(live.size(), drawn.size()) << "a record lies off the heads";
}

TEST_F(NoteheadSearch, NoHeadInsideASharp) {
    // Filled heads behind sharps on lines and in spaces, and open heads with their stems up and down.
    std::vector<Drawn> drawn;
    int x = 200;
    for (int p = 13; p <= 19; ++p, x += 90) {
        Sharp(x, YOf(p));
        Head(x + 30, p, false);
        drawn.push_back({x + 30, p, false});
    }
    for (int p : {14, 17}) {
        Head(x, p, true);
        for (int r = YOf(p) - 70; r <= YOf(p); ++r) {
            Rule(x + 23, x + 24, r);  // stem up at the right
        }
        drawn.push_back({x, p, true});
        x += 60;
        Head(x, p, true);
        for (int r = YOf(p); r <= YOf(p) + 70; ++r) {
            Rule(x, x + 1, r);  // stem down at the left
        }
        drawn.push_back({x, p, true});
        x += 60;
    }
    EXPECT_TRUE(Run());
    const std::vector<NoteRecord> live = Live();
    for (const NoteRecord& n : live) {
        const auto head = std::find_if(drawn.begin(), drawn.end(),
                                       [&](const Drawn& d) { return n.left < d.x + 24 && n.right > d.x; });
        ASSERT_NE(head, drawn.end()) << "record off the heads: position " << n.position << ", value "
                                     << n.value << ", x " << n.left << " to " << n.right;
        EXPECT_EQ(n.position, head->position) << "head at x " << head->x;
        EXPECT_EQ(n.value, head->open ? 6 : 5) << "head at x " << head->x;
    }
    EXPECT_EQ(live.size(), drawn.size());
}

// A time signature the engine did not read: the white between the "3" and the "1", closed by their broad
// strokes and the line through it, rates like an open head, and so do the bowls of the "8". Open heads
// with their stems up and down beside it, and a chord of three open heads, are still found.
TEST_F(NoteheadSearch, NoHeadInsideATimeSignature) {
    ThirtyOneEighths(200);
    std::vector<Drawn> drawn;
    int x = 320;
    for (int p : {14, 17, 18}) {
        Head(x, p, true);
        for (int r = YOf(p) - 70; r <= YOf(p); ++r)
            Rule(x + 23, x + 24, r);  // stem up at the right
        drawn.push_back({x, p, true});
        x += 60;
        Head(x, p, true);
        for (int r = YOf(p); r <= YOf(p) + 70; ++r)
            Rule(x, x + 1, r);  // stem down at the left
        drawn.push_back({x, p, true});
        x += 60;
    }
    for (int p : {13, 15, 17}) {
        Head(x, p, true);
        drawn.push_back({x, p, true});
    }
    for (int r = YOf(17) - 70; r <= YOf(13); ++r)
        Rule(x + 23, x + 24, r);
    EXPECT_TRUE(Run());
    const std::vector<NoteRecord> live = Live();
    for (const NoteRecord& n : live) {
        EXPECT_FALSE(n.left < 260 && n.right > 200)
            << "record inside the numeral: position " << n.position << ", x " << n.left << " to " << n.right;
    }
    for (const Drawn& d : drawn) {
        const auto found = std::count_if(live.begin(), live.end(), [&](const NoteRecord& n) {
            return n.left < d.x + 24 && n.right > d.x && n.position == d.position && n.value == 6;
        });
        EXPECT_EQ(found, 1) << "open head at x " << d.x << ", position " << d.position;
    }
}

TEST_F(NoteheadSearch, StavesItDoesNotScan) {
    DrawScale();
    // A tablature stave is read by the tablature stage.
    stave_.kind = kStaveTablature;
    EXPECT_TRUE(Run());
    EXPECT_EQ(count_, 0);
    // A stave of fewer than four lines gets only the engine's notes, and the engine has none here.
    stave_.kind = kStaveFewLines;
    EXPECT_TRUE(Run());
    EXPECT_EQ(count_, 0);
}

TEST_F(NoteheadSearch, ScanRangeByNumberOfLines) {
    struct Case {
        int lines, first, last;
    };
    for (const Case& c :
         {Case{1, 4, 16}, {2, 6, 18}, {3, 8, 20}, {4, 0, 0}, {5, 9, 19}, {6, 0, 0}, {0, 0, 0}}) {
        int32_t first = -1, last = -1;
        Noteheads_ScanRange(c.lines, &first, &last);
        EXPECT_EQ(first, c.first) << c.lines << " lines";
        EXPECT_EQ(last, c.last) << c.lines << " lines";
    }
}

TEST_F(NoteheadSearch, FourAndSixLineStavesAreNotScannedInside) {
    // Heads on and between the lines, none needing a ledger line.
    for (int p = 13, x = 200; p <= 19; ++p, x += 60) {
        Head(x, p, false);
    }
    for (int lines : {4, 6}) {
        SCOPED_TRACE(lines);
        stave_.lines = static_cast<int16_t>(lines);
        stave_.bottomY = static_cast<int16_t>(kTop + (lines - 1) * kGap);
        count_ = 0;
        EXPECT_TRUE(Run());
        EXPECT_TRUE(Live().empty());
    }
}

TEST_F(NoteheadSearch, WidthFromTheSureHeadsOfTheFirstSweep) {
    auto head = [](int width, int confidence, int value) {
        NoteRecord n{};
        n.left = 100;
        n.right = static_cast<int16_t>(100 + width);
        n.confidence = static_cast<int16_t>(confidence);
        n.value = value;
        return n;
    };
    struct Case {
        std::vector<NoteRecord> notes;
        int width;
    };
    const Case cases[] = {
        {{head(24, 100, 5), head(24, 98, 6), head(40, 100, 5)}, 26},  // the larger cluster, V added
        {{head(24, 97, 5), head(24, 90, 6)}, 20},                     // none above 97 %: the gap
        {{}, 20},
        {{head(12, 100, 5)}, 16},   // at least 0.8 G
        {{head(40, 100, 5)}, 27},   // at most 1.25 G, V added
        {{head(24, 100, 15)}, 20},  // only black heads and minims count
        // The sweep's few leftovers, the widest two shapes run together: a cluster of three or more that
        // spreads wider than the tolerance is measured without its widest (20, not 21, V added) ...
        {{head(21, 100, 6), head(25, 100, 5), head(20, 100, 6), head(20, 100, 5)}, 22},
        // ... one within the tolerance, or of two, keeps it.
        {{head(20, 100, 6), head(24, 100, 6), head(20, 100, 6)}, 23},
        {{head(20, 100, 6), head(24, 100, 6)}, 24},
        // ... and so does one whose wide end holds several: an accidental's bowls at the narrow end, heads
        // at the wide (a key's flats on a grey scan), the mean kept (19, not 18, V added).
        {{head(24, 100, 6), head(20, 100, 6), head(24, 100, 6), head(24, 100, 6), head(16, 100, 6),
          head(16, 100, 6), head(22, 100, 6), head(16, 100, 6), head(16, 100, 6), head(16, 100, 6),
          head(16, 100, 6), head(18, 100, 6)},
         21},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Noteheads_MeasureWidth(c.notes.data(), 0, static_cast<int32_t>(c.notes.size()), 20.0f, 2),
                  c.width);
    }
}

TEST_F(NoteheadSearch, SmallNotesOffMakesNoSmallHead) {
    DrawScale();
    ReadingSettings.readSmallNotes = 0;
    EXPECT_TRUE(Run());
    for (const NoteRecord& n : Live()) {
        EXPECT_EQ(n.small, 0);
    }
}

TEST_F(NoteheadSearch, FullNoteArrayStopsTheStaveWithItsNotesUnfiltered) {
    DrawScale();
    // Records of other staves nearly fill the array; compaction looks only at this stave's.
    count_ = 4090;
    for (int32_t i = 0; i < count_; ++i) {
        notes_[i].staveInGroup = 9;
        notes_[i].position = static_cast<int16_t>(i % 30);
        notes_[i].left = static_cast<int16_t>(i * 7 % 30000);
        notes_[i].right = static_cast<int16_t>(notes_[i].left + 2);
    }
    EXPECT_TRUE(Run());
    EXPECT_GE(count_, 4095);
    EXPECT_LE(count_, kMaxNotes);
    for (int32_t i = 4090; i < count_; ++i) {
        EXPECT_EQ(notes_[i].doubt, 0) << "record " << i;
        EXPECT_EQ(notes_[i].staveInGroup, 0);
    }
    for (int32_t i = 0; i < 4090; ++i) {
        ASSERT_EQ(notes_[i].staveInGroup, 9) << "an earlier stave's record moved";
    }
}

TEST_F(NoteheadSearch, CancelAnswersFalse) {
    DrawScale();
    RecogState.stopRequested = true;
    EXPECT_FALSE(Run());
}

TEST_F(NoteheadSearch, StaveAtThePageEdgesReadsOnlyInsideThePage) {
    // The stave runs to the right edge and its ledger lines below reach past the bottom.
    stave_.rightX = kWidth - 1;
    for (int k = 0; k < 5; ++k) {
        Rule(stave_.leftX, kWidth - 1, kTop + k * kGap);
    }
    Head(kWidth - 100, 16, false);
    // The picture ends 25 rows below the stave, with nothing beyond it that a read could reach.
    const int height = kTop + 4 * kGap + 25;
    const std::vector<uint8_t> cut(bits_.begin(), bits_.begin() + static_cast<ptrdiff_t>(rowBytes_) * height);
    const int32_t count = 1;
    const NoteheadPage page{cut.data(), rowBytes_, kWidth, height};
    EXPECT_TRUE(RecogniseNoteheads(page, &stave_, &count, 0, notes_.data(), &count_, 0, 0));
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0].position, 16);
}

}  // namespace
