// The note-value stage as a whole: two beamed heads drawn on a page get their stems and values; a
// handwritten page, an empty group, the user's cancel and working storage that cannot be had.
#include <cstdlib>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "recognition/recog_state.h"
#include "stages/values/note_values.h"
#include "stages/values/tests/values_fixture.h"

namespace {

constexpr int32_t kWidth = 416;
constexpr int32_t kHeight = 300;
constexpr int32_t kImageWords = kWidth / 32 - 1;

// Counts the stage's blocks and fails the n-th request when asked.
struct CountingMemory {
    int32_t requests = 0;
    int32_t failAt = 0;
    int32_t live = 0;
};
CountingMemory g_memory;

void* CountingAllocate(size_t bytes) {
    if (++g_memory.requests == g_memory.failAt) {
        return nullptr;
    }
    ++g_memory.live;
    return std::malloc(bytes);
}
void CountingRelease(void* block) {
    --g_memory.live;
    std::free(block);
}

class NoteValuesTest : public NoteValuesFixture {
protected:
    void SetUp() override {
        NoteValuesFixture::SetUp();
        saved_ = MainPageBuffer.pictureInfo;
        MainPageBuffer.pictureInfo.width = kWidth;
        MainPageBuffer.pictureInfo.height = kHeight;
        bits_.assign(size_t(kWidth / 8) * kHeight, 0);
        RecogState.suppressProgress = true;
        RecogState.stopRequested = false;
        g_memory = CountingMemory{};
        NoteValuesAllocator.allocate = CountingAllocate;
        NoteValuesAllocator.release = CountingRelease;
    }
    void TearDown() override {
        MainPageBuffer.pictureInfo = saved_;
        RecogState.suppressProgress = false;
        RecogState.stopRequested = false;
        RecogScale.HandwrittenPage = false;
        NoteValuesAllocator = NoteValuesMemory{};
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                bits_[size_t(y) * (kWidth / 8) + x / 8] |= uint8_t(1u << (x & 7));
            }
        }
    }
    // Two heads on the stave's top space with down stems at their left edges, joined by two beams.
    void DrawBeamedPair() {
        for (int16_t left : {100, 240}) {
            NoteRecord& n = Add(left, 18);
            Stem(n, kStemDownLeft, 4);
            Fill(left, n.top, left + 20, n.top + 19);
            Fill(left, n.top + 10, left + 1, 199);
        }
        Fill(100, 176, 241, 184);
        Fill(100, 191, 241, 199);
    }
    bool Run() {
        int32_t staveCount = 2;
        return RecogniseNoteValues(bits_.data(), kImageWords, staves_, &staveCount, notes_.get(), &count_,
                                   symbols_.data(), &symbolCount_, 0, nullptr, 0, nullptr, 0);
    }

    PagePictureInfo saved_;
    std::vector<uint8_t> bits_;
    std::vector<SymbolRecord> symbols_ = std::vector<SymbolRecord>(kSymbolsAllocated);
    int32_t symbolCount_ = 0;
};

TEST_F(NoteValuesTest, BeamedPairBecomesSemiquavers) {
    DrawBeamedPair();
    const int32_t progress = RecogState.progressDone;
    ASSERT_TRUE(Run());
    ASSERT_EQ(count_, 2);
    for (int32_t i = 0; i < 2; ++i) {
        const NoteRecord& n = notes_[i];
        EXPECT_EQ(n.value, 3) << i;
        EXPECT_EQ(n.beamFlags[kBeamed], 1) << i;
        EXPECT_EQ(n.stemDown, 1) << i;
        EXPECT_EQ(n.stemRight, 0) << i;
        EXPECT_EQ(n.voice, 1) << i;
        EXPECT_EQ(n.doubt, kDoubtBeamSettled) << i;
    }
    // The beams stand right of the first stem and left of the second.
    EXPECT_EQ(notes_[0].beamFlags[kElementsRight], 1);
    EXPECT_EQ(notes_[1].beamFlags[kElementsRight], 0);
    EXPECT_EQ(RecogState.progressDone, progress + 1);
    EXPECT_EQ(g_memory.requests, 5);
    EXPECT_EQ(g_memory.live, 0);
}

TEST_F(NoteValuesTest, HandwrittenPageAndEmptyGroup) {
    RecogScale.HandwrittenPage = true;
    DrawBeamedPair();
    ASSERT_TRUE(Run());
    EXPECT_EQ(notes_[0].value, 5);
    EXPECT_EQ(notes_[0].stemDown, 0);
    EXPECT_EQ(g_memory.requests, 0);

    RecogScale.HandwrittenPage = false;
    count_ = 0;
    const int32_t progress = RecogState.progressDone;
    ASSERT_TRUE(Run());
    EXPECT_EQ(count_, 0);
    EXPECT_EQ(RecogState.progressDone, progress + 1);
    EXPECT_EQ(g_memory.live, 0);
}

// An engine semibreve carrying a stem close to its edge is a minim; it counts as settled again afterwards.
TEST_F(NoteValuesTest, OpenHeadWithAStemBecomesASettledMinim) {
    NoteRecord& n = Add(100, 16, 7);
    n.support = kCertain;
    Stem(n, kStemUpRight, 2);
    ASSERT_TRUE(Run());
    ASSERT_EQ(count_, 1);
    EXPECT_EQ(notes_[0].value, 6);
    EXPECT_EQ(notes_[0].support, kCertain);
    EXPECT_EQ(notes_[0].stemDown, 0);
    EXPECT_EQ(notes_[0].stemRight, 1);
}

// Any of the five blocks missing gives the page up (as a cancel does) with the others freed.
TEST_F(NoteValuesTest, MissingWorkingStorageGivesThePageUp) {
    for (int32_t failAt = 1; failAt <= 5; ++failAt) {
        count_ = 0;
        DrawBeamedPair();
        g_memory = CountingMemory{};
        g_memory.failAt = failAt;
        EXPECT_FALSE(Run()) << failAt;
        EXPECT_EQ(g_memory.live, 0) << failAt;
        EXPECT_EQ(notes_[0].value, 5) << failAt;
    }
}

TEST_F(NoteValuesTest, CancelFreesTheBlocks) {
    DrawBeamedPair();
    RecogState.stopRequested = true;
    EXPECT_FALSE(Run());
    EXPECT_EQ(g_memory.requests, 5);
    EXPECT_EQ(g_memory.live, 0);
    EXPECT_EQ(count_, 2);
}

}  // namespace

namespace {

// Records no stage would make (heads off the page, boxes inside out, stems of any length, staves outside
// the group, marked and rejected doubts) go through every pass without harm.
TEST_F(NoteValuesTest, OddRecordsPassThrough) {
    DrawBeamedPair();
    uint32_t seed = 12345;
    auto next = [&](int32_t low, int32_t high) {
        seed = seed * 1103515245u + 12345u;
        return low + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(high - low + 1));
    };
    for (int32_t i = 0; i < 300; ++i) {
        NoteRecord& n =
            Add(static_cast<int16_t>(next(-50, kWidth + 50)), static_cast<int16_t>(next(0, 40)), next(0, 16));
        n.staveInGroup = static_cast<int16_t>(next(-1, 3));
        n.right = static_cast<int16_t>(n.left + next(-10, 60));
        n.top = static_cast<int16_t>(next(-40, kHeight + 40));
        n.bottom = static_cast<int16_t>(n.top + next(-5, 30));
        n.doubt = static_cast<int16_t>(next(0, 3) == 0 ? next(-5000, 5000) : next(0, 5));
        n.support = static_cast<int16_t>(next(0, 1) * 100 - next(0, 1));
        n.small = static_cast<uint8_t>(next(0, 1));
        n.space = static_cast<int16_t>(next(0, 30));
        for (int k = 0; k < 4; ++k) {
            n.stemLength[k] = static_cast<int16_t>(next(-2, 20));
            n.stemShape[k] = static_cast<int16_t>(next(0, 0x7fff));
        }
    }
    for (int32_t s = 0; s < 40; ++s) {
        SymbolRecord& symbol = symbols_[symbolCount_++];
        symbol.kind = static_cast<uint16_t>(next(0, 80));
        symbol.left = static_cast<int16_t>(next(-50, kWidth + 50));
        symbol.right = static_cast<int16_t>(symbol.left + next(-5, 40));
        symbol.topCode = static_cast<int16_t>(next(-4, 20));
        symbol.bottomCode = static_cast<int16_t>(next(-4, 20));
        symbol.staveInGroup = static_cast<int16_t>(next(-1, 3));
    }
    ASSERT_TRUE(Run());
    EXPECT_GE(count_, 0);
    EXPECT_LE(count_, kMaxNotes);
    EXPECT_GE(symbolCount_, 0);
    EXPECT_EQ(g_memory.live, 0);
}

}  // namespace
