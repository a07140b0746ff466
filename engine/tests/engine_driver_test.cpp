// The engine driver: start with the shipped data files and without them, the page pipeline's progress
// and cancel, release, and the confidence conversion.
#include "engine/engine_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/music_references.h"
#include "engine/text/spelling_data.h"
#include "engine/text/text_references.h"
#include "platform/roots/roots.h"

namespace fs = std::filesystem;

namespace {

// The progress and poll callbacks are plain functions with nowhere to keep state, so what they see
// lands in these globals. They outlive a test, which is why SetUp puts all three back before each
// one.
std::vector<int> g_progress;
int g_polls = 0;
// Far above any poll count reached here, so by default the poll never asks for a stop.
int g_pollAnswerFrom = 1 << 30;

void RecordProgress(int percent) {
    g_progress.push_back(percent);
}

// Answers 1 to go on and 0 to stop. The count rises before it is compared, so a g_pollAnswerFrom
// of 1 stops at the very first poll.
int CountingPoll(int) {
    return ++g_polls >= g_pollAnswerFrom ? 0 : 1;
}

class EngineDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_progress.clear();
        g_polls = 0;
        g_pollAnswerFrom = 1 << 30;
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the name, so leftovers are removed first.
        temp_ = fs::temp_directory_path() / ("engine_driver_" + std::to_string(::getpid()));
        fs::remove_all(temp_);
        fs::create_directories(temp_);
        // Tests delete and shorten data files, so they work on a copy and the source tree stays
        // whole.
        fs::copy(fs::path(TESSARELLE_SOURCE_DIR) / "resources" / "Velnor", temp_ / "Velnor",
                 fs::copy_options::recursive);
        Roots_SetResources(temp_.string());
        // The driver's own order and progress: no finder runs.
        saved_ = EngineStages;
        EngineStages = EnginePipelineStages{};
    }
    // The stage table is global and must be restored for later tests. The engine is freed before
    // its resource folder is unset and deleted.
    void TearDown() override {
        EngineStages = saved_;
        EngineFreeAll(true);
        Roots_SetResources("");
        fs::remove_all(temp_);
    }
    fs::path temp_;
    EnginePipelineStages saved_;
};

TEST_F(EngineDriverTest, StartsWithTheShippedDataAndReleasesTwiceWithoutHarm) {
    EXPECT_EQ(EngineInit(), 0);
    EXPECT_GT(Muslref_Count(), 0);
    EXPECT_GT(Textlref_MainCount(), 0);
    EXPECT_NE(Spell_Data().loneCosts[static_cast<unsigned char>('a')], 0);
    EXPECT_EQ(EngineRelease(1), 0);
    EXPECT_EQ(EngineRelease(1), 0);
    EXPECT_EQ(EngineInit(), 0);  // every page starts the engine afresh
}

TEST_F(EngineDriverTest, FailsToStartWithoutTheLanguageFolders) {
    fs::remove_all(temp_ / "Velnor" / "Langs");
    EXPECT_EQ(EngineInit(), 1);
    EngineRelease(1);
    fs::remove_all(temp_ / "Velnor");
    EXPECT_EQ(EngineInit(), 1);
    EngineRelease(1);
}

TEST_F(EngineDriverTest, FailsToStartOnDamagedReferences) {
    const fs::path music = temp_ / "Velnor" / "Learned" / "fssOLD";
    const auto size = fs::file_size(music);
    fs::resize_file(music, size - 1);
    EXPECT_EQ(EngineInit(), 1);
    EngineRelease(1);
    fs::remove(temp_ / "Velnor" / "Learned" / "nhOLD");
    EXPECT_EQ(EngineInit(), 1);
    EngineRelease(1);
}

// A start run ahead on its own thread ends where the start on the caller's thread does: the same answer
// from EngineInit, the same data loaded, and a failure met again (and so reported) by EngineInit.
TEST_F(EngineDriverTest, AStartRunAheadEndsAsTheStartItStandsFor) {
    struct Loaded {
        int init;
        int32_t symbols;
        int32_t texts;
        bool operator==(const Loaded&) const = default;
    };
    // Members in a braced list are evaluated left to right, so EngineInit has finished before the
    // two counts are read. The release afterwards lets the next start begin without this one's
    // data.
    const auto start = [](bool ahead) {
        if (ahead) {
            EngineInit_StartAhead();
            EngineInit_StartAhead();  // a second call while one runs starts nothing more
        }
        Loaded loaded{EngineInit(), Muslref_Count(), Textlref_MainCount()};
        EngineRelease(1);
        return loaded;
    };
    // Damage is not undone between cases, so the empty one must stay first: it is the only one
    // where EngineInit is expected to answer 0.
    const std::function<void()> damages[] = {
        [] {},
        [this] { fs::remove_all(temp_ / "Velnor" / "Langs"); },
        [this] {
            const fs::path music = temp_ / "Velnor" / "Learned" / "fssOLD";
            fs::resize_file(music, fs::file_size(music) - 1);
        },
    };
    for (size_t i = 0; i < std::size(damages); ++i) {
        damages[i]();
        const Loaded serial = start(false);
        EXPECT_EQ(serial.init, i == 0 ? 0 : 1) << "case " << i;
        EXPECT_EQ(start(true), serial) << "case " << i;
    }
}

TEST_F(EngineDriverTest, AStartRunAheadThatNoInitTakesIsReleased) {
    EngineInit_DropAhead();  // none: nothing happens
    EngineInit_StartAhead();
    EngineInit_DropAhead();
    // A count of zero shows that the dropped start left no references loaded.
    EXPECT_EQ(Muslref_Count(), 0);
    EXPECT_EQ(EngineInit(), 0);  // started afresh, on this thread
    EXPECT_GT(Muslref_Count(), 0);
}

// Each step is the full-scale percentage times the factor, with the fraction cut off: 34 x 0.8 =
// 27.2 gives 27, and 97 x 0.8 = 77.6 gives 77. The number of polls does not depend on the factor.
TEST_F(EngineDriverTest, ReadsThePageInTheFixedProgressSteps) {
    struct Case {
        float factor;
        std::vector<int> progress;
    };
    const Case cases[] = {
        {0.8f, {24, 27, 29, 35, 46, 59, 67, 72, 77, 80}},
        {1.0f, {30, 34, 37, 44, 58, 74, 84, 90, 97, 100}},
    };
    for (const Case& c : cases) {
        g_progress.clear();
        g_polls = 0;
        EXPECT_EQ(EngineReadPage(c.factor, RecordProgress, CountingPoll), 0);
        EXPECT_EQ(g_progress, c.progress) << "factor " << c.factor;
        EXPECT_EQ(g_polls, 39);
    }
}

// The first progress value is reported before the first poll, so 24 is still recorded. The stop
// shows as an answer of 1, with no further progress or polls.
TEST_F(EngineDriverTest, AStopAtTheFirstPollEndsAfterThePageSkew) {
    g_pollAnswerFrom = 1;
    EXPECT_EQ(EngineReadPage(0.8f, RecordProgress, CountingPoll), 1);
    EXPECT_EQ(g_progress, std::vector<int>{24});
    EXPECT_EQ(g_polls, 1);
}

// The rows fit 90 plus a tenth of the percentage, rounded: 37 percent gives 93.7, hence 94. Even a
// huge cost stays at 90.
TEST(EngineConfidence, TurnsCostsIntoPercentsBetween90And100) {
    struct Case {
        int cost;
        int percent;
        int confidence;
    };
    const Case cases[] = {{0, 100, 100}, {1477, 37, 94}, {1000000000, 0, 90}};
    for (const Case& c : cases) {
        EXPECT_EQ(EngineCostPercent(c.cost), c.percent) << c.cost;
        EXPECT_EQ(EngineConfidence(c.cost), c.confidence) << c.cost;
    }
}

}  // namespace
