// Heads read from two staves of a group at once.
#include <gtest/gtest.h>

#include <vector>

#include "stages/heads/neighbour_stave_twins.h"
#include "stages/heads/tests/notehead_page.h"

namespace {

// A piano system: a treble stave, lines 100 to 180, and a bass stave five gaps below it, lines 280 to 360,
// a gap of 20. Position 22 of the bass (its first ledger line above, row 260) is position 4 of the treble.
std::vector<StaveRecord> PianoSystem() {
    std::vector<StaveRecord> staves(2);
    for (int i = 0; i < 2; ++i) {
        StaveRecord& s = staves[i];
        s.leftX = 100;
        s.rightX = 1100;
        s.topY = static_cast<int16_t>(100 + 180 * i);
        s.bottomY = static_cast<int16_t>(s.topY + 80);
        s.rightY = s.middleY = s.topY;
        s.lines = 5;
        s.valueB = 2;
        s.system = 0;
        s.indexInSystem = static_cast<int16_t>(i + 1);
        s.kind = kStaveOrdinary;
    }
    return staves;
}

NoteRecord On(int16_t stave, int16_t left, int16_t position, uint8_t style = 0) {
    NoteRecord n = HeadRecord(left, static_cast<int16_t>(left + 24), position, 5, style);
    n.staveInGroup = stave;
    return n;
}

// The head on the bass stave's ledger line that the engine also gave the treble stave, four gaps below
// its lines, belongs to the bass; the same head on the treble's side goes. Heads of other columns or
// heights, two as far out, a placeholder copy and a head within its own stave stay.
TEST(NeighbourStaveTwins, TheHeadFartherFromItsStaveGoes) {
    struct Case {
        const char* what;
        NoteRecord a, b;
        int kept;       // how many of the two stay
        int16_t stave;  // the stave of the first that stays
    };
    const Case cases[] = {
        {"far below the treble, on the bass's ledger", On(0, 500, 4), On(1, 501, 22), 1, 1},
        {"the other way round", On(1, 501, 22), On(0, 500, 4), 1, 1},
        {"far above the bass, on the treble's ledger", On(0, 500, 10), On(1, 500, 28), 1, 0},
        {"halfway between, as far from both", On(0, 500, 7), On(1, 500, 25), 2, 0},
        {"a column apart", On(0, 500, 4), On(1, 530, 22), 2, 0},
        {"a gap apart in height", On(0, 500, 4), On(1, 500, 24), 2, 0},
        {"a placeholder copy", On(0, 500, 4), On(1, 500, 22, kHeadPlaceholder), 2, 0},
        {"two heads of one stave", On(0, 500, 4), On(0, 500, 5), 2, 0},
    };
    const std::vector<StaveRecord> staves = PianoSystem();
    for (const Case& c : cases) {
        NoteRecord notes[2] = {c.a, c.b};
        int32_t count = 2;
        Heads_DropTwinsOfNeighbourStaves(staves.data(), 2, 0, notes, &count);
        EXPECT_EQ(count, c.kept) << c.what;
        EXPECT_EQ(notes[0].staveInGroup, c.stave) << c.what;
    }
}

}  // namespace
